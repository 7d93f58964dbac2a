#pragma once

// The host side of the plugin contract: the functions a host offers by name
// through the resolver it hands to InitPlugin ("SendTo", "RegisterCommand",
// "RegisterHelpString"), and what plugins registered through them.
//
// The resolver carries no context, so one HostRegistry serves the process.
// Plugins must call these functions on the host's own thread, while the host
// is calling into them.

#include "PluginLibrary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct PluginCommand {
    std::string word;
    std::int32_t id;
    CommandHandler handler;
};

struct PluginHelpLine {
    std::string language;
    std::string line;
};

// What one host keeps of its plugins: where their replies go, and what they
// registered.
struct HostRegistry {
    // Delivers a plugin's text, exactly as given, to the user whose reference
    // the host handed to the command handler.
    std::function<void(void* user, std::string_view text)> sendTo;
    std::vector<PluginCommand> commands;
    std::vector<PluginHelpLine> helpLines;
    // Identifiers start at 1 and are never handed out twice.
    std::int32_t lastCommandId = 0;
};

// What a resolver answers for name: the host's function by that name, or
// null for any other name.
void* resolveByName(const char* name, const HostFunctions& functions);

// Calls InitPlugin with the resolver bound to `host`, which must outlive the
// plugin. Answers the plugin's description, or null when it refused to start;
// then whatever it registered is forgotten, since its module is about to go.
const char* initPluginFor(HostRegistry& host, const PluginLibrary& plugin);

// The command registered under `word`, or null.
const PluginCommand* findCommand(const HostRegistry& host, std::string_view word);

// The command a user's chat text runs, as a hub reads it: "!" and a
// registered word, alone or before a blank and anything ("!history 20");
// null when the text is chat.
const PluginCommand* chatCommand(const HostRegistry& host, std::string_view text);

// Calls the command's handler for one user; the three values the contract
// leaves to the host are 0.
void callHandler(const PluginCommand& command, void* user);
