#pragma once

#include <string>
#include <vector>

// The history reply for the given stored texts, oldest first, built the
// plainest way there is: byte by byte, with nothing sized ahead. What the
// reply must answer, for tests and the fuzzer to hold it against.
std::string referenceReply(const std::vector<std::string>& texts);

// A chat line as the buffer must store it, written the same plain way from
// the rules as README states them.
std::string referenceStoredText(const std::string& sent);
