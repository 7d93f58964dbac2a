#pragma once

// What the hub asks of its plugins. PluginBridge is the real one, with DLLs
// behind it; the hub's own tests put a fake in its place.

#include <string>
#include <string_view>
#include <vector>

class HubPlugins {
public:
    // Every plugin sees the message, terminator included.
    virtual void publicMessage(std::string_view message) = 0;
    // Runs the command a user's chat text names for that user ("!word", or
    // "!word" and a blank and more), as the hubs of the plugin contract read
    // it; false when it names none a plugin registered. What the plugin sends
    // meanwhile goes to Hub::deliver.
    virtual bool runCommand(std::string_view text, void* user) = 0;
    // Every help line the plugins registered, in every language, in the
    // order they registered them.
    virtual std::vector<std::string> helpLines() const = 0;

protected:
    ~HubPlugins() = default;
};
