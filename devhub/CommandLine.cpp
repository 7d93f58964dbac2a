/*
 * Turns the arguments into a CommandLine in one pass: leading "--" options are taken as name and
 * value pairs, then a port, then one or more plugin paths. The first bad argument ends parsing
 * with false, leaving parsed partly filled.
 */
#include "CommandLine.h"

#include <cstdlib>
#include <cstring>

const char COMMAND_LINE_USAGE[] =
    "usage: devhub [--reserve-nick NICK]... [--login-timeout SECONDS] PORT PLUGIN.dll "
    "[PLUGIN.dll ...]\n"
    "  listens on 127.0.0.1:PORT (0: any free port)\n"
    "  --reserve-nick     a nick a plugin speaks with, which no user may take\n"
    "                     (besides the hub's own and VivuvozIzuzOr)\n"
    "  --login-timeout    seconds a connection has to log in (30)\n";

namespace {

bool parseDecimal(const char* text, unsigned long largest, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    // The first-digit test rejects empty text and the blanks or sign strtoul would accept, so "-1"
    // cannot wrap round. Overflow yields ULONG_MAX, which exceeds both callers' limits.
    return *text >= '0' && *text <= '9' && *end == '\0' && value <= largest;
}

bool parseOption(const char* name, const char* value, CommandLine& parsed)
{
    if (std::strcmp(name, "--reserve-nick") == 0 && *value != '\0') {
        parsed.hub.reservedNicks.emplace_back(value);
        return true;
    }
    unsigned long seconds = 0;
    if (std::strcmp(name, "--login-timeout") == 0 && parseDecimal(value, 24 * 60 * 60, seconds) &&
        seconds > 0) {
        parsed.hub.loginTimeout = std::chrono::seconds(seconds);
        return true;
    }
    // Reached by unknown names and by known ones with an unusable value, such as a timeout of 0 or
    // 86401.
    return false;
}

}  // namespace

bool parseCommandLine(int argc, char** argv, CommandLine& parsed)
{
    int next = 1;
    for (; next < argc && std::strncmp(argv[next], "--", 2) == 0; next += 2) {
        // The end test must come first: argv[argc] is null, and parseOption dereferences the
        // value.
        if (next + 1 == argc || !parseOption(argv[next], argv[next + 1], parsed))
            return false;
    }
    unsigned long port = 0;
    if (argc - next < 2 || !parseDecimal(argv[next], 65535, port))
        return false;
    parsed.port = static_cast<std::uint16_t>(port);
    parsed.pluginPaths.assign(argv + next + 1, argv + argc);
    return true;
}
