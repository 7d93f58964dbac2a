#pragma once

// The capacity kept beside the module between runs, in the module's path
// with its last three characters replaced by "ini". Run from the DLL entry
// point only, without processState.historyLock: there is no other thread in the module
// at load and unload. A run, for capacityChosen, begins at the load.
void loadSettings();
void saveSettings();
