#include "HostRegistry.h"

#include <cstring>

namespace {

HostRegistry* boundHost = nullptr;

// The three functions below are called from plugin code: nothing may throw
// back across the boundary.

std::int32_t PLUGIN_CALL sendTo(void* user, const char* text, std::int32_t length)
{
    try {
        if (text == nullptr || length < 0 || !boundHost->sendTo)
            return 0;
        boundHost->sendTo(user, std::string_view(text, static_cast<std::size_t>(length)));
        return 1;
    } catch (...) {
        return 0;
    }
}

std::int32_t PLUGIN_CALL registerCommand(const char* word, CommandHandler handler)
{
    try {
        // The first registration of a word keeps it: a second one answers -1 and uses up no
        // identifier.
        if (word == nullptr || *word == '\0' || handler == nullptr ||
            findCommand(*boundHost, word) != nullptr)
            return -1;
        // Counted up before the insertion, so a push_back that throws skips a number rather than
        // letting it be handed out twice.
        const std::int32_t id = ++boundHost->lastCommandId;
        boundHost->commands.push_back({word, id, handler});
        return id;
    } catch (...) {
        return -1;
    }
}

std::int32_t PLUGIN_CALL registerHelpString(const char* language, const char* line, std::int32_t)
{
    try {
        if (language == nullptr || line == nullptr)
            return -1;
        boundHost->helpLines.push_back({language, line});
        return 1;
    } catch (...) {
        return -1;
    }
}

void* PLUGIN_CALL resolve(const char* name)
{
    return resolveByName(name, {sendTo, registerCommand, registerHelpString});
}

}  // namespace

void* resolveByName(const char* name, const HostFunctions& functions)
{
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "SendTo") == 0)
        return reinterpret_cast<void*>(functions.sendTo);
    if (std::strcmp(name, "RegisterCommand") == 0)
        return reinterpret_cast<void*>(functions.registerCommand);
    if (std::strcmp(name, "RegisterHelpString") == 0)
        return reinterpret_cast<void*>(functions.registerHelpString);
    return nullptr;
}

const char* initPluginFor(HostRegistry& host, const PluginLibrary& plugin)
{
    // Must come before initPlugin, since the callbacks dereference boundHost without a null check.
    boundHost = &host;
    // Registrations append, so entries past these sizes came from this call: with 2 commands
    // before and 5 after, a refusal drops the last 3. lastCommandId is not set back.
    const auto commandsBefore = static_cast<std::ptrdiff_t>(host.commands.size());
    const auto helpLinesBefore = static_cast<std::ptrdiff_t>(host.helpLines.size());
    const char* description = plugin.initPlugin(resolve);
    if (description == nullptr) {
        // A handler left behind would point into an unloaded module.
        host.commands.erase(host.commands.begin() + commandsBefore, host.commands.end());
        host.helpLines.erase(host.helpLines.begin() + helpLinesBefore, host.helpLines.end());
    }
    return description;
}

// The pointer refers into host.commands, so a later registration or erasure can leave it dangling.
const PluginCommand* findCommand(const HostRegistry& host, std::string_view word)
{
    for (const PluginCommand& command : host.commands) {
        if (command.word == word)
            return &command;
    }
    return nullptr;
}

const PluginCommand* chatCommand(const HostRegistry& host, std::string_view text)
{
    if (text.substr(0, 1) != "!")
        return nullptr;
    const std::string_view words = text.substr(1);
    return findCommand(host, words.substr(0, words.find(' ')));
}

void callHandler(const PluginCommand& command, void* user)
{
    command.handler(command.id, user, 0, 0, 0);
}
