#pragma once

#include "HistoryBuffer.h"

#include <string>

// The whole reply to a history command: one protocol message from the
// history nick, banner and header first, then every stored line oldest
// first, ended by its single "|". Hold historyLock around the call.
std::string buildHistoryReport(const HistoryBuffer& buffer);
