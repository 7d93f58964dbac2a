#include "PluginBridge.h"

#include "ProductTexts.h"

#include <windows.h>

#include <cstdint>
#include <utility>

namespace {

// The history plugin's one-copy lock. A copy that finds it held refuses to
// start; which program holds it is not for us to know.
bool historyLockHeld()
{
    // Opens the mutex without creating or waiting for it: that it exists is the whole answer.
    // Failure for any reason counts as not held.
    const HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, HISTORY_INSTANCE_MUTEX);
    if (mutex == nullptr)
        return false;
    // An open handle would keep the mutex in existence after its owner has gone.
    CloseHandle(mutex);
    return true;
}

}  // namespace

PluginBridge::~PluginBridge()
{
    while (!plugins.empty()) {
        unloadPluginLibrary(plugins.back());
        plugins.pop_back();
    }
}

bool PluginBridge::load(const std::string& path, std::string& outcome)
{
    PluginLibrary plugin;
    if (!loadPluginLibrary(path, plugin)) {
        outcome = "not a plugin DLL, or not found";
        return false;
    }
    for (const PluginLibrary& loaded : plugins) {
        // Windows gives a DLL already in the process the same module handle, so this also catches
        // one named by a different path.
        if (loaded.module == plugin.module) {
            // Starting it again would register its commands twice.
            unloadPluginLibrary(plugin);
            outcome = "already loaded";
            return false;
        }
    }
    // The plugin is not in the list yet, so it sees no chat while it starts. A null description is
    // its refusal and carries no reason, hence the look at the lock below.
    const char* description = initPluginFor(host, plugin);
    if (description == nullptr) {
        unloadPluginLibrary(plugin);
        outcome = historyLockHeld()
                      ? "the plugin refused to start: another copy of the history plugin runs "
                        "under this Windows logon (under Wine: in this Wine prefix), loaded "
                        "by this hub or by another program, such as a development hub started "
                        "earlier. Stop that one, or start this hub in another Wine prefix "
                        "(WINEPREFIX)"
                      : "the plugin refused to start";
        return false;
    }
    plugins.push_back(plugin);
    outcome = description;
    return true;
}

// Replaces any earlier function. Whatever `deliver` refers to must live as long as plugins may
// send.
void PluginBridge::deliverWith(std::function<void(void* user, std::string_view text)> deliver)
{
    host.sendTo = std::move(deliver);
}

void PluginBridge::publicMessage(std::string_view message)
{
    // The length goes along because a view need not end in a null. The user is null: a public
    // message is passed on without a session reference.
    for (const PluginLibrary& plugin : plugins)
        plugin.onPublicMessage(nullptr, message.data(), static_cast<std::int32_t>(message.size()));
}

bool PluginBridge::runCommand(std::string_view text, void* user)
{
    const PluginCommand* command = chatCommand(host, text);
    if (command == nullptr)
        return false;
    callHandler(*command, user);
    return true;
}

std::vector<std::string> PluginBridge::helpLines() const
{
    std::vector<std::string> lines;
    for (const PluginHelpLine& help : host.helpLines)
        lines.push_back(help.line);
    return lines;
}
