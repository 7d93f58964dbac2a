#pragma once

// What waits to go to one client, message by message.
//
// A client that leaves MAX_UNREAD_OUTPUT of ordinary messages unread has
// stopped reading. A single message longer than that (a long history reply)
// is not counted: otherwise a client taking it as fast as it can would be
// dropped by whatever chat arrives meanwhile. The hub's budget for all queued
// output bounds those.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

constexpr std::size_t MAX_UNREAD_OUTPUT = 4 * 1024 * 1024;

class OutputQueue {
public:
    bool empty() const { return messages.empty(); }
    // Every byte not yet sent.
    std::size_t size() const { return bytes; }
    // The bytes of the ordinary messages not yet sent in full.
    std::size_t unread() const { return ordinaryBytes; }

    void push(std::string_view message);
    // The unsent rest of the first message; empty when the queue is.
    std::string_view next() const;
    // `count` bytes of next() were sent.
    void consume(std::size_t count);
    void clear();

private:
    std::deque<std::string> messages;
    std::size_t sentOfFirst = 0;
    std::size_t bytes = 0;
    std::size_t ordinaryBytes = 0;
};
