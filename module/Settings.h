#pragma once

#include <string>

// The capacity kept beside the module between runs: the module's path with
// its last three characters replaced by "ini". Empty when the path is not
// available or did not fit, since a truncated path names some other file.
std::string settingsFilePath();

// Run from the DLL entry point only, without historyLock: there is no other
// thread in the module at load and unload.
void loadSettings();
void saveSettings();
