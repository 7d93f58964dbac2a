#include "PluginApi.h"

HostBindings hostBindings;
