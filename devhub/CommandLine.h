#pragma once

// What the hub is started with:
//
//     devhub [--plugin PLUGIN.dll]... [--reserve-nick NICK]... [--login-timeout SECONDS] PORT

#include "Hub.h"

#include <cstdint>
#include <string>
#include <vector>

struct CommandLine {
    bool help = false;
    std::uint16_t port = 0;
    std::vector<std::string> pluginPaths;
    HubSettings hub;
};

// The usage and every option with its limits: what --help prints.
extern const char COMMAND_LINE_HELP[];

// Empty for a command line the hub can run with, or one that asks for help;
// otherwise what is wrong with it, in words.
std::string parseCommandLine(int argc, char** argv, CommandLine& parsed);
