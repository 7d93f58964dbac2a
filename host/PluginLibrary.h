#pragma once

#include "abi/PluginApi.h"

#include <windows.h>

#include <string>

// A plugin DLL loaded the way the hub loads one: by path, its entry points
// found by their undecorated names.
struct PluginLibrary {
    HMODULE module = nullptr;
    InitPluginFunction initPlugin = nullptr;
    OnPublicMessageFunction onPublicMessage = nullptr;
    GetConfigFunction getConfig = nullptr;  // optional
};

// False, with nothing left loaded, when the module or one of the two
// required entry points is missing.
bool loadPluginLibrary(const std::string& path, PluginLibrary& plugin);
void unloadPluginLibrary(PluginLibrary& plugin);
