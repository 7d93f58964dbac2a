#pragma once

#include "PluginApi.h"

// The one record of the host functions this plugin resolved at start-up.
extern HostBindings hostBindings;
