#include "Hub.h"

#include "LockKey.h"

#include <iostream>
#include <new>
#include <string>
#include <utility>

namespace {

const char HUB_NAME[] = "Development hub";
// The nick the hub's own chat messages come from.
const char HUB_NICK[] = "Hub";

// select() watches at most FD_SETSIZE sockets, the listener among them.
constexpr std::size_t MAX_SESSIONS = FD_SETSIZE - 1;
// Connections still logging in beyond this make room for newcomers, those
// that never answered the lock first, then the oldest: a real client logs in
// within moments, so whoever holds connections open to lock others out loses
// them first. Logged-in users have no limit of their own beyond the hub's.
constexpr std::size_t MAX_PENDING_LOGINS = 64;
// All output waiting for clients together: the hub stays far from the end of
// its 2 GiB of address space, whatever its clients leave unread.
constexpr std::size_t MAX_QUEUED_OUTPUT = 256 * 1024 * 1024;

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
    if (loggedIn)
        std::cout << session.nick;
    else
        std::cout << "connection " << session.number;
    if (session.dropReason == nullptr)
        std::cout << " left" << std::endl;
    else
        std::cout << " dropped: " << session.dropReason << std::endl;
}

}  // namespace

Hub::Hub(PluginBridge& plugins, HubSettings settings)
    : plugins(plugins), settings(std::move(settings))
{
    plugins.deliverWith([this](void* user, std::string_view text) { deliver(user, text); });
}

void Hub::open(SOCKET socket, Clock::time_point now)
{
    makeRoomForNewcomer();
    if (liveSessionCount() >= MAX_SESSIONS) {
        closesocket(socket);
        return;
    }
    bool owned = false;  // once it is, the session closes the socket
    try {
        const std::uint32_t number = connectionCount + 1;
        auto session = std::make_unique<Session>(socket, number, makeLock(number), now);
        owned = true;
        connectionCount = number;
        queueMessage(*session, "$Lock " + session->lock + " Pk=devhub|");
        queueMessage(*session, std::string("$HubName ") + HUB_NAME + "|");
        sessionList.push_back(std::move(session));
    } catch (const std::bad_alloc&) {
        if (!owned)
            closesocket(socket);
    }
}

void Hub::receive(Session& session, const char* bytes, std::size_t count)
{
    if (session.gone || session.closeWhenSent)
        return;
    try {
        session.framer.append(bytes, count);
        std::string message;
        while (!session.gone && !session.closeWhenSent) {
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

void Hub::expireLogins(Clock::time_point now)
{
    for (const auto& session : sessionList) {
        if (session->state != SessionState::LoggedIn &&
            now - session->opened >= settings.loginTimeout)
            drop(*session, "login timed out");
    }
}

void Hub::removeGone()
{
    for (auto it = sessionList.begin(); it != sessionList.end();) {
        if (!(*it)->gone) {
            ++it;
            continue;
        }
        const std::unique_ptr<Session> session = std::move(*it);
        sessionList.erase(it);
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
    for (const std::string& reserved : settings.pluginNicks) {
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
    std::cout << session.nick << " logged in" << std::endl;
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
    if (startsWith(text, "!") &&
        plugins.runCommand(firstWord(text.substr(1)), userReference(session)))
        return;
    const std::string whole = std::string(message) + "|";
    plugins.publicMessage(whole);
    broadcast(whole);
}

void Hub::deliver(void* user, std::string_view text)
{
    for (const auto& session : sessionList) {
        if (userReference(*session) == user) {
            queueMessage(*session, text);
            return;
        }
    }
}

void Hub::welcome(Session& session)
{
    std::string text = "Welcome to the development hub, " + session.nick + ".";
    for (const PluginHelpLine& help : plugins.helpLines()) {
        if (help.language == "EN")
            text += "\n" + help.line;
    }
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
    }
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
    while (OutputQueue::total() + size > MAX_QUEUED_OUTPUT) {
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
