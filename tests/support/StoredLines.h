#pragma once

#include "history/HistoryBuffer.h"

#include <string>
#include <vector>

// The stamp every line gets from the fixed clock as it starts.
extern const std::string FIXED_STAMP;

// The buffer's texts oldest first, after checking that the chain, its
// counters and the fields derived from it agree.
std::vector<std::string> storedTexts(const HistoryBuffer& buffer);

// The same without their stamps, each of which must be FIXED_STAMP.
std::vector<std::string> storedLines(const HistoryBuffer& buffer);
