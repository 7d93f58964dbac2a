/*
 * Tests the host side of the plugin interface by playing the plugin. Each fake init function saves
 * the resolver that initPluginFor hands it, and the tests then call the host through the functions
 * that resolver yields, checking return values, the registry's contents and what reaches the
 * host's callbacks. The resolver and the recorded handler calls are globals because plain function
 * pointers carry no state, so an init must run before any host function is looked up.
 */
#include "host/HostRegistry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Fake plugins: no DLL, only an InitPlugin that does what the test needs.
HostFunctionResolver givenResolver = nullptr;

// The cast checks nothing: Function must match the signature behind the name. An unknown name
// comes back as null, so callers test the result before calling it.
template <typename Function>
Function hostFunction(const char* name)
{
    return reinterpret_cast<Function>(givenResolver(name));
}

const char* PLUGIN_CALL keepResolver(HostFunctionResolver resolve)
{
    givenResolver = resolve;
    return "fake";
}

struct HandlerCall {
    std::int32_t commandId;
    void* user;
    std::uint32_t first, second, third;
};
std::vector<HandlerCall> handlerCalls;

void PLUGIN_CALL recordCall(std::int32_t commandId, void* user, std::uint32_t first,
                            std::uint32_t second, std::uint32_t third)
{
    handlerCalls.push_back({commandId, user, first, second, third});
}

void PLUGIN_CALL otherHandler(std::int32_t, void*, std::uint32_t, std::uint32_t, std::uint32_t)
{
}

// Registers a command and a help line while init is still running, then refuses by returning null,
// so there is something to roll back.
const char* PLUGIN_CALL registerThenRefuse(HostFunctionResolver resolve)
{
    givenResolver = resolve;
    hostFunction<RegisterCommandFunction>("RegisterCommand")("history", recordCall);
    hostFunction<RegisterHelpStringFunction>("RegisterHelpString")("EN", "!history", 0);
    return nullptr;
}

class HostRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The vector is global and outlives each test, so calls recorded by an earlier one would
        // upset the counts.
        handlerCalls.clear();
        plugin.initPlugin = keepResolver;
        ASSERT_STREQ(initPluginFor(host, plugin), "fake");
        sendTo = hostFunction<SendToFunction>("SendTo");
        registerCommand = hostFunction<RegisterCommandFunction>("RegisterCommand");
        ASSERT_NE(sendTo, nullptr);
        ASSERT_NE(registerCommand, nullptr);
    }

    HostRegistry host;
    PluginLibrary plugin;
    SendToFunction sendTo = nullptr;
    RegisterCommandFunction registerCommand = nullptr;
};

TEST_F(HostRegistryTest, ResolvesItsThreeFunctionsByExactNameOnly)
{
    EXPECT_NE(givenResolver("RegisterHelpString"), nullptr);
    // One near miss each for case, a trailing blank, an empty name and an unknown one.
    for (const char* name : {"sendTo", "SendTo ", "", "GetConfig"})
        EXPECT_EQ(givenResolver(name), nullptr) << name;
    EXPECT_EQ(givenResolver(nullptr), nullptr);
}

TEST_F(HostRegistryTest, RegistersEachWordOnceUnderItsOwnIdentifier)
{
    EXPECT_EQ(registerCommand("history", recordCall), 1);
    EXPECT_EQ(registerCommand("later", otherHandler), 2);
    // A taken word is refused even with a different handler, and the first handler stays, as the
    // lookup below confirms.
    EXPECT_EQ(registerCommand("history", otherHandler), -1);
    EXPECT_EQ(registerCommand("", recordCall), -1);
    EXPECT_EQ(registerCommand(nullptr, recordCall), -1);
    EXPECT_EQ(registerCommand("none", nullptr), -1);

    ASSERT_EQ(host.commands.size(), 2u);
    ASSERT_NE(findCommand(host, "history"), nullptr);
    EXPECT_EQ(findCommand(host, "history")->handler, recordCall);
    EXPECT_EQ(findCommand(host, "histor"), nullptr);
}

