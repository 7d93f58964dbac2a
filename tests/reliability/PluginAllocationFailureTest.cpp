// The capture hook and the command handler, linked into this program with an
// allocate/release pair that fails on request, with every allocation they
// make failed in turn. The lock is free again, the buffer is as it was, the
// line is lost or nothing is sent, and the next call works.

#include "FailingAllocator.h"
#include "LinkedPlugin.h"

#include "history/HistoryBuffer.h"
#include "history/ReplyBlock.h"
#include "tests/support/StoredLines.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// More than half an ordinary chunk: each line of the history has one of its
// own, and a new line needs a new one.
const std::string FILLING = std::string(CHUNK_BYTES / 2 + 100, 'x');

struct CapturedMessage {
    const char* name;
    std::string bytes;
};

// One that needs a new ordinary chunk under the lock, and one too long for
// an ordinary chunk, which gets its own before the lock is taken.
const CapturedMessage CAROLS_MESSAGES[] = {
    {"Ordinary", "<carol> " + FILLING + " and the end|"},
    {"Long", "<carol> " + std::string(2 * CHUNK_BYTES, 'x') + " and the end|"},
};

void askHistory()
{
    onHistoryCommand(TEST_COMMAND_ID, TEST_USER, 0, 0, 0);
}

// The stored chat lines, stamps removed, after checking the chain.
std::vector<std::string> storedLines()
{
    return clockStampedLines(HistoryLockGuard{});
}

DWORD WINAPI tryTheLock(void*)
{
    const bool free = TryEnterCriticalSection(&processState.historyLock) != FALSE;
    if (free)
        LeaveCriticalSection(&processState.historyLock);
    return free;
}

// The lock is a critical section, which its owner may enter again: only
// another thread can tell that a failed call really released it.
bool lockIsFree()
{
    const HANDLE thread = CreateThread(nullptr, 0, tryTheLock, nullptr, 0, nullptr);
    if (thread == nullptr)
        return false;
    WaitForSingleObject(thread, INFINITE);
    DWORD free = FALSE;
    GetExitCodeThread(thread, &free);
    CloseHandle(thread);
    return free != FALSE;
}

class PluginAllocationFailureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setUpLinkedPlugin();
        // Once the reply is handed over the plugin's part is done; what the
        // host allocates to keep it is no failure of the plugin's.
        fakeHost.duringSendTo = [](const SentMessage&) { stopFailingAllocations(); };
    }
    static void TearDownTestSuite() { tearDownLinkedPlugin(); }

    void SetUp() override
    {
        fillHistory();
        fakeHost.sent.clear();
    }

    // Five lines in a buffer of five, so that every new line also evicts,
    // and no chunk spare, so that a new line's chunk must be allocated.
    static void fillHistory()
    {
        {
            HistoryLockGuard lock;
            clearHistory(lock);
            setCapacity(lock, 5);
        }
        for (int i = 1; i <= 5; ++i)
            say("<n> line " + std::to_string(i) + FILLING + "|");
    }
    void TearDown() override { stopFailingAllocations(); }
};

TEST_F(PluginAllocationFailureTest, CaptureThatCannotAllocateLosesThatLineAlone)
{
    for (const CapturedMessage& message : CAROLS_MESSAGES) {
        unsigned long n = 1;
        for (;; ++n) {
            fillHistory();
            const std::vector<std::string> before = storedLines();

            failNthAllocation(n);
            bool answer = false;
            answer = say(message.bytes);
            const bool failed = stopFailingAllocations();
            EXPECT_TRUE(answer);
            EXPECT_TRUE(lockIsFree()) << message.name << ", allocation " << n;

            std::vector<std::string> expected(before.begin() + 1, before.end());
            if (!failed) {
                expected.push_back(message.bytes.substr(0, message.bytes.size() - 1));
                EXPECT_EQ(storedLines(), expected);
                break;
            }
            EXPECT_EQ(storedLines(), before) << message.name << ", allocation " << n;

            EXPECT_TRUE(say("<n> next " + std::to_string(n) + "|"));
            expected.push_back("<n> next " + std::to_string(n));
            EXPECT_EQ(storedLines(), expected) << message.name << ", allocation " << n;
        }
        EXPECT_GT(n, 1u) << message.name << ": capture allocated nothing";
    }
}

TEST_F(PluginAllocationFailureTest, ReplyThatCannotAllocateSendsNothing)
{
    say(CAROLS_MESSAGES[0].bytes);
    const std::vector<std::string> before = storedLines();
    askHistory();
    ASSERT_EQ(fakeHost.sent.size(), 1u);
    const std::string whole = fakeHost.sent.front().bytes;

    unsigned long n = 1;
    for (;; ++n) {
        fakeHost.sent.clear();
        // With no block kept from the reply before, this one needs its own.
        releaseKeptReply(processState.keptReply);
        failNthAllocation(n);
        askHistory();
        const bool failed = stopFailingAllocations();
        EXPECT_TRUE(lockIsFree()) << "allocation " << n;
        EXPECT_EQ(storedLines(), before) << "allocation " << n;
        if (!failed) {
            ASSERT_EQ(fakeHost.sent.size(), 1u);
            EXPECT_EQ(fakeHost.sent.front().bytes, whole);
            break;
        }
        EXPECT_TRUE(fakeHost.sent.empty()) << "allocation " << n;

        askHistory();
        ASSERT_EQ(fakeHost.sent.size(), 1u) << "allocation " << n;
        EXPECT_EQ(fakeHost.sent.front().user, TEST_USER);
        EXPECT_EQ(fakeHost.sent.front().bytes, whole) << "allocation " << n;
    }
    RecordProperty("allocationsFailed", std::to_string(n - 1));
    EXPECT_GT(n, 1u) << "the reply allocated nothing";
}

// A reply that finds the block of the one before it kept needs no memory.
TEST_F(PluginAllocationFailureTest, ReplyInTheKeptBlockAllocatesNothing)
{
    say(CAROLS_MESSAGES[0].bytes);
    askHistory();
    ASSERT_EQ(fakeHost.sent.size(), 1u);
    failNthAllocation(1);
    askHistory();
    EXPECT_FALSE(stopFailingAllocations()) << "the reply allocated";
    ASSERT_EQ(fakeHost.sent.size(), 2u);
    EXPECT_EQ(fakeHost.sent.back().bytes, fakeHost.sent.front().bytes);
}

}  // namespace
