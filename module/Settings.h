#pragma once

// The capacity kept beside the module between runs, in the module's path
// with its last three characters replaced by "ini". Run from the DLL entry
// point only, without processState.historyLock: there is no other thread in
// the module at load and unload.

void loadSettings();

// The one rule of the unload: a number the operator set in the dialog in this
// run is written, over whatever the file holds by then; with no file, one is
// made with the capacity in force; a file that held no number is rewritten
// only while it is still the one the load read. Nothing else is written: a
// number in the file, whatever its form, an edit made meanwhile, or another
// hub's save stays.
void saveSettings();
