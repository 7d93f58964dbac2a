#include "HubLoop.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <iostream>
#include <string>

namespace {

// select() watches at most FD_SETSIZE sockets, the listener among them.
constexpr std::size_t MAX_SESSIONS = FD_SETSIZE - 1;
constexpr long POLL_MICROSECONDS = 200 * 1000;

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
    if (hub.sessions().size() >= MAX_SESSIONS ||
        ioctlsocket(client, FIONBIO, &nonBlocking) != 0) {
        closesocket(client);
        return;
    }
    hub.open(client);
}

void readFrom(Session& session, Hub& hub)
{
    char buffer[8192];
    const int received = recv(session.socket, buffer, sizeof buffer, 0);
    if (received > 0)
        hub.receive(session, buffer, static_cast<std::size_t>(received));
    else if (received == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
        session.gone = true;  // closed, perhaps in the middle of a message
}

void writeTo(Session& session)
{
    const int length = static_cast<int>(std::min<std::size_t>(session.output.size(), 1 << 20));
    const int sent = send(session.socket, session.output.data(), length, 0);
    if (sent > 0)
        session.output.erase(0, static_cast<std::size_t>(sent));
    else if (WSAGetLastError() != WSAEWOULDBLOCK)
        session.gone = true;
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
        hub.removeGone();
    }
}
