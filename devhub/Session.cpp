#include "Session.h"

#include <utility>

Session::Session(SOCKET socket, std::uint32_t number, std::string lock, Clock::time_point opened)
    : socket(socket), number(number), lock(std::move(lock)), opened(opened)
{
}

Session::~Session()
{
    closesocket(socket);
}

void* userReference(const Session& session)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(session.number));
}

void markGone(Session& session)
{
    session.gone = true;
    session.output.clear();
}

void drop(Session& session, const char* reason)
{
    if (!session.gone)
        session.dropReason = reason;
    markGone(session);
}
