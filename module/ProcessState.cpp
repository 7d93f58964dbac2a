#include "ProcessState.h"

ProcessState processState;
