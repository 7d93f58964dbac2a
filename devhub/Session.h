#pragma once

// One client connection and how far its login has come.

#include "OutputQueue.h"
#include "Protocol.h"

#include <winsock2.h>

#include <chrono>
#include <cstdint>
#include <string>

enum class SessionState {
    AwaitingKey,   // the lock is sent
    AwaitingNick,  // the key matched
    AwaitingInfo,  // the nick is the user's; "$Hello" is sent
    LoggedIn,      // the first "$MyINFO" came: others see the user, the user may chat
};

using Clock = std::chrono::steady_clock;

struct Session {
    Session(SOCKET socket, std::uint32_t number, std::string lock, Clock::time_point opened);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const SOCKET socket;
    // Counts connections from 1 and is never reused: plugins get it as the
    // user reference, so a reference kept past its user's visit matches no
    // one, not even a newer session that got the same address.
    const std::uint32_t number;
    const std::string lock;
    const Clock::time_point opened;
    SessionState state = SessionState::AwaitingKey;
    std::string nick;
    std::string myInfo;  // the latest "$MyINFO", terminator included
    MessageFramer framer;
    OutputQueue output;  // not yet taken by the socket
    bool closeWhenSent = false;  // refused: goes once its last answer is out
    bool gone = false;           // to be removed: closed, failed or dropped
    const char* dropReason = nullptr;  // why the hub dropped it, if it did
};

// What plugins get as the session's user reference: its number.
void* userReference(const Session& session);

// Marks the session gone and frees its output at once.
void markGone(Session& session);
// The same when the hub drops the client, for `reason`.
void drop(Session& session, const char* reason);
