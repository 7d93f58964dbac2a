/*
 * Turns a socket error number into text with a linear search of a constant table. The number is
 * formatted before the search and goes into both results, so it is not lost when a row matches. A
 * number without a row is an ordinary result and not a failure.
 */
#include "SocketErrors.h"

namespace {

struct SocketError {
    int number;
    // Points at a string literal, so the table owns no memory.
    const char* words;
};

// Winsock's own numbers (WSABASEERR + the BSD errno), so no Windows header is
// needed. Wine's FormatMessage knows few of them, hence a table.
const SocketError SOCKET_ERRORS[] = {
    {10004, "interrupted"},
    {10009, "not a valid socket handle"},
    {10013, "permission denied"},
    {10014, "bad address"},
    {10022, "invalid argument"},
    {10024, "too many open sockets"},
    {10035, "the operation would block"},
    {10038, "not a socket"},
    {10040, "message too long"},
    {10047, "address family not supported"},
    {10048, "address already in use"},
    {10049, "address not available on this machine"},
    {10050, "the network is down"},
    {10051, "the network is unreachable"},
    {10053, "connection aborted by this machine"},
    {10054, "connection reset by the other side"},
    {10055, "no buffer space available"},
    {10057, "the socket is not connected"},
    {10058, "the socket was shut down"},
    {10060, "the connection timed out"},
    {10061, "connection refused"},
    {10091, "the network subsystem is not ready"},
    {10092, "this Winsock version is not supported"},
    {10093, "Winsock was not started"},
};

}  // namespace

// 10061 gives "connection refused (error 10061)"; 10062 has no row and gives "error 10062".
std::string socketErrorText(int error)
{
    const std::string number = "error " + std::to_string(error);
    for (const SocketError& known : SOCKET_ERRORS) {
        if (known.number == error)
            return std::string(known.words) + " (" + number + ")";
    }
    return number;
}
