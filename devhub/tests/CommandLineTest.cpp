// The hub's command line: what it runs with, and each mistake told in words.

#include "devhub/CommandLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Parses the words as the hub's arguments after its own name.
std::string parse(std::vector<std::string> words, CommandLine& parsed)
{
    // Slot 0 stands for the program's name; argv wants a writable pointer, but the literal behind
    // it must not be written to.
    std::vector<char*> argv{const_cast<char*>("devhub")};
    // The words are the function's own copy, so their buffers are writable and stay put until the
    // parser returns. They die with this call, so whatever the result keeps must be copied out of
    // them.
    for (std::string& word : words)
        argv.push_back(word.data());
    // No null pointer follows the last argument, so the count alone marks the end.
    return parseCommandLine(static_cast<int>(argv.size()), argv.data(), parsed);
}

TEST(CommandLine, TakesEveryOptionBeforeThePort)
{
    CommandLine parsed;
    EXPECT_EQ(parse({"--plugin", "history.dll", "--reserve-nick", "Probe", "--plugin", "probe.dll",
                     "--login-timeout", "86400", "4111"},
                    parsed),
              "");
    EXPECT_EQ(parsed.port, 4111);
    // A repeated option adds to its list, in the order given.
    EXPECT_EQ(parsed.pluginPaths, (std::vector<std::string>{"history.dll", "probe.dll"}));
    // The nick from the command line joins the built-in one, it does not replace it.
    EXPECT_EQ(parsed.hub.reservedNicks, (std::vector<std::string>{"VivuvozIzuzOr", "Probe"}));
    // 86400 is the largest value taken; the table of mistakes below has 86401 refused.
    EXPECT_EQ(parsed.hub.loginTimeout, std::chrono::seconds(86400));
    EXPECT_FALSE(parsed.help);
}

TEST(CommandLine, HelpIsAnsweredWhateverFollows)
{
    for (const char* help : {"--help", "-h"}) {
        CommandLine parsed;
        // Without the help option before it, this word would be a mistake; the empty answer shows
        // that it is not reported.
        EXPECT_EQ(parse({help, "not-a-port"}, parsed), "") << help;
        EXPECT_TRUE(parsed.help) << help;
    }
}

TEST(CommandLine, NamesEachMistakeInWords)
{
    struct Case {
        std::vector<std::string> words;
        const char* problem;
    };
    // The numbers sit just outside their ranges: 65536 is one past the last port, 0 and 86401 lie
    // on either side of the timeout's range. In the second row 5 is consumed as the option's
    // value, which leaves no port, whereas a lone "--plugin" lacks its value and gets a different
    // message. With several words after the port, the first is the one named.
    const Case cases[] = {
        {{}, "no port given: the port comes last, after the options"},
        {{"--login-timeout", "5"}, "no port given: the port comes last, after the options"},
        {{"65536"}, "'65536' is not a port: give a number from 0 to 65535"},
        {{"+4111"}, "'+4111' is not a port: give a number from 0 to 65535"},
        {{"4111", "5000"},
         "unexpected '5000' after the port: options come before the port, and the port last"},
        {{"4111", "--login-timeout", "5"},
         "unexpected '--login-timeout' after the port: options come before the port, and the "
         "port last"},
        {{"--login-timeout", "0", "4111"},
         "--login-timeout takes a whole number of seconds from 1 to 86400, not '0'"},
        {{"--login-timeout", "86401", "4111"},
         "--login-timeout takes a whole number of seconds from 1 to 86400, not '86401'"},
        {{"--login-timeout", "5s", "4111"},
         "--login-timeout takes a whole number of seconds from 1 to 86400, not '5s'"},
        {{"--reserve-nick", "", "4111"}, "--reserve-nick needs a nick"},
        {{"--plugin", "", "4111"}, "--plugin needs the path of a plugin DLL"},
        {{"--port", "4111", "4111"}, "unknown option '--port'"},
        {{"--plugin"}, "'--plugin' needs a value, and the port comes last"},
    };
    for (const Case& c : cases) {
        CommandLine parsed;
        // The table's rows have no names, so a failure prints the row's words to tell which one it
        // was.
        EXPECT_EQ(parse(c.words, parsed), c.problem) << testing::PrintToString(c.words);
    }
}

TEST(CommandLine, HelpNamesEveryOptionWithItsLimits)
{
    const std::string help = COMMAND_LINE_HELP;
    // Fragments are looked for rather than the whole text, so the wording around them may change.
    // The limits must stay the same as in the mistakes above.
    for (const char* text : {"usage: devhub [OPTIONS] PORT\n", "0 to 65535", "--plugin PLUGIN.dll",
                             "--reserve-nick NICK", "VivuvozIzuzOr are always reserved",
                             "--login-timeout SECONDS", "1 to 86400 (30)", "--help"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

}  // namespace
