/*
 * Turns the arguments into a CommandLine, or into a sentence saying what is wrong.
 * parseCommandLine takes the options as name and value pairs, has parseOption store each, and then
 * reads the port. An empty string means success in both, and the first problem ends the parse,
 * leaving earlier options already stored.
 */
#include "CommandLine.h"

#include <cstdlib>
#include <cstring>

// HISTORY_BOT_NICK is joined in by literal concatenation, so it has to be a macro for a string
// literal.
const char COMMAND_LINE_HELP[] =
    "usage: devhub [OPTIONS] PORT\n"
    "  listens on 127.0.0.1:PORT, 0 to 65535 (0: any free port, which it prints)\n"
    "options:\n"
    "  --plugin PLUGIN.dll       a plugin to load (as often as needed)\n"
    "  --reserve-nick NICK       a nick a plugin speaks with, which no user may take\n"
    "                            (as often as needed; the hub's own and\n"
    "                            " HISTORY_BOT_NICK " are always reserved)\n"
    "  --login-timeout SECONDS   how long a connection has to log in, 1 to 86400 (30)\n"
    "  --help                    this text\n";

namespace {

constexpr unsigned long MOST_LOGIN_SECONDS = 24 * 60 * 60;

// The first character must be a digit because strtoul alone would accept leading spaces and a
// sign. An empty text fails the same test, and "80x" fails because end stops at the x. A number
// too big for strtoul comes back as ULONG_MAX, above both limits used here. value is overwritten
// even when the answer is false.
bool parseDecimal(const char* text, unsigned long largest, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    return *text >= '0' && *text <= '9' && *end == '\0' && value <= largest;
}

std::string quoted(const char* text)
{
    return std::string("'") + text + "'";
}

// What is wrong with the option and its value, or nothing.
std::string parseOption(const char* name, const char* value, CommandLine& parsed)
{
    unsigned long seconds = 0;
    if (std::strcmp(name, "--plugin") == 0) {
        if (*value == '\0')
            return "--plugin needs the path of a plugin DLL";
        // Repeated plugins and nicks add up in the order given, while a repeated timeout replaces
        // the one before.
        parsed.pluginPaths.emplace_back(value);
    } else if (std::strcmp(name, "--reserve-nick") == 0) {
        if (*value == '\0')
            return "--reserve-nick needs a nick";
        parsed.hub.reservedNicks.emplace_back(value);
    } else if (std::strcmp(name, "--login-timeout") == 0) {
        if (!parseDecimal(value, MOST_LOGIN_SECONDS, seconds) || seconds == 0)
            return "--login-timeout takes a whole number of seconds from 1 to 86400, not " +
                   quoted(value);
        parsed.hub.loginTimeout = std::chrono::seconds(seconds);
    } else {
        return "unknown option " + quoted(name);
    }
    return "";
}

}  // namespace

std::string parseCommandLine(int argc, char** argv, CommandLine& parsed)
{
    int next = 1;
    // Steps over a name and its value together: for "--plugin a.dll 4000", next goes from 1 to 3,
    // where the port stands.
    for (; next < argc && std::strncmp(argv[next], "-", 1) == 0; next += 2) {
        // Tested before the value check, so help needs neither a value nor a port.
        if (std::strcmp(argv[next], "--help") == 0 || std::strcmp(argv[next], "-h") == 0) {
            parsed.help = true;
            return "";
        }
        if (next + 1 == argc)
            return quoted(argv[next]) + " needs a value, and the port comes last";
        if (std::string problem = parseOption(argv[next], argv[next + 1], parsed); !problem.empty())
            return problem;
    }
    unsigned long port = 0;
    // Also reached when an option has swallowed the port: "--plugin 4000" takes 4000 as the path.
    if (next == argc)
        return "no port given: the port comes last, after the options";
    if (!parseDecimal(argv[next], 65535, port))
        return quoted(argv[next]) + " is not a port: give a number from 0 to 65535";
    if (next + 1 < argc)
        return "unexpected " + quoted(argv[next + 1]) +
               " after the port: options come before the port, and the port last";
    // The limit of 65535 above means the narrowing loses nothing.
    parsed.port = static_cast<std::uint16_t>(port);
    return "";
}
