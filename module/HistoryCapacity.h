#pragma once

#include <cstdint>

// The number of lines the history keeps, as the operator reads and sets it
// while the hub runs.
std::uint32_t historyCapacity();

// Keeps `capacity` lines from now on, at least 1, trimming the oldest at
// once; a lower number also gives back the blocks kept for the next reply.
void changeHistoryCapacity(std::uint32_t capacity);
