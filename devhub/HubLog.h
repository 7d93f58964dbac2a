#pragma once

// What the hub prints for whoever watches it: one line per event, each with
// the local time, so that a line can be matched with what a client showed.

#include <cstddef>
#include <string>
#include <string_view>

struct LogTime {
    int year, month, day, hour, minute, second;
};

// "[2026-12-25 14:05:09] text". What a client sent goes through printable()
// first; the hub's own texts need not.
std::string logLine(const LogTime& time, std::string_view text);

// The text with control bytes as \n, \r, \t or \xNN and backslashes doubled,
// so that no chat line can pass for a log line of its own or move the
// terminal; past `most` bytes it is cut short, with the whole length said.
std::string printable(std::string_view text, std::size_t most = 200);

// Prints logLine() of the local time now and the text: hubLog to the
// standard output, hubError to the standard error.
void hubLog(std::string_view text);
void hubError(std::string_view text);
