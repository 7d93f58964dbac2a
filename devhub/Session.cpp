/*
 * Sets up a session in its first state and turns its id into the plugins' user reference.
 */
#include "Session.h"

#include <utility>

Session::Session(SessionId id, std::string lock, Clock::time_point opened)
    : id(id), lock(std::move(lock)), opened(opened)
{
}

// The pointer value is the number itself and points to nothing, so it must not be dereferenced.
void* userReference(const Session& session)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(session.id));
}
