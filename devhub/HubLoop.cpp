#include "HubLoop.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr long POLL_MICROSECONDS = 200 * 1000;
// What one pass sends to one client at most, so that a fast reader of a long
// reply does not hold up the others.
constexpr std::size_t MAX_SENT_PER_PASS = 1 << 20;

std::string socketError(const char* what)
{
    return std::string(what) + " failed, error " + std::to_string(WSAGetLastError());
}

void acceptClient(SOCKET listener, Hub& hub)
{
    const SOCKET client = accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET)
        return;
    u_long nonBlocking = 1;
    if (ioctlsocket(client, FIONBIO, &nonBlocking) != 0) {
        closesocket(client);
        return;
    }
    hub.open(client, Clock::now());
}

void readFrom(Session& session, Hub& hub)
{
    char buffer[8192];
    const int received = recv(session.socket, buffer, sizeof buffer, 0);
    if (received > 0)
        hub.receive(session, buffer, static_cast<std::size_t>(received));
    else if (received == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
        markGone(session);  // closed, perhaps in the middle of a message
}

void writeTo(Session& session)
{
    std::size_t room = MAX_SENT_PER_PASS;
    while (!session.output.empty() && room > 0) {
        const std::string_view next = session.output.next();
        const int length = static_cast<int>(std::min(next.size(), room));
        const int sent = send(session.socket, next.data(), length, 0);
        if (sent <= 0) {
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                markGone(session);
            return;
        }
        session.output.consume(static_cast<std::size_t>(sent));
        room -= static_cast<std::size_t>(sent);
        if (sent < length)
            return;  // the socket takes no more for now
    }
}

}  // namespace

SOCKET listenOnLoopback(std::uint16_t port, std::string& failure)
{
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) {
        failure = socketError("socket");
        return INVALID_SOCKET;
    }
    // Windows would otherwise let a second program take the same port.
    BOOL exclusive = TRUE;
    setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    u_long nonBlocking = 1;
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        failure = socketError("bind");
    } else if (listen(listener, SOMAXCONN) != 0) {
        failure = socketError("listen");
    } else if (ioctlsocket(listener, FIONBIO, &nonBlocking) != 0) {
        failure = socketError("ioctlsocket");
    } else {
        return listener;
    }
    closesocket(listener);
    return INVALID_SOCKET;
}

std::uint16_t listeningPort(SOCKET listener)
{
    sockaddr_in address{};
    int size = sizeof address;
    if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void runHubLoop(SOCKET listener, Hub& hub, const std::atomic<bool>& stop)
{
    while (!stop) {
        fd_set readable;
        fd_set writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_SET(listener, &readable);
        for (const auto& session : hub.sessions()) {
            if (!session->closeWhenSent)
                FD_SET(session->socket, &readable);
            if (!session->output.empty())
                FD_SET(session->socket, &writable);
        }
        timeval timeout{0, POLL_MICROSECONDS};
        if (select(0, &readable, &writable, nullptr, &timeout) == SOCKET_ERROR) {
            std::cerr << socketError("select") << std::endl;
            return;
        }

        if (FD_ISSET(listener, &readable))
            acceptClient(listener, hub);
        // Sessions leave only in removeGone, so these passes may iterate.
        for (const auto& session : hub.sessions()) {
            if (!session->gone && FD_ISSET(session->socket, &readable))
                readFrom(*session, hub);
        }
        for (const auto& session : hub.sessions()) {
            if (!session->gone && FD_ISSET(session->socket, &writable))
                writeTo(*session);
            if (session->closeWhenSent && session->output.empty())
                session->gone = true;
        }
        hub.expireLogins(Clock::now());
        hub.removeGone();
    }
}
