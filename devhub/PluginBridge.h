#pragma once

// The hub's side of its plugins: loads each DLL by the host contract, starts
// it with the host functions, and passes chat and commands to it.

#include "HubPlugins.h"
#include "host/HostRegistry.h"
#include "host/PluginLibrary.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class PluginBridge final : public HubPlugins {
public:
    PluginBridge() = default;
    ~PluginBridge();  // unloads the plugins, the last loaded first
    PluginBridge(const PluginBridge&) = delete;
    PluginBridge& operator=(const PluginBridge&) = delete;

    // Loads and starts one plugin. `outcome` is its description, or why it
    // could not be started.
    bool load(const std::string& path, std::string& outcome);

    // Where the plugins' SendTo goes: a user reference and the exact bytes.
    void deliverWith(std::function<void(void* user, std::string_view text)> deliver);

    void publicMessage(std::string_view message) override;
    bool runCommand(std::string_view text, void* user) override;
    std::vector<std::string> helpLines() const override;

private:
    HostRegistry host;
    std::vector<PluginLibrary> plugins;
};
