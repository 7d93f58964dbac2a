/*
 * Loads a plugin module and looks up its entry points by name, undoing the load through
 * unloadPluginLibrary when a required one is missing.
 */
#include "PluginLibrary.h"

namespace {

template <typename Function>
Function entryPoint(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool loadPluginLibrary(const std::string& path, PluginLibrary& plugin)
{
    // Overwrites any handle already in plugin without freeing it, so a loaded plugin must be
    // unloaded first.
    plugin = PluginLibrary{};
    plugin.module = LoadLibraryA(path.c_str());
    if (plugin.module == nullptr)
        return false;
    plugin.initPlugin = entryPoint<InitPluginFunction>(plugin.module, "InitPlugin");
    plugin.onPublicMessage = entryPoint<OnPublicMessageFunction>(plugin.module, "onPublicMessage");
    plugin.getConfig = entryPoint<GetConfigFunction>(plugin.module, "GetConfig");
    if (plugin.initPlugin == nullptr || plugin.onPublicMessage == nullptr) {
        unloadPluginLibrary(plugin);
        return false;
    }
    return true;
}

void unloadPluginLibrary(PluginLibrary& plugin)
{
    if (plugin.module != nullptr)
        FreeLibrary(plugin.module);
    // Clears the entry points along with the handle, so a second unload does nothing.
    plugin = PluginLibrary{};
}
