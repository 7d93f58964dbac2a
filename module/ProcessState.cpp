#include "ProcessState.h"

HINSTANCE moduleInstance = nullptr;
CRITICAL_SECTION historyLock;
// Constant-initialised, so it exists before any entry point runs.
HistoryBuffer historyBuffer;
bool capacityChosen = false;
HANDLE instanceMutex = nullptr;
bool alreadyLoaded = false;
