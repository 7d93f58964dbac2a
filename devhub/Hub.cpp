#include "Hub.h"

#include "LockKey.h"

#include <iostream>
#include <string>

namespace {

const char HUB_NAME[] = "Development hub";
// The nick the hub's own chat messages come from.
const char HUB_NICK[] = "Hub";

std::string hubMessage(std::string_view text)
{
    return std::string("<") + HUB_NICK + "> " + escapeChatText(text) + "|";
}

}  // namespace

Hub::Hub(PluginBridge& plugins) : plugins(plugins)
{
    plugins.deliverWith([this](void* user, std::string_view text) { deliver(user, text); });
}

void Hub::open(SOCKET socket)
{
    ++connectionCount;
    auto session = std::make_unique<Session>(socket, connectionCount, makeLock(connectionCount));
    queueMessage(*session, "$Lock " + session->lock + " Pk=devhub|");
    queueMessage(*session, std::string("$HubName ") + HUB_NAME + "|");
    sessionList.push_back(std::move(session));
}

void Hub::receive(Session& session, const char* bytes, std::size_t count)
{
    if (session.gone || session.closeWhenSent)
        return;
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
        if (session->state == SessionState::LoggedIn) {
            std::cout << session->nick << " left" << std::endl;
            broadcast("$Quit " + session->nick + "|");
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
    if (!isValidNick(nick) || findUser(nick, SessionState::AwaitingInfo) != nullptr) {
        // The client may try another nick.
        queueMessage(session, "$ValidateDenide " + std::string(nick) + "|");
        return;
    }
    session.nick = nick;
    session.state = SessionState::AwaitingInfo;
    queueMessage(session, "$Hello " + session.nick + "|");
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

Session* Hub::findUser(std::string_view nick, SessionState atLeast)
{
    for (const auto& session : sessionList) {
        if (session->state >= atLeast && !session->gone && session->nick == nick)
            return session.get();
    }
    return nullptr;
}
