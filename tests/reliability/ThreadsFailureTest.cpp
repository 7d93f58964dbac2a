// Hub threads come and go, and any one of them may make its first call into
// the DLL when memory is exhausted. Here many threads make a call that fails
// to allocate inside it and stay alive; then one more thread, which has never
// called there, calls the capture hook with all memory taken. No per-thread
// state of the DLL's may be needed for that: the call must come back, the
// line be lost and the plugin go on working.

#include "tests/support/MemoryExhaustion.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/TestValues.h"

#include <windows.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// A length far beyond the message: the line's block cannot be had.
const std::int32_t BEYOND_ANY_COPY = 0x7FFFFFFF;

// One call of the capture hook on a thread of its own. The thread sets
// `waiting` once it is running (a thread needs memory to start) and has used
// the C runtime, as any hub thread has: msvcrt makes its record of a thread
// at the first use and ends the process when it cannot. It makes the call
// once `go` is set, and then waits for `leave`.
struct HookCall {
    OnPublicMessageFunction hook;
    const char* message;
    std::int32_t length;
    HANDLE waiting;
    HANDLE go;
    HANDLE leave;
    volatile LONG* made;
    bool answer;
};

DWORD WINAPI callHook(void* context)
{
    HookCall& call = *static_cast<HookCall*>(context);
    errno = 0;
    SetEvent(call.waiting);
    WaitForSingleObject(call.go, INFINITE);
    call.answer = call.hook(nullptr, call.message, call.length);
    InterlockedIncrement(call.made);
    WaitForSingleObject(call.leave, INFINITE);
    return 0;
}

class ThreadsFailureTest : public PluginTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(start(), nullptr);
        say("<a> before|");
    }
    void TearDown() override
    {
        for (HANDLE thread : threads)
            CloseHandle(thread);
        for (HANDLE event : events)
            CloseHandle(event);
        PluginTest::TearDown();
    }

    HANDLE newEvent()
    {
        events.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        return events.back();
    }
    void startThread(HookCall& call)
    {
        threads.push_back(CreateThread(nullptr, 0, callHook, &call, 0, nullptr));
        ASSERT_NE(threads.back(), nullptr);
    }

    std::vector<HANDLE> threads;
    std::vector<HANDLE> events;
};

// As many alive threads as a fixed pool of per-thread records would hold,
// and more.
TEST_P(ThreadsFailureTest, AThreadsFirstCallWithMemoryExhaustedComesBack)
{
    const int failing = GetParam();
    volatile LONG made = 0;
    const HANDLE go = newEvent();
    const HANDLE leave = newEvent();
    std::vector<HookCall> calls(
        static_cast<std::size_t>(failing),
        {plugin.onPublicMessage, "<x|", BEYOND_ANY_COPY, newEvent(), go, leave, &made, false});
    for (HookCall& call : calls)
        startThread(call);
    ASSERT_FALSE(HasFatalFailure());
    SetEvent(go);
    while (made < failing)
        Sleep(1);
    for (const HookCall& call : calls)
        EXPECT_TRUE(call.answer);

    // Started, and ended, only while there is memory: Windows needs some
    // for either.
    HookCall last{plugin.onPublicMessage,
                  HUGE_MESSAGE.data(),
                  static_cast<std::int32_t>(HUGE_MESSAGE.size()),
                  newEvent(),
                  newEvent(),
                  newEvent(),
                  &made,
                  false};
    startThread(last);
    ASSERT_FALSE(HasFatalFailure());
    WaitForSingleObject(last.waiting, INFINITE);
    bool exhausted = false;
    {
        const MemoryExhaustion exhaustion;
        exhausted = MemoryExhaustion::complete();
        SetEvent(last.go);
        while (made <= failing)
            Sleep(1);
    }
    SetEvent(last.leave);
    SetEvent(leave);
    for (HANDLE thread : threads)
        WaitForSingleObject(thread, INFINITE);
    ASSERT_TRUE(exhausted);
    EXPECT_TRUE(last.answer);

    EXPECT_TRUE(say("<c> after|"));
    const std::string reply = askHistory();
    EXPECT_NE(reply.find("] <a> before\n"), std::string::npos) << reply;
    EXPECT_NE(reply.find("] <c> after|"), std::string::npos) << reply;
    EXPECT_EQ(reply.find("<b>"), std::string::npos) << reply;
}

INSTANTIATE_TEST_SUITE_P(AliveThreads, ThreadsFailureTest, ::testing::Values(64, 80));

}  // namespace
