#include "Session.h"

#include <utility>

Session::Session(SOCKET socket, std::uint32_t number, std::string lock)
    : socket(socket), number(number), lock(std::move(lock))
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

void queueMessage(Session& session, std::string_view message)
{
    if (session.gone)
        return;
    // A long history reply is no flood.
    if (!session.output.empty() && session.output.size() + message.size() > MAX_PENDING_OUTPUT) {
        session.gone = true;
        session.output.clear();
        return;
    }
    session.output.append(message);
}
