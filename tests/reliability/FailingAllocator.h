#pragma once

// A global operator new that fails on request, or lets a test act just before
// an allocation. Link FailingAllocator.cpp into a test program of its own: it
// replaces the program's allocation functions. Only allocations of the thread
// that planned the failure or the action are counted.

#include <cstddef>

// The nth allocation from now on (1: the very next one) throws
// std::bad_alloc; every allocation after it succeeds again.
void failNthAllocation(unsigned long n);

// Stops counting; answers whether the planned failure happened.
bool stopFailingAllocations();

// Before the next allocation of at least `bytes`, runs action once; the
// action may plan the next one.
void beforeAllocationOfAtLeast(std::size_t bytes, void (*action)());
