#pragma once

// One client connection and how far its login has come.

#include "Protocol.h"

#include <winsock2.h>

#include <cstdint>
#include <string>
#include <string_view>

enum class SessionState {
    AwaitingKey,   // the lock is sent
    AwaitingNick,  // the key matched
    AwaitingInfo,  // the nick is the user's; "$Hello" is sent
    LoggedIn,      // the first "$MyINFO" came: others see the user, the user may chat
};

// More output than this waiting for a client means it stopped reading: it is
// dropped rather than buffered without end. One message, however long, is
// always taken when nothing else waits.
constexpr std::size_t MAX_PENDING_OUTPUT = 4 * 1024 * 1024;

struct Session {
    Session(SOCKET socket, std::uint32_t number, std::string lock);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const SOCKET socket;
    // Counts connections from 1 and is never reused: plugins get it as the
    // user reference, so a reference kept past its user's visit matches no
    // one, not even a newer session that got the same address.
    const std::uint32_t number;
    const std::string lock;
    SessionState state = SessionState::AwaitingKey;
    std::string nick;
    std::string myInfo;  // the latest "$MyINFO", terminator included
    MessageFramer framer;
    std::string output;  // not yet taken by the socket
    bool closeWhenSent = false;  // refused: goes once its last answer is out
    bool gone = false;           // to be removed: closed, failed or dropped
};

// What plugins get as the session's user reference: its number.
void* userReference(const Session& session);

// Queues a message, terminator included, for the client.
void queueMessage(Session& session, std::string_view message);
