// Threads storing lines long enough for a chunk of their own, in a history
// of two lines: every line evicts one, whose chunk the lock's holder frees
// once it has let the lock go. It must take what the buffer released before
// it lets go: else two holders free the same chunk, which the allocator's
// overwritten size turns into a crash at once, or one is lost, which the
// bytes held at the end show.

#include "FailingAllocator.h"
#include "LinkedPlugin.h"

#include "history/HistoryBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int THREADS = 8;
const int LINES_EACH = 2000;
const std::uint32_t LINES_KEPT = 2;
const std::string LONG_LINE = "<t> " + std::string(20000, 'x') + "|";

DWORD WINAPI sayLongLines(void*)
{
    for (int i = 0; i < LINES_EACH; ++i)
        say(LONG_LINE);
    return 0;
}

TEST(LongLinesFromThreadsTest, EveryReleasedChunkIsFreedOnce)
{
    setUpLinkedPlugin();
    setCapacity(HistoryLockGuard{}, LINES_KEPT);
    say(LONG_LINE);
    say(LONG_LINE);
    const std::size_t before = bytesHeld();
    HANDLE threads[THREADS];
    for (HANDLE& thread : threads) {
        thread = CreateThread(nullptr, 0, sayLongLines, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
    }
    WaitForMultipleObjects(THREADS, threads, TRUE, INFINITE);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    EXPECT_EQ(bytesHeld(), before) << "two lines of the same size held";
    clearHistory(HistoryLockGuard{});
    tearDownLinkedPlugin();
}

}  // namespace
