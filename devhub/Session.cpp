#include "Session.h"

#include <utility>

Session::Session(SOCKET socket, std::string lock) : socket(socket), lock(std::move(lock)) {}

Session::~Session()
{
    closesocket(socket);
}

void queueMessage(Session& session, std::string_view message)
{
    if (session.gone)
        return;
    // One message always fits, however long: a long history reply is no flood.
    if (!session.output.empty() && session.output.size() + message.size() > MAX_PENDING_OUTPUT) {
        session.gone = true;
        session.output.clear();
        return;
    }
    session.output.append(message);
}
