#pragma once

// The capacity kept beside the module between runs, in the module's path
// with its last three characters replaced by "ini". Run from the DLL entry
// point only, without processState.historyLock: there is no other thread in
// the module at load and unload.

// What the load found in the settings file.
enum class SettingsAtLoad {
    NoPath,  // the module's path was not to be had: nothing is read or written
    Missing,  // no file: the unload makes one
    Unread,  // there, but held or failing: the operator's number may be in it
    Rewritable,  // no valid number, or one in another form than its bare digits
    Bare,  // the number's digits and nothing else
};

void loadSettings();

// Writes the capacity only when it differs from what was in force right
// after the load, or when the load found the file missing or to be
// rewritten; otherwise touches no file at all, so a copy that changed
// nothing never writes over another's change or an edit made meanwhile.
void saveSettings();
