#pragma once

// What the platform does for the same work as the DLL, in the same run: the
// floors each figure stands beside.

#include "testkit/CommittedMemory.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The copies a reply can be: `rep movsb`, which GCC writes in place of every
// memcpy of the DLL built for size, and the C runtime's memcpy, which the
// clang build calls (under Wine an SSE2 loop).
void repMovsb(char* to, const char* from, std::size_t bytes);
void msvcrtMemcpy(char* to, const char* from, std::size_t bytes);

using Copy = void (*)(char* to, const char* from, std::size_t bytes);

// Seconds to copy the reply's bytes into a block written before, so that its
// pages are in: the least any reply could cost, the median of the
// repetitions.
double warmCopySeconds(Copy copy, const std::string& reply, int repetitions, int callsEach = 1);

// The reply's bytes copied into a block allocated for them, and freed, as a
// reply with no kept block must be.
void allocateAndCopy(const std::string& reply);

// What one captured line asks of the platform, without the plugin's own
// work: under one shared critical section the clock read, a block of the
// entry's real size allocated and filled, and the oldest block freed.
// And what a reply asks of it at the least: a new block whose pages are
// touched before locking, then under the same critical section the reply's
// bytes copied whole from one block that holds them.
class BaselineStore {
public:
    explicit BaselineStore(std::size_t lines);
    ~BaselineStore();
    BaselineStore(const BaselineStore&) = delete;
    BaselineStore& operator=(const BaselineStore&) = delete;

    // length counts the message's "|", which is not stored.
    void capture(const char* message, std::size_t length);
    void reply(const std::string& bytes);

private:
    CRITICAL_SECTION lock_;
    std::vector<char*> slots_;
    std::size_t next_ = 0;
};

// What the process commits while `say` is called `lines` times.
double committedBy(std::uint32_t lines, const std::function<void()>& say);
