#pragma once

#include <string>
#include <vector>

// The history reply for the given stored texts, oldest first, built the
// plainest way there is: byte by byte, with nothing sized ahead. What the
// reply must answer, for tests and the fuzzer to hold it against.
std::string referenceReply(const std::vector<std::string>& texts);
