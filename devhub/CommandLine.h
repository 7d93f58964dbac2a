#pragma once

// What the hub is started with:
//
//     devhub [--reserve-nick NICK]... [--login-timeout SECONDS] PORT PLUGIN.dll [PLUGIN.dll ...]

#include "Hub.h"

#include <cstdint>
#include <string>
#include <vector>

struct CommandLine {
    std::uint16_t port = 0;
    std::vector<std::string> pluginPaths;
    HubSettings hub;
};

extern const char COMMAND_LINE_USAGE[];

// False for a command line the hub cannot run with.
bool parseCommandLine(int argc, char** argv, CommandLine& parsed);
