#pragma once

// The module's allocate/release pair, failing on request, or letting a test
// act just before an allocation. Link FailingAllocator.cpp into a test
// program of its own: it replaces the pair for the module's code built into
// that program. A block is overwritten as it is freed. Only allocations of the thread that planned the failure or
// the action are counted.

#include <cstddef>

// The nth allocation from now on (1: the very next one) fails; every
// allocation after it succeeds again.
void failNthAllocation(unsigned long n);

// Stops counting; answers whether the planned failure happened.
bool stopFailingAllocations();

// Before the next allocation of at least `bytes`, runs action once; the
// action may plan the next one.
void beforeAllocationOfAtLeast(std::size_t bytes, void (*action)());

// How many allocations this thread has asked for so far.
unsigned long allocationsMade();

// The bytes every thread holds in blocks of the pair, and the most they
// held since the last reset.
std::size_t bytesHeld();
std::size_t mostBytesHeld();
void resetMostBytesHeld();
