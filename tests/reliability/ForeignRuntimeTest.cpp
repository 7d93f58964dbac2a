// The real DLL in a process that also holds another module's GCC runtime,
// libgcc_s_dw2-1.dll as Debian ships it for either thread model, loaded
// before the plugin or after it. With all memory taken, the capture hook and
// the history command fail to allocate inside the DLL: each call must come
// back to the host, which goes on, and once memory is back the plugin works
// as before.

#include "tests/support/MemoryExhaustion.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/TestValues.h"

#include <windows.h>

#include <string>
#include <tuple>

namespace {

const char RUNTIME[] = "libgcc_s_dw2-1.dll";

enum class LoadOrder { RuntimeFirst, PluginFirst };

// Which of Debian's copies (the folder it has beside the tests), and when it
// comes into the process.
using Case = std::tuple<const char*, LoadOrder>;

class ForeignRuntimeTest : public PluginTest, public ::testing::WithParamInterface<Case> {
protected:
    // A runtime once loaded stays: its own start-up code takes a reference
    // to itself. So each case needs a process of its own, as ctest runs it.
    void SetUp() override
    {
        if (GetModuleHandleA(RUNTIME) != nullptr)
            GTEST_SKIP() << "a GCC runtime is in the process already: run one case at a time";
        const LoadOrder order = std::get<1>(GetParam());
        if (order == LoadOrder::RuntimeFirst)
            loadRuntime();
        PluginTest::SetUp();
        if (HasFatalFailure())
            return;
        if (order == LoadOrder::PluginFirst)
            loadRuntime();
        ASSERT_NE(start(), nullptr);
        say("<a> before|");
    }
    void TearDown() override
    {
        PluginTest::TearDown();
        if (runtime != nullptr)
            FreeLibrary(runtime);
    }

    // Its own dependencies, libwinpthread-1.dll for one, sit beside it.
    void loadRuntime()
    {
        const std::string path =
            programFolder() + "\\foreign-runtime\\" + std::get<0>(GetParam()) + "\\" + RUNTIME;
        runtime = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(runtime, nullptr) << path;
    }

    // The plugin works as before, and kept exactly what it stored.
    void expectWorking()
    {
        EXPECT_TRUE(say("<c> after|"));
        const std::string reply = askHistory(TEST_USER);
        EXPECT_NE(reply.find("] <a> before\n"), std::string::npos) << reply;
        EXPECT_NE(reply.find("] <c> after|"), std::string::npos) << reply;
        EXPECT_EQ(reply.find("<b>"), std::string::npos) << reply;
    }

    HMODULE runtime = nullptr;
};

TEST_P(ForeignRuntimeTest, CaptureWithMemoryExhaustedLosesThatLineAlone)
{
    bool answer = false;
    bool exhausted = false;
    {
        const MemoryExhaustion exhaustion;
        exhausted = MemoryExhaustion::complete();
        answer = say(HUGE_MESSAGE);
    }
    ASSERT_TRUE(exhausted);
    EXPECT_TRUE(answer);
    expectWorking();
}

TEST_P(ForeignRuntimeTest, HistoryWithMemoryExhaustedSendsNothing)
{
    ASSERT_EQ(fakeHost.commands.size(), 1u);
    const CommandHandler handler = fakeHost.commands.front().handler;
    bool exhausted = false;
    {
        const MemoryExhaustion exhaustion;
        exhausted = MemoryExhaustion::complete();
        handler(fakeHost.commandId, TEST_USER, 0, 0, 0);
    }
    ASSERT_TRUE(exhausted);
    EXPECT_TRUE(fakeHost.sent.empty());
    expectWorking();
}

INSTANTIATE_TEST_SUITE_P(DebianRuntimes, ForeignRuntimeTest,
                         ::testing::Combine(::testing::Values("win32", "posix"),
                                            ::testing::Values(LoadOrder::RuntimeFirst,
                                                              LoadOrder::PluginFirst)),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == LoadOrder::RuntimeFirst
                                         ? "_RuntimeFirst"
                                         : "_PluginFirst");
                         });

}  // namespace
