#include "HostBindings.h"

HostBindings hostBindings;
