#pragma once

// One client connection and how far its login has come.

#include "OutputQueue.h"
#include "Protocol.h"

#include <chrono>
#include <cstdint>
#include <string>

enum class SessionState {
    AwaitingKey,  // the lock is sent
    AwaitingNick,  // the key matched
    AwaitingInfo,  // the nick is the user's; "$Hello" is sent
    LoggedIn,  // the first "$MyINFO" came: others see the user, the user may chat
};

using Clock = std::chrono::steady_clock;

// Counts connections from 1 and is never reused: plugins get it as the user
// reference, so a reference kept past its user's visit matches no one, not
// even a newer session. 0 is no session.
using SessionId = std::uint32_t;

struct Session {
    Session(SessionId id, std::string lock, Clock::time_point opened);

    const SessionId id;
    const std::string lock;
    const Clock::time_point opened;
    SessionState state = SessionState::AwaitingKey;
    std::string nick;
    std::string myInfo;  // the latest "$MyINFO", terminator included
    MessageFramer framer;  // received, not yet handled
    bool inputHeld = false;  // messages in the framer wait for the output to go
    OutputQueue output;  // not yet sent
    bool closeWhenSent = false;  // refused: goes once its last answer is out
    bool gone = false;  // to be removed: closed, failed or dropped
    const char* dropReason = nullptr;  // why the hub dropped it, if it did
};

// What plugins get as the session's user reference: its id.
void* userReference(const Session& session);
