// Loads a plugin DLL in a process of its own and tells through its exit code
// whether InitPlugin asked the resolver at all: a first copy asks, a second
// copy refuses at once.

#include "host/PluginLibrary.h"

namespace {

// Exit codes.
enum ProbeResult { REFUSED_UNASKED = 1, REFUSED_AFTER_ASKING = 2, NOT_LOADED = 3 };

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
        return NOT_LOADED;
    plugin.initPlugin(nothingResolver);
    unloadPluginLibrary(plugin);
    return resolverAsked ? REFUSED_AFTER_ASKING : REFUSED_UNASKED;
}
