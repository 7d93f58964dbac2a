/*
 * Moves bytes between the sockets and the hub, in passes of a single thread. Each pass asks the
 * hub which sessions to read and which have output, waits in select(), then accepts, reads,
 * writes, lets the hub tick, and last closes the connections of the sessions the hub let go. The
 * link between the two sides is the list of connections, which pairs a session id with its socket.
 * The hub never sees a socket, and a failed one is reported to it as closed, not removed on the
 * spot.
 */
#include "HubLoop.h"

#include "HubLog.h"
#include "SocketErrors.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr long POLL_MICROSECONDS = 200 * 1000;
// What one pass sends to one client at most, so that a fast reader of a long
// reply does not hold up the others.
constexpr std::size_t MAX_SENT_PER_PASS = 256 * 1024;

// A Winsock fd_set holds FD_SETSIZE sockets and FD_SET silently ignores further ones: 255 sessions
// and the listener need 256 places.
static_assert(FD_SETSIZE > MAX_SESSIONS, "select() watches every session and the listener");

// A session's connection.
struct Connection {
    SessionId session;
    SOCKET socket;
};

void acceptClient(SOCKET listener, Hub& hub, std::vector<Connection>& connections)
{
    const SOCKET client = accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET)
        return;
    u_long nonBlocking = 1;
    SessionId session = 0;
    // The socket is made non-blocking before the hub hears of it, so a failure here leaves no
    // session behind without a connection.
    if (ioctlsocket(client, FIONBIO, &nonBlocking) == 0)
        session = hub.open(Clock::now());
    if (session == 0) {
        closesocket(client);
        return;
    }
    connections.push_back({session, client});
}

void readFrom(const Connection& connection, Hub& hub)
{
    char buffer[8192];
    // Zero means the client closed its side in order. WSAEWOULDBLOCK only means there is nothing
    // to read yet, and the session stays.
    const int received = recv(connection.socket, buffer, sizeof buffer, 0);
    if (received > 0)
        hub.receive(connection.session, buffer, static_cast<std::size_t>(received));
    else if (received == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
        hub.closed(connection.session);
}

void writeTo(const Connection& connection, Hub& hub)
{
    // With 600 KiB waiting, at most 256 KiB go out in this pass and the rest waits for later ones.
    // The output is asked for afresh on each turn, because sent() moves the hub on and the earlier
    // view may no longer hold.
    std::size_t room = MAX_SENT_PER_PASS;
    while (room > 0) {
        const std::string_view next = hub.output(connection.session);
        if (next.empty())
            return;
        const int length = static_cast<int>(std::min(next.size(), room));
        const int sent = send(connection.socket, next.data(), length, 0);
        if (sent <= 0) {
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                hub.closed(connection.session);
            return;
        }
        hub.sent(connection.session, static_cast<std::size_t>(sent));
        room -= static_cast<std::size_t>(sent);
        if (sent < length)
            return;  // the socket takes no more for now
    }
}

// Closes the connections of the sessions the hub let go.
void closeRemoved(const std::vector<SessionId>& removed, std::vector<Connection>& connections)
{
    for (const SessionId session : removed) {
        // The result is used unchecked, which relies on each removed session having its entry
        // here: acceptClient adds one for every session it opens, and only this loop erases them.
        const auto it =
            std::find_if(connections.begin(), connections.end(),
                         [session](const Connection& c) { return c.session == session; });
        closesocket(it->socket);
        connections.erase(it);
    }
}

}  // namespace

// The two output parameters are written only on failure. Exclusive use of the port is asked for
// before bind(), where it takes effect.
SOCKET listenOnLoopback(std::uint16_t port, const char*& failedCall, int& error)
{
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) {
        failedCall = "socket";
        error = WSAGetLastError();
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
        failedCall = "bind";
    } else if (listen(listener, SOMAXCONN) != 0) {
        failedCall = "listen";
    } else if (ioctlsocket(listener, FIONBIO, &nonBlocking) != 0) {
        failedCall = "ioctlsocket";
    } else {
        return listener;
    }
    // Read before closesocket(), which may replace the thread's last error with its own.
    error = WSAGetLastError();
    closesocket(listener);
    return INVALID_SOCKET;
}

// Needed after listening on port 0, where the system picks the number; 0 means it could not be
// asked.
std::uint16_t listeningPort(SOCKET listener)
{
    sockaddr_in address{};
    int size = sizeof address;
    if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// The listener stays the caller's to close; only the client sockets are closed here, also when
// select() fails.
void runHubLoop(SOCKET listener, Hub& hub, const std::atomic<bool>& stop)
{
    std::vector<Connection> connections;
    while (!stop) {
        fd_set readable;
        fd_set writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_SET(listener, &readable);
        // select() overwrites both sets with its answer, so they are filled anew on each pass.
        for (const Connection& connection : connections) {
            if (hub.reading(connection.session))
                FD_SET(connection.socket, &readable);
            // A connected socket can nearly always be written, so watching one without output
            // would make select() return at once and the loop spin.
            if (!hub.output(connection.session).empty())
                FD_SET(connection.socket, &writable);
        }
        // Bounds the wait when no socket stirs, so that `stop` and the hub's login timeouts are
        // still looked at.
        timeval timeout{0, POLL_MICROSECONDS};
        if (select(0, &readable, &writable, nullptr, &timeout) == SOCKET_ERROR) {
            hubError("select failed: " + socketErrorText(WSAGetLastError()));
            break;
        }

        // Takes one client per pass; others wait in the listen backlog. The new socket is in
        // neither set, so the loops below skip it until the next pass.
        if (FD_ISSET(listener, &readable))
            acceptClient(listener, hub, connections);
        for (const Connection& connection : connections) {
            if (FD_ISSET(connection.socket, &readable))
                readFrom(connection, hub);
        }
        for (const Connection& connection : connections) {
            if (FD_ISSET(connection.socket, &writable))
                writeTo(connection, hub);
        }
        hub.tick(Clock::now());
        // Closing comes last: the loops above are done with the list, and no socket number can be
        // reused while this pass's sets still name it.
        closeRemoved(hub.removeGone(), connections);
    }
    for (const Connection& connection : connections)
        closesocket(connection.socket);
}
