#include "Hub.h"

#include "HubLog.h"
#include "LockKey.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

namespace {

const char HUB_NAME[] = "Development hub";
// The nick the hub's own chat messages come from.
const char HUB_NICK[] = "Hub";

// Connections still logging in beyond this make room for newcomers, those
// that never answered the lock first, then the oldest: a real client logs in
// within moments, so whoever holds connections open to lock others out loses
// them first. Logged-in users have no limit of their own beyond the hub's.
constexpr std::size_t MAX_PENDING_LOGINS = 64;

std::string hubMessage(std::string_view text)
{
    return std::string("<") + HUB_NICK + "> " + escapeChatText(text) + "|";
}

// Who left or was dropped, and why. A connection that closed before it
// logged in was no one.
void reportDeparture(const Session& session)
{
    const bool loggedIn = session.state == SessionState::LoggedIn;
    if (!loggedIn && session.dropReason == nullptr)
        return;
    const std::string who = loggedIn ? session.nick : "connection " + std::to_string(session.id);
    if (session.dropReason == nullptr)
        hubLog(who + " left");
    else
        hubLog(who + " dropped: " + session.dropReason);
}

}  // namespace

Hub::Hub(HubPlugins& plugins, HubSettings settings)
    : plugins(plugins), settings(std::move(settings))
{
}

