/*
 * Defines the shared host bindings; the identifier starts at -1, as after a failed registration.
 */
#include "HostBindings.h"

HostFunctions hostFunctions;
std::int32_t historyCommandId = -1;
