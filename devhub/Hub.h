#pragma once

// What the hub does with its users' messages: the login, the nick list, chat
// and private messages, and the plugins' share in them. Sockets are the
// loop's business; here a session's input arrives as bytes and its output
// leaves as queued messages.

#include "PluginBridge.h"
#include "Session.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class Hub {
public:
    explicit Hub(PluginBridge& plugins);
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // A new connection, greeted with the lock.
    void open(SOCKET socket);
    // Bytes a client sent; a partial message waits for the rest.
    void receive(Session& session, const char* bytes, std::size_t count);
    // Forgets the sessions that are gone, telling the others who left.
    void removeGone();

    const std::vector<std::unique_ptr<Session>>& sessions() const { return sessionList; }

private:
    void handle(Session& session, std::string_view message);
    void handleHandshake(Session& session, std::string_view message);
    void validateNick(Session& session, std::string_view nick);
    void updateInfo(Session& session, std::string_view message, std::string_view argument);
    void sendNickList(Session& session);
    void sendInfo(Session& session, std::string_view argument);
    void forwardPrivate(Session& session, std::string_view message, std::string_view argument);
    void chat(Session& session, std::string_view message);

    // A plugin's SendTo: to a session of this hub, or to one that has gone,
    // and then the text is dropped.
    void deliver(void* user, std::string_view text);
    void welcome(Session& session);
    void refuse(Session& session, std::string_view reason);
    void broadcast(std::string_view message, const Session* except = nullptr);
    Session* findUser(std::string_view nick, SessionState atLeast);

    PluginBridge& plugins;
    std::vector<std::unique_ptr<Session>> sessionList;
    std::uint32_t connectionCount = 0;
};
