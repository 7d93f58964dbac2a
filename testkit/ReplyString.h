#pragma once

#include "history/HistoryBuffer.h"

#include <string>

// The history reply for the buffer, as the module writes it into its block.
std::string replyString(HistoryBuffer& buffer);