// The one reading of a chat text as a command, which the sample host and the
// development hub share.
TEST_F(HostRegistryTest, ChatTextRunsARegisteredWordAloneOrBeforeABlank)
{
    registerCommand("history", recordCall);
    // The word must follow a leading '!' at once and end at the text's end or a space: "!history
    // 20" runs, while "!historyx" and a tab before the 20 do not.
    const struct {
        const char* text;
        bool command;
    } cases[] = {
        {"!history", true},        {"!history 20", true}, {"!history please", true},
        {"!history ", true},       {"!historyx", false},  {"!histor", false},
        {"history", false},        {" !history", false},  {"!", false},
        {"!nosuchcommand", false}, {"!History", false},   {"!history\t20", false},
    };
    for (const auto& c : cases) {
        const PluginCommand* command = chatCommand(host, c.text);
        EXPECT_EQ(command != nullptr, c.command) << c.text;
        if (command != nullptr)
            EXPECT_EQ(command->word, "history") << c.text;
    }
}

TEST_F(HostRegistryTest, RunsTheHandlerWithItsIdentifierTheUserAndZeros)
{
    // Taking identifier 1 first gives "history" 2, so a handler always passed 1 would be noticed.
    registerCommand("later", otherHandler);
    registerCommand("history", recordCall);
    int user = 0;
    callHandler(*findCommand(host, "history"), &user);

    ASSERT_EQ(handlerCalls.size(), 1u);
    EXPECT_EQ(handlerCalls[0].commandId, 2);
    EXPECT_EQ(handlerCalls[0].user, &user);
    EXPECT_EQ(handlerCalls[0].first | handlerCalls[0].second | handlerCalls[0].third, 0u);
}

TEST_F(HostRegistryTest, SendToHandsOnExactlyTheGivenBytes)
{
    std::vector<std::pair<void*, std::string>> delivered;
    // The view is copied into a string because its bytes need not outlive the call.
    host.sendTo = [&delivered](void* user, std::string_view text) {
        delivered.emplace_back(user, std::string(text));
    };
    int user = 0;
    const char text[] = "<bot> a\0b\n|tail";
    // Eleven bytes run from '<' through '|', past the embedded NUL and short of "tail".
    EXPECT_EQ(sendTo(&user, text, 11), 1);
    EXPECT_EQ(sendTo(&user, "", 0), 1);
    // A negative length or null text answers 0 and delivers nothing, whereas the empty text above
    // counts as a delivery.
    EXPECT_EQ(sendTo(&user, text, -1), 0);
    EXPECT_EQ(sendTo(&user, nullptr, 4), 0);

    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].first, &user);
    // The explicit length keeps the bytes after the NUL, where a plain literal would stop.
    EXPECT_EQ(delivered[0].second, std::string("<bot> a\0b\n|", 11));
    EXPECT_EQ(delivered[1].second, "");
}

TEST_F(HostRegistryTest, KeepsTheHostsExceptionsOutOfThePlugin)
{
    // The exception must end inside SendTo, which reports it as 0.
    host.sendTo = [](void*, std::string_view) { throw std::runtime_error("host failure"); };
    EXPECT_EQ(sendTo(nullptr, "x|", 2), 0);
}

TEST(StartPluginTest, ForgetsWhatARefusingPluginRegistered)
{
    HostRegistry host;
    PluginLibrary refusing;
    refusing.initPlugin = registerThenRefuse;
    EXPECT_EQ(initPluginFor(host, refusing), nullptr);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_TRUE(host.helpLines.empty());

    // The word is free for the next plugin.
    PluginLibrary next;
    // This init replaces the saved resolver, so the registration below goes through the second
    // plugin's.
    next.initPlugin = keepResolver;
    ASSERT_STREQ(initPluginFor(host, next), "fake");
    EXPECT_GT(hostFunction<RegisterCommandFunction>("RegisterCommand")("history", recordCall), 0);
}

}  // namespace
