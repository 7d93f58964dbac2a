#pragma once

#include "testkit/FixedTime.h"
#include "testkit/ScopedBuffer.h"

#include "history/HistoryBuffer.h"

#include <string>
#include <vector>

// The buffer's texts oldest first, read through a view, after checking that
// the records, their counters and the fields derived from them agree.
std::vector<std::string> storedTexts(LockedBuffer locked);

// The same without their stamps, each of which must be FIXED_STAMP.
std::vector<std::string> storedLines(LockedBuffer locked);

// The same for lines stamped by the platform clock: each stamp must have a
// stamp's shape, whatever time it shows.
std::vector<std::string> clockStampedLines(LockedBuffer locked);