SessionId Hub::open(Clock::time_point now)
{
    makeRoomForNewcomer();
    if (liveSessionCount() >= MAX_SESSIONS)
        return 0;
    try {
        const SessionId id = lastId + 1;
        sessionList.push_back(std::make_unique<Session>(id, makeLock(id), now));
        lastId = id;
        Session& session = *sessionList.back();
        queueMessage(session, "$Lock " + session.lock + " Pk=devhub|");
        queueMessage(session, std::string("$HubName ") + HUB_NAME + "|");
        return id;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void Hub::receive(SessionId id, const char* bytes, std::size_t count)
{
    Session* session = find(id);
    if (session == nullptr || session->gone || session->closeWhenSent)
        return;
    try {
        session->framer.append(bytes, count);
    } catch (const std::bad_alloc&) {
        drop(*session, "out of memory");
        return;
    }
    handleReceived(*session);
}

void Hub::closed(SessionId id)
{
    if (Session* session = find(id))
        markGone(*session);  // perhaps in the middle of a message
}

bool Hub::reading(SessionId id) const
{
    const Session* session = find(id);
    return session != nullptr && !session->gone && !session->closeWhenSent && !inputWaits(*session);
}

std::string_view Hub::output(SessionId id) const
{
    const Session* session = find(id);
    return session == nullptr ? std::string_view() : session->output.next();
}

void Hub::sent(SessionId id, std::size_t count)
{
    Session* session = find(id);
    if (session == nullptr || count == 0)
        return;
    session->output.consume(count);
    queuedBytes -= count;
    if (session->closeWhenSent && session->output.empty())
        session->gone = true;
}

void Hub::tick(Clock::time_point now)
{
    for (const auto& session : sessionList) {
        if (session->inputHeld && !inputWaits(*session))
            handleReceived(*session);
    }
    for (const auto& session : sessionList) {
        if (session->state != SessionState::LoggedIn &&
            now - session->opened >= settings.loginTimeout)
            drop(*session, "login timed out");
    }
}

std::vector<SessionId> Hub::removeGone()
{
    std::vector<SessionId> removed;
    for (auto it = sessionList.begin(); it != sessionList.end();) {
        if (!(*it)->gone) {
            ++it;
            continue;
        }
        const std::unique_ptr<Session> session = std::move(*it);
        sessionList.erase(it);
        removed.push_back(session->id);
        reportDeparture(*session);
        if (session->state == SessionState::LoggedIn) {
            try {
                broadcast("$Quit " + session->nick + "|");
            } catch (const std::bad_alloc&) {
                // Not even the quit could be written: the others keep the
                // nick in their lists until they reconnect.
            }
        }
        // Telling the others may have dropped one of them: look again.
        it = sessionList.begin();
    }
    return removed;
}

void Hub::deliver(void* user, std::string_view text)
{
    for (const auto& session : sessionList) {
        if (userReference(*session) == user) {
            if (session.get() == commandCaller)
                commandReplyBytes += text.size();
            queueMessage(*session, text);
            return;
        }
    }
}

Session* Hub::find(SessionId id) const
{
    const auto it = std::lower_bound(sessionList.begin(), sessionList.end(), id,
                                     [](const std::unique_ptr<Session>& session, SessionId wanted) {
                                         return session->id < wanted;
                                     });
    return it == sessionList.end() || (*it)->id != id ? nullptr : it->get();
}

// Handles the session's complete messages until none is left, or its output
// grew past the bound and the rest waits for it.
void Hub::handleReceived(Session& session)
{
    session.inputHeld = false;
    try {
        std::string message;
        while (!session.gone && !session.closeWhenSent) {
            if (inputWaits(session)) {
                session.inputHeld = true;
                return;
            }
            const Framing framing = session.framer.next(message);
            if (framing == Framing::Incomplete)
                return;
            if (framing == Framing::TooLong) {
                refuse(session, "Message too long.");
                return;
            }
            handle(session, message);
        }
    } catch (const std::bad_alloc&) {
        // Whatever the message was doing for others is left undone.
        drop(session, "out of memory");
    }
}

bool Hub::inputWaits(const Session& session) const
{
    return session.output.size() > MAX_OUTPUT_BEFORE_INPUT_WAITS;
}

void Hub::handle(Session& session, std::string_view message)
{
    if (message.empty())
        return;  // a keep-alive
    if (session.state == SessionState::AwaitingKey) {
        handleHandshake(session, message);
        return;
    }
    if (message[0] == '<') {
        chat(session, message);
        return;
    }
    const Command command = splitCommand(message);
    if (command.name == "$ValidateNick")
        validateNick(session, command.argument);
    else if (command.name == "$MyINFO")
        updateInfo(session, message, command.argument);
    else if (command.name == "$GetNickList")
        sendNickList(session);
    else if (command.name == "$GetINFO")
        sendInfo(session, command.argument);
    else if (command.name == "$To:")
        forwardPrivate(session, message, command.argument);
    // Anything else ($Version, $Supports, searches, ...) needs nothing from
    // a hub that only chats.
}

void Hub::handleHandshake(Session& session, std::string_view message)
{
    const Command command = splitCommand(message);
    if (command.name == "$Supports")
        return;
    if (command.name != "$Key") {
        refuse(session, "This is a Direct Connect hub: log in with a Direct Connect client.");
        return;
    }
    if (command.argument != keyForLock(session.lock)) {
        refuse(session, "Wrong key.");
        return;
    }
    session.state = SessionState::AwaitingNick;
}

void Hub::validateNick(Session& session, std::string_view nick)
{
    if (session.state != SessionState::AwaitingNick)
        return;
    if (!isValidNick(nick) || isReserved(nick) ||
        findUser(nick, SessionState::AwaitingInfo) != nullptr) {
        // The client may try another nick.
        queueMessage(session, "$ValidateDenide " + std::string(nick) + "|");
        return;
    }
    session.nick = nick;
    session.state = SessionState::AwaitingInfo;
    queueMessage(session, "$Hello " + session.nick + "|");
}

bool Hub::isReserved(std::string_view nick) const
{
    if (sameNick(nick, HUB_NICK))
        return true;
    for (const std::string& reserved : settings.reservedNicks) {
        if (sameNick(nick, reserved))
            return true;
    }
    return false;
}

void Hub::updateInfo(Session& session, std::string_view message, std::string_view argument)
{
    if (session.state < SessionState::AwaitingInfo || myInfoNick(argument) != session.nick)
        return;
    session.myInfo = std::string(message) + "|";
    if (session.state == SessionState::LoggedIn) {
        broadcast(session.myInfo);
        return;
    }
    session.state = SessionState::LoggedIn;
    hubLog(session.nick + " logged in");
    broadcast("$Hello " + session.nick + "|", &session);
    broadcast(session.myInfo);
    welcome(session);
}

void Hub::sendNickList(Session& session)
{
    if (session.state < SessionState::AwaitingInfo)
        return;
    std::string nickList = "$NickList ";
    for (const auto& user : sessionList) {
        if (user->state == SessionState::LoggedIn && !user->gone)
            nickList += user->nick + "$$";
    }
    queueMessage(session, nickList + "|");
    queueMessage(session, "$OpList |");
}

void Hub::sendInfo(Session& session, std::string_view argument)
{
    if (session.state < SessionState::AwaitingInfo)
        return;
    if (const Session* user = findUser(firstWord(argument), SessionState::LoggedIn))
        queueMessage(session, user->myInfo);
}

void Hub::forwardPrivate(Session& session, std::string_view message, std::string_view argument)
{
    std::string_view target;
    if (session.state != SessionState::LoggedIn ||
        !privateMessageTarget(argument, session.nick, target))
        return;
    if (Session* user = findUser(target, SessionState::LoggedIn))
        queueMessage(*user, std::string(message) + "|");
}

void Hub::chat(Session& session, std::string_view message)
{
    std::string_view text;
    // A line in someone else's name is dropped.
    if (session.state != SessionState::LoggedIn || !chatText(message, session.nick, text))
        return;
    // "!word" is a command when a plugin registered the word; then it is
    // not chat, and no one else sees it.
    if (runCommand(session, text))
        return;
    hubLog(printable(message));
    const std::string whole = std::string(message) + "|";
    plugins.publicMessage(whole);
    broadcast(whole);
}

bool Hub::runCommand(Session& session, std::string_view text)
{
    commandCaller = &session;
    commandReplyBytes = 0;
    const bool ran = plugins.runCommand(text, userReference(session));
    commandCaller = nullptr;
    if (ran) {
        hubLog(session.nick + " ran " + printable(text) + ": " +
               (commandReplyBytes == 0
                    ? std::string("no reply")
                    : "reply of " + std::to_string(commandReplyBytes) + " bytes"));
    }
    return ran;
}

void Hub::welcome(Session& session)
{
    std::string text = "Welcome to the development hub, " + session.nick + ".";
    for (const std::string& line : plugins.helpLines())
        text += "\n" + line;
    queueMessage(session, hubMessage(text));
}

void Hub::refuse(Session& session, std::string_view reason)
{
    queueMessage(session, hubMessage(reason));
    session.closeWhenSent = true;
}

void Hub::broadcast(std::string_view message, const Session* except)
{
    for (const auto& session : sessionList) {
        if (session->state == SessionState::LoggedIn && session.get() != except)
            queueMessage(*session, message);
    }
}

void Hub::queueMessage(Session& session, std::string_view message)
{
    if (session.gone)
        return;
    // Checked before the message is added, so that one message of any size
    // gets through.
    if (session.output.unread() >= MAX_UNREAD_OUTPUT) {
        drop(session, "stopped reading");
        return;
    }
    if (!makeRoomFor(message.size(), session))
        return;
    try {
        session.output.push(message);
    } catch (const std::bad_alloc&) {
        drop(session, "out of memory");
        return;
    }
    queuedBytes += message.size();
}

// While the message would take all output together over the budget, the
// client with the most output waiting goes, this one included; false when
// this one went. One that could not fit even alone costs no one else.
bool Hub::makeRoomFor(std::size_t size, Session& session)
{
    if (size > MAX_QUEUED_OUTPUT - session.output.size()) {
        drop(session, "too much output waiting");
        return false;
    }
    while (queuedBytes + size > MAX_QUEUED_OUTPUT) {
        Session* largest = &session;
        for (const auto& other : sessionList) {
            if (other->output.size() > largest->output.size())
                largest = other.get();
        }
        drop(*largest, "too much output waiting");
        if (largest == &session)
            return false;
    }
    return true;
}

// A newcomer takes the place of a connection still logging in when those
// reach their limit or the hub is full: the oldest that has not answered the
// lock, else the oldest of the others. A client whose key was accepted is a
// real one under way; bare sockets held open are not.
void Hub::makeRoomForNewcomer()
{
    Session* oldestUnkeyed = nullptr;
    Session* oldestPending = nullptr;
    std::size_t pending = 0;
    for (const auto& session : sessionList) {
        if (session->gone || session->state == SessionState::LoggedIn)
            continue;
        ++pending;
        if (oldestPending == nullptr)
            oldestPending = session.get();
        if (oldestUnkeyed == nullptr && session->state == SessionState::AwaitingKey)
            oldestUnkeyed = session.get();
    }
    Session* const displaced = oldestUnkeyed != nullptr ? oldestUnkeyed : oldestPending;
    if (displaced != nullptr &&
        (pending >= MAX_PENDING_LOGINS || liveSessionCount() >= MAX_SESSIONS))
        drop(*displaced, "made room for a newcomer");
}

std::size_t Hub::liveSessionCount() const
{
    std::size_t live = 0;
    for (const auto& session : sessionList) {
        if (!session->gone)
            ++live;
    }
    return live;
}

Session* Hub::findUser(std::string_view nick, SessionState atLeast)
{
    for (const auto& session : sessionList) {
        if (session->state >= atLeast && !session->gone && sameNick(session->nick, nick))
            return session.get();
    }
    return nullptr;
}

void Hub::markGone(Session& session)
{
    session.gone = true;
    queuedBytes -= session.output.size();
    session.output.clear();
}

void Hub::drop(Session& session, const char* reason)
{
    if (!session.gone)
        session.dropReason = reason;
    markGone(session);
}
