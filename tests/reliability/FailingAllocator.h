#pragma once

// A global operator new that fails on request. Link FailingAllocator.cpp into
// a test program of its own: it replaces the program's allocation functions.
// Only allocations of the thread that planned the failure are counted.

// The nth allocation from now on (1: the very next one) throws
// std::bad_alloc; every allocation after it succeeds again.
void failNthAllocation(unsigned long n);

// Stops counting; answers whether the planned failure happened.
bool stopFailingAllocations();
