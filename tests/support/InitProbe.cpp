/*
 * Loads the DLL given as the only argument, calls its initPlugin with a resolver that finds
 * nothing, and reports through the exit code whether that resolver was called.
 */
#include "InitProbe.h"

#include "host/PluginLibrary.h"

namespace {

bool resolverAsked = false;

void* PLUGIN_CALL nothingResolver(const char*)
{
    resolverAsked = true;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    PluginLibrary plugin;
    if (argc != 2 || !loadPluginLibrary(argv[1], plugin))
        return PROBE_NOT_LOADED;
    plugin.initPlugin(nothingResolver);
    unloadPluginLibrary(plugin);
    return resolverAsked ? PROBE_ASKED_AS_FIRST_COPY : PROBE_REFUSED_UNASKED;
}
