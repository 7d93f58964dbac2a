#pragma once

#include "HistoryBuffer.h"

#include <cstddef>
#include <string>

// The whole reply to a history command: one protocol message from the
// history nick, banner and header first, then every stored line oldest
// first, ended by its single "|". Hold historyLock around each call.

// The reply's size in bytes, in constant time. Throws std::length_error for a
// reply too long to be held in memory at all.
std::size_t historyReportSize(const HistoryBuffer& buffer);

// Writes the reply at out when it fits in room bytes, and answers its size
// either way, so that a caller whose block is too small learns within the same
// hold how much it needs. Writes nothing else, and no NUL.
std::size_t writeHistoryReport(const HistoryBuffer& buffer, char* out, std::size_t room);

// The reply as a string.
std::string buildHistoryReport(const HistoryBuffer& buffer);
