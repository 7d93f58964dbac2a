#include "ProcessState.h"

HINSTANCE moduleInstance = nullptr;
CRITICAL_SECTION historyLock;
// Constant-initialised, with no destructor: it exists before the entry point
// first runs, and the entry point empties it.
HistoryBuffer historyBuffer;
bool capacityChosen = false;
HANDLE instanceMutex = nullptr;
bool alreadyLoaded = false;
