#pragma once

#include "HistoryView.h"

#include <cstddef>
#include <cstdint>

// The whole reply to a history command: one protocol message from the
// history nick, banner and header first, then every stored line oldest
// first, ended by its single "|". Built from a view, with no lock held, or
// from a look at the buffer under it.

// What replySize answers for a reply too long to be held in memory at
// all: no block can have this many bytes and a NUL.
constexpr std::size_t REPLY_TOO_LONG = SIZE_MAX;

// The reply's size in bytes, in constant time.
std::size_t replySize(const HistoryView& view);

// Writes the reply at out, which has room for the replySize bytes it
// takes. Writes nothing else, and no NUL.
void writeWholeReply(const HistoryView& view, char* out);

// Writes the reply at out when it fits in room bytes, and answers its size
// (or REPLY_TOO_LONG) either way. Writes nothing else, and no NUL.
std::size_t writeReply(const HistoryView& view, char* out, std::size_t room);
