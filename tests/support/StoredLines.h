#pragma once

#include "testkit/ScopedBuffer.h"

#include "history/HistoryBuffer.h"

#include <string>
#include <vector>

// The stamp every line gets from the fixed clock as it starts.
extern const std::string FIXED_STAMP;

// The buffer's texts oldest first, read through a view, after checking that
// the records, their counters and the fields derived from them agree.
std::vector<std::string> storedTexts(HistoryBuffer& buffer);

// The same without their stamps, each of which must be FIXED_STAMP.
std::vector<std::string> storedLines(HistoryBuffer& buffer);
