#pragma once

// The hub's network side: one thread, one select() over the listening socket
// and every client, non-blocking reads and writes.

#include "Hub.h"

#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <string>

// A socket listening on 127.0.0.1 only: the development hub is for clients
// on this machine. Port 0 takes any free port. INVALID_SOCKET on failure,
// with the Winsock call that failed and its error.
SOCKET listenOnLoopback(std::uint16_t port, const char*& failedCall, int& error);

// The port a listening socket was given.
std::uint16_t listeningPort(SOCKET listener);

// Serves clients until `stop` is set; it is looked at a few times a second.
void runHubLoop(SOCKET listener, Hub& hub, const std::atomic<bool>& stop);
