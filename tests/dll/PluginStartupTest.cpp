/*
 * Starts the plugin against a fake host and checks what it asks for, what it registers and when it
 * answers null. The tests set the fake host's answers first, call start(), then compare the names,
 * commands and help lines that the host recorded. Those records add up over repeated starts within
 * a test, so expected counts cover every start so far. Two tests also send chat and ask for the
 * history, to show that lines survive a refused start.
 */
#include "testkit/ExpectedTexts.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/TestValues.h"

#include <string>
#include <vector>

namespace {

// Compared as a whole vector, so a changed order, a missing name or a repeated one fails the test.
const std::vector<std::string> RESOLVER_ORDER = {"SendTo", "RegisterCommand", "RegisterHelpString"};

using PluginStartupTest = PluginTest;

TEST_F(PluginStartupTest, RegistersHistoryAndBothHelpLinesThenDescribesItself)
{
    const char* description = start();
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description, DESCRIPTION);

    EXPECT_EQ(fakeHost.resolvedNames, RESOLVER_ORDER);
    ASSERT_EQ(fakeHost.commands.size(), 1u);
    EXPECT_EQ(fakeHost.commands[0].word, "history");
    ASSERT_EQ(fakeHost.helpLines.size(), 2u);
    EXPECT_EQ(fakeHost.helpLines[0].language, "EN");
    EXPECT_EQ(fakeHost.helpLines[0].line, ENGLISH_HELP);
    EXPECT_EQ(fakeHost.helpLines[0].third, 0);
    EXPECT_EQ(fakeHost.helpLines[1].language, "RO");
    EXPECT_EQ(fakeHost.helpLines[1].line, ROMANIAN_HELP);
    EXPECT_EQ(fakeHost.helpLines[1].third, 0);
}

TEST_F(PluginStartupTest, SecondStartRegistersEverythingAgain)
{
    ASSERT_NE(start(), nullptr);
    ASSERT_NE(start(), nullptr);
    // Nothing is remembered from the first start: 3 names twice make 6, 1 command twice makes 2,
    // and 2 help lines twice make 4.
    EXPECT_EQ(fakeHost.resolvedNames.size(), 6u);
    EXPECT_EQ(fakeHost.commands.size(), 2u);
    EXPECT_EQ(fakeHost.helpLines.size(), 4u);
}

// A host that passes no resolver is refused, before a start and after one,
// and what the earlier start registered still serves; a later start repeats
// every step.
TEST_F(PluginStartupTest, NullResolverIsRefusedAndChangesNothing)
{
    EXPECT_EQ(plugin.initPlugin(nullptr), nullptr);
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(plugin.initPlugin(nullptr), nullptr);
    // Still one set of three names after two null calls around one start, so neither null call
    // looked anything up.
    EXPECT_EQ(fakeHost.resolvedNames, RESOLVER_ORDER);
    EXPECT_EQ(fakeHost.commands.size(), 1u);
    EXPECT_EQ(fakeHost.helpLines.size(), 2u);

    EXPECT_TRUE(say("<alice> still served|"));
    const std::string reply = askHistory();
    // The "] " closes the line's time stamp, which ties the match to the start of the stored text.
    EXPECT_NE(reply.find("] <alice> still served|"), std::string::npos) << reply;

    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(fakeHost.resolvedNames.size(), 6u);
    EXPECT_EQ(fakeHost.commands.size(), 2u);
    EXPECT_EQ(fakeHost.helpLines.size(), 4u);
}

// A host that knew none of its functions at first: capture went on all the
// same, and a later start serves every line stored since the module loaded.
TEST_F(PluginStartupTest, RefusedStartLosesNoLineAndALaterStartServesThem)
{
    fakeHost.missingNames = {"SendTo", "RegisterCommand", "RegisterHelpString"};
    ASSERT_EQ(start(), nullptr);
    EXPECT_TRUE(say("<alice> before the host was ready|"));

    fakeHost.missingNames.clear();
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(say("<bob> after|"));
    const std::string reply = askHistory();
    EXPECT_NE(reply.find("Here are the last 2 lines of mainchat."), std::string::npos) << reply;
    // The "\n[" right after the text shows that the line's own '|' was dropped and that the next
    // line's stamp follows.
    EXPECT_NE(reply.find("] <alice> before the host was ready\n["), std::string::npos) << reply;
    // "] <bob> after|" is 14 characters, so this pins the very end of the reply: the newest line
    // comes last, followed by the terminator.
    EXPECT_EQ(reply.substr(reply.size() - 14), "] <bob> after|") << reply;
}

struct StartupCase {
    const char* name;
    std::set<std::string> missingNames;
    // What the host answers to RegisterCommand: -1 stops the start, while 0 is accepted as an
    // identifier.
    std::int32_t commandId;
    // Answers to RegisterHelpString in call order, English first and then Romanian.
    std::vector<std::int32_t> helpAnswers;
    bool started;
    // Counts calls that reached the host, refused ones included: CommandRefused expects 1 here and
    // 0 help lines.
    std::size_t commandsRegistered;
    std::size_t helpLinesRegistered;
};

class StartupOutcomeTest : public PluginTest, public ::testing::WithParamInterface<StartupCase> {};

// Every name is asked for, in order, before any answer is checked; a failing
// step stops everything after it.
TEST_P(StartupOutcomeTest, AnswersNullOnEveryFailureAndStopsThere)
{
    const StartupCase& c = GetParam();
    fakeHost.missingNames = c.missingNames;
    fakeHost.commandId = c.commandId;
    fakeHost.helpAnswers = c.helpAnswers;

    const char* description = start();

    EXPECT_EQ(description != nullptr, c.started);
    EXPECT_EQ(fakeHost.resolvedNames, RESOLVER_ORDER);
    EXPECT_EQ(fakeHost.commands.size(), c.commandsRegistered);
    EXPECT_EQ(fakeHost.helpLines.size(), c.helpLinesRegistered);
}

// The two help answers are judged by different rules: English fails on -1 and passes on 0,
// Romanian fails on 0 and passes on -1. A refused English line leaves 1 help line recorded because
// the Romanian call is not made; a refused Romanian one leaves 2.
INSTANTIATE_TEST_SUITE_P(
    Hosts, StartupOutcomeTest,
    ::testing::Values(StartupCase{"AllAnswered", {}, 7, {1, 1}, true, 1, 2},
                      StartupCase{"NoSendTo", {"SendTo"}, 7, {1, 1}, false, 0, 0},
                      StartupCase{"NoRegisterCommand", {"RegisterCommand"}, 7, {1, 1}, false, 0, 0},
                      StartupCase{
                          "NoRegisterHelpString", {"RegisterHelpString"}, 7, {1, 1}, false, 0, 0},
                      StartupCase{"NothingAtAll",
                                  {"SendTo", "RegisterCommand", "RegisterHelpString"},
                                  7,
                                  {1, 1},
                                  false,
                                  0,
                                  0},
                      StartupCase{"CommandRefused", {}, -1, {1, 1}, false, 1, 0},
                      StartupCase{"CommandIdZero", {}, 0, {1, 1}, true, 1, 2},
                      StartupCase{"EnglishHelpRefused", {}, 7, {-1, 1}, false, 1, 1},
                      StartupCase{"EnglishHelpZeroIsFine", {}, 7, {0, 1}, true, 1, 2},
                      StartupCase{"RomanianHelpZeroFails", {}, 7, {1, 0}, false, 1, 2},
                      StartupCase{"RomanianHelpMinusOneIsFine", {}, 7, {1, -1}, true, 1, 2}),
    caseName<StartupCase>);

}  // namespace
