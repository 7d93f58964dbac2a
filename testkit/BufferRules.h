#pragma once

#include "history/HistoryBuffer.h"

#include <string>
#include <vector>

// The buffer's texts oldest first, read through a look at it, after checking
// every rule its records, their counters and the fields derived from them
// keep: `broken` names the first rule found broken, and is empty when none
// is. One checker for the tests and the fuzzer.
std::vector<std::string> checkedTexts(LockedBuffer locked, std::string& broken);
