#pragma once

// What the hub does with its users' messages: the login, the nick list, chat
// and private messages, and the plugins' share in them. Sockets are the
// loop's business; here a session's input arrives as bytes and its output
// leaves as queued messages.

#include "PluginBridge.h"
#include "Session.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct HubSettings {
    // No user may log in as one of these, nor as the hub: they are the nicks
    // the plugins speak with (the history plugin's by default).
    std::vector<std::string> pluginNicks{"VivuvozIzuzOr"};
    // A connection that has not logged in by then is closed.
    std::chrono::seconds loginTimeout{30};
};

class Hub {
public:
    Hub(PluginBridge& plugins, HubSettings settings);
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // A new connection, greeted with the lock; the hub closes the socket when
    // it cannot take it.
    void open(SOCKET socket, Clock::time_point now);
    // Bytes a client sent; a partial message waits for the rest.
    void receive(Session& session, const char* bytes, std::size_t count);
    // Drops the connections that have not logged in in time.
    void expireLogins(Clock::time_point now);
    // Forgets the sessions that are gone, telling the others who left.
    void removeGone();

    const std::vector<std::unique_ptr<Session>>& sessions() const { return sessionList; }

private:
    void handle(Session& session, std::string_view message);
    void handleHandshake(Session& session, std::string_view message);
    void validateNick(Session& session, std::string_view nick);
    bool isReserved(std::string_view nick) const;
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
    // Queues a message, terminator included, for the client, or drops the
    // client when it stopped reading or the output does not fit.
    void queueMessage(Session& session, std::string_view message);
    bool makeRoomFor(std::size_t size, Session& session);
    void makeRoomForNewcomer();
    std::size_t liveSessionCount() const;
    Session* findUser(std::string_view nick, SessionState atLeast);

    PluginBridge& plugins;
    const HubSettings settings;
    std::vector<std::unique_ptr<Session>> sessionList;
    std::uint32_t connectionCount = 0;
};
