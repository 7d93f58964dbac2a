#pragma once

// What the hub does with its users' messages: the login, the nick list, chat
// and private messages, and the plugins' share in them. Sockets are the
// loop's business: here a session is an id, its input arrives as bytes and
// its output leaves as bytes the loop says it sent.

#include "HubPlugins.h"
#include "ProductTexts.h"
#include "Session.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The sessions the hub serves at once.
constexpr std::size_t MAX_SESSIONS = 255;
// A session's messages wait while more than this waits to be sent to it, and
// its connection is not read meanwhile: a client that asks faster than it
// reads the answers holds up no one but itself, nor fills the hub's memory.
constexpr std::size_t MAX_OUTPUT_BEFORE_INPUT_WAITS = 1024 * 1024;
// All output waiting for clients together: the hub stays far from the end of
// its 2 GiB of address space, whatever its clients leave unread.
constexpr std::size_t MAX_QUEUED_OUTPUT = 256 * 1024 * 1024;

struct HubSettings {
    // --reserve-nick: no user may log in as one of these, nor as the hub.
    // They are the nicks the plugins speak with (the history plugin's by
    // default).
    std::vector<std::string> reservedNicks{HISTORY_BOT_NICK};
    // A connection that has not logged in by then is closed.
    std::chrono::seconds loginTimeout{30};
};

class Hub {
public:
    Hub(HubPlugins& plugins, HubSettings settings);
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // A new connection, greeted with the lock; 0 when the hub has no room
    // for it, and then the loop closes it.
    SessionId open(Clock::time_point now);
    // Bytes a client sent; a partial message waits for the rest.
    void receive(SessionId id, const char* bytes, std::size_t count);
    // The connection closed or failed.
    void closed(SessionId id);
    // Whether the loop is to read from the session's connection now: not
    // once it was refused, nor while its messages wait for its output.
    bool reading(SessionId id) const;
    // The next bytes waiting for the session's connection; empty when none.
    std::string_view output(SessionId id) const;
    // The connection took `count` bytes of output().
    void sent(SessionId id, std::size_t count);
    // Handles the messages that waited and may go on now, and drops the
    // connections that have not logged in in time.
    void tick(Clock::time_point now);
    // Forgets the sessions that are gone, telling the others who left;
    // answers them, for the loop to close their connections.
    std::vector<SessionId> removeGone();

    // A plugin's SendTo: to a session of this hub, or to one that has gone,
    // and then the text is dropped.
    void deliver(void* user, std::string_view text);

    // Every byte waiting for every session.
    std::size_t queuedOutput() const { return queuedBytes; }

private:
    Session* find(SessionId id) const;
    void handleReceived(Session& session);
    bool inputWaits(const Session& session) const;
    void handle(Session& session, std::string_view message);
    void handleHandshake(Session& session, std::string_view message);
    void validateNick(Session& session, std::string_view nick);
    bool isReserved(std::string_view nick) const;
    void updateInfo(Session& session, std::string_view message, std::string_view argument);
    void sendNickList(Session& session);
    void sendInfo(Session& session, std::string_view argument);
    void forwardPrivate(Session& session, std::string_view message, std::string_view argument);
    void chat(Session& session, std::string_view message);
    // Runs "!word ..." when a plugin registered the word, and logs it with
    // the size of what the plugin sent the caller meanwhile.
    bool runCommand(Session& session, std::string_view text);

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
    // Marks the session gone and frees its output at once; a drop says why.
    void markGone(Session& session);
    void drop(Session& session, const char* reason);

    HubPlugins& plugins;
    const HubSettings settings;
    // In the order they opened, so by id.
    std::vector<std::unique_ptr<Session>> sessionList;
    SessionId lastId = 0;
    std::size_t queuedBytes = 0;
    // While a command runs: its caller, and the bytes delivered to it.
    const Session* commandCaller = nullptr;
    std::size_t commandReplyBytes = 0;
};
