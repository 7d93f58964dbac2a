// The real DLL under concurrent load. Writer threads send numbered chat lines,
// reader threads ask for the history and check each reply as it arrives, and
// an operator changes the capacity through the configuration dialog, when
// there is a display to show it on.
//
//   dll_stress [--seconds=N]    (default 3; HISTORY_STRESS_SECONDS sets it too)
//
// Every reply must be well formed: its header counts its lines, which
// never exceed the capacity in force while it was built; every line is whole
// and byte-exact; stamps never go backwards; each writer's lines keep their
// order with none missing in between; and no reader ever sees the history go
// back in time.

#include "testkit/ExpectedTexts.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FakeHost.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/TestValues.h"

#include "ui/resource.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::size_t STAMP_SIZE = sizeof "[dd-mm-yyyy hh:mm:ss.mmm] " - 1;

const int WRITERS = 4;
const int READERS = 2;
const std::uint32_t FIRST_CAPACITY = 50;
// Each value in turn, 1 included, the lowest there is.
const std::uint32_t CAPACITIES[] = {7, 200, 1, 64, 3, 120, 20};
// The most changes a run can announce; the operator stops there.
const std::size_t MOST_CHANGES = 100000;

double runSeconds = 3;

// The bytes after the line number: their length and content follow from the
// writer and the number, so a reader can check a line byte for byte. Bytes
// above 127 included; none that is stored otherwise (StoredText.h): no
// control, DEL or terminator, and no "[" before a digit.
std::string payload(int writer, long number)
{
    const std::size_t length = static_cast<std::size_t>(number * 37 + writer * 11) % 97;
    std::string bytes(length, ' ');
    for (std::size_t k = 0; k < length; ++k) {
        auto byte = static_cast<unsigned char>(
            0x20 +
            static_cast<std::size_t>(number * 31 + writer * 17 + static_cast<long>(k) * 13) % 0xDF);
        bytes[k] = static_cast<char>(byte == '|' || byte == 0x7F ? '~' : byte);
    }
    return bytes;
}

std::string chatLine(int writer, long number)
{
    return "<w" + std::to_string(writer) + "> " + std::to_string(number) + " " +
           payload(writer, number);
}

// Holds a critical section for the guard's lifetime.
class Locked {
public:
    explicit Locked(CRITICAL_SECTION& section) : section_(section)
    {
        EnterCriticalSection(&section_);
    }
    ~Locked() { LeaveCriticalSection(&section_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION& section_;
};

// Faults are counted; the first few are kept to be shown.
class Faults {
public:
    Faults() { InitializeCriticalSection(&section_); }
    ~Faults() { DeleteCriticalSection(&section_); }
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;

    void add(const std::string& what)
    {
        Locked lock(section_);
        if (++count_ <= 20)
            shown_.push_back(what);
    }
    std::size_t count()
    {
        Locked lock(section_);
        return count_;
    }
    std::vector<std::string> shown()
    {
        Locked lock(section_);
        return shown_;
    }

private:
    CRITICAL_SECTION section_;
    std::size_t count_ = 0;
    std::vector<std::string> shown_;
};

Faults faults;

// The capacities announced so far, each before the dialog applies it. The
// capacity in force is the last one announced or, until the dialog has
// applied it, the one before: the operator announces the next only once the
// dialog that applied the previous one has closed.
std::uint32_t announcedCapacity[MOST_CHANGES + 1] = {FIRST_CAPACITY};
std::atomic<std::size_t> announced{1};

std::uint32_t largestCapacitySince(std::size_t firstAnnounced)
{
    const std::size_t last = announced.load();
    std::uint32_t largest = 0;
    for (std::size_t i = firstAnnounced >= 2 ? firstAnnounced - 2 : 0; i < last; ++i)
        largest = std::max(largest, announcedCapacity[i]);
    return largest;
}

struct Writer {
    std::atomic<long> started{0};  // numbers handed to the hook so far
    std::uint64_t messages = 0;
    std::uint64_t ignored = 0;
};

Writer writers[WRITERS];

struct Reader {
    std::size_t announcedAtCall = 0;
    bool replied = false;
    long newest[WRITERS];  // the newest number seen from each writer, -1 for none
    long evictedBelow[WRITERS] = {};  // each writer's lines known to be gone
    std::string newestStamp;
    std::uint64_t replies = 0;
    std::uint64_t lines = 0;

    Reader() { std::fill(std::begin(newest), std::end(newest), -1L); }
};

Reader readers[READERS + 2];  // the last two read once each at the end

// "[dd-mm-yyyy hh:mm:ss.mmm] " as a text that sorts in time order.
bool stampKey(const std::string& line, std::string& key)
{
    static const char SHAPE[] = "[00-00-0000 00:00:00.000] ";
    if (line.size() < STAMP_SIZE)
        return false;
    for (std::size_t i = 0; i < STAMP_SIZE; ++i) {
        const bool digit = SHAPE[i] == '0';
        if (digit ? (line[i] < '0' || line[i] > '9') : line[i] != SHAPE[i])
            return false;
    }
    key = line.substr(7, 4) + line.substr(4, 2) + line.substr(1, 2) + line.substr(12, 12);
    return true;
}

// "<wT> N payload": the writer and the number, if the line is exactly the one
// that writer sent under that number.
bool parseChatLine(const std::string& text, int& writer, long& number)
{
    if (text.compare(0, 2, "<w") != 0)
        return false;
    const std::size_t close = text.find("> ", 2);
    const std::size_t blank = text.find(' ', close + 2);
    if (close == std::string::npos || blank == std::string::npos)
        return false;
    writer = std::atoi(text.substr(2, close - 2).c_str());
    number = std::atol(text.substr(close + 2, blank - close - 2).c_str());
    return writer >= 0 && writer < WRITERS && number >= 0 && text == chatLine(writer, number);
}

void checkReply(Reader& reader, const std::string& reply)
{
    const std::uint32_t capacityBound = largestCapacitySince(reader.announcedAtCall);
    auto fault = [&](const std::string& what) {
        faults.add(what + " in a reply of " + std::to_string(reply.size()) +
                   " bytes: " + reply.substr(0, 300));
    };

    if (reply.compare(0, BANNER.size(), BANNER) != 0)
        return fault("no banner");
    if (reply.find('|') != reply.size() - 1)
        return fault("a terminator before the end");
    if (reply.compare(BANNER.size(), std::string::npos, EMPTY_TEXT) == 0) {
        if (reader.newestStamp.size() > 0)
            fault("empty history after lines were seen");
        ++reader.replies;
        return;
    }

    const std::string body = reply.substr(BANNER.size(), reply.size() - BANNER.size() - 1);
    std::vector<std::string> lines;
    for (std::size_t at = 0;;) {
        const std::size_t end = body.find('\n', at);
        lines.push_back(body.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    const std::size_t count = lines.size() - 1;
    if (lines.front() != "Here are the last " + std::to_string(count) + " lines of mainchat.")
        return fault("header does not count the " + std::to_string(count) + " lines");
    if (count == 0 || count > capacityBound)
        return fault(std::to_string(count) + " lines with capacity at most " +
                     std::to_string(capacityBound));

    long first[WRITERS];  // each writer's oldest and newest line here, -1 for none
    long previous[WRITERS];
    std::fill(std::begin(first), std::end(first), -1L);
    std::fill(std::begin(previous), std::end(previous), -1L);
    std::string previousStamp;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string stamp;
        int writer = 0;
        long number = 0;
        if (!stampKey(lines[i], stamp))
            return fault("malformed stamp");
        if (!parseChatLine(lines[i].substr(STAMP_SIZE), writer, number))
            return fault("line not as sent: " + lines[i].substr(0, 80));
        if (stamp < previousStamp)
            return fault("stamps going backwards");
        if (number >= writers[writer].started.load())
            return fault("a line not sent yet");
        if (previous[writer] < 0) {
            if (number < reader.evictedBelow[writer])
                return fault("a line evicted earlier is back");
            first[writer] = number;
        } else if (number != previous[writer] + 1) {
            return fault("writer " + std::to_string(writer) + " line " + std::to_string(number) +
                         " after " + std::to_string(previous[writer]));
        }
        previous[writer] = number;
        previousStamp = stamp;
    }
    for (int w = 0; w < WRITERS; ++w) {
        if (previous[w] >= 0 && previous[w] < reader.newest[w])
            return fault("history went back in time");
        // A writer's lines older than its oldest one here, or all of them
        // when none is left, have been evicted for good.
        const long gone = previous[w] >= 0 ? first[w] : reader.newest[w] + 1;
        reader.evictedBelow[w] = std::max(reader.evictedBelow[w], gone);
        reader.newest[w] = std::max(reader.newest[w], previous[w]);
    }
    if (previousStamp < reader.newestStamp)
        return fault("newest stamp went backwards");
    reader.newestStamp = previousStamp;
    ++reader.replies;
    reader.lines += count;
}

// Inside SendTo, on whichever reader's thread asked.
void checkSent(const SentMessage& message)
{
    Reader* reader = static_cast<Reader*>(message.user);
    if (reader < std::begin(readers) || reader >= std::end(readers)) {
        faults.add("reply for a user nobody asked for");
        return;
    }
    if (reader->replied)
        faults.add("two replies to one command");
    reader->replied = true;
    if (!message.nulAfterText)
        faults.add("reply length " + std::to_string(message.length) + " not followed by its NUL");
    else
        checkReply(*reader, message.bytes);
}

CommandHandler historyHandler = nullptr;

void ask(Reader& reader)
{
    reader.announcedAtCall = announced.load();
    reader.replied = false;
    historyHandler(TEST_COMMAND_ID, &reader, 0, 0, 0);
    if (!reader.replied)
        faults.add("a history command without a reply");
}

void write(const PluginLibrary& plugin, int index, Clock::time_point end)
{
    Writer& writer = writers[index];
    for (std::uint64_t i = 0; Clock::now() < end; ++i) {
        ++writer.messages;
        // Every eighth message is none that the history keeps.
        if (i % 8 == 7) {
            static const char* const IGNORED[] = {"$Junk x|", "* waves|", "<", ""};
            const char* message = IGNORED[(i / 8) % 4];
            plugin.onPublicMessage(nullptr, message,
                                   static_cast<std::int32_t>(std::strlen(message)));
            ++writer.ignored;
            continue;
        }
        const std::string message = chatLine(index, writer.started.load()) + "|";
        ++writer.started;
        if (!plugin.onPublicMessage(nullptr, message.data(),
                                    static_cast<std::int32_t>(message.size())))
            faults.add("the hook answered false");
    }
}

// The operator opens the configuration dialog over and over, checks that it
// shows the capacity in force, and applies the next one. Each capacity is
// announced before it is applied, so that readers judge replies by it.
std::size_t operateConfigDialog(const PluginLibrary& plugin, Clock::time_point end)
{
    std::size_t changes = 0;
    std::uint32_t inForce = FIRST_CAPACITY;
    for (std::size_t i = 0; Clock::now() < end && announced.load() < MOST_CHANGES; ++i) {
        ConfigSession session(plugin.getConfig);
        const HWND dialog = session.waitForWindow(CONFIG_CAPTION);
        if (dialog == nullptr) {
            faults.add("the configuration dialog did not show");
            return changes;
        }
        const HWND edit = GetDlgItem(dialog, IDC_TEXT);
        const std::string shown = windowText(edit);
        if (shown != std::to_string(inForce))
            faults.add("the dialog showed " + shown + " with " + std::to_string(inForce) +
                       " in force");

        const std::uint32_t capacity = CAPACITIES[i % std::size(CAPACITIES)];
        announcedCapacity[announced.load()] = capacity;
        ++announced;
        typeInto(dialog, IDC_TEXT, std::to_string(capacity));
        if (!waitForText(edit, std::to_string(capacity))) {
            faults.add("the dialog did not take " + std::to_string(capacity));
            return changes;
        }
        clickButton(dialog, IDOK);
        if (!session.finished() || session.result() != 0) {
            faults.add("the configuration dialog did not close with 0");
            return changes;
        }
        inForce = capacity;
        ++changes;
    }
    return changes;
}

DWORD WINAPI runWork(void* work)
{
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(work));
    (*owned)();
    return 0;
}

void launch(std::vector<HANDLE>& threads, std::function<void()> work)
{
    auto* owned = new std::function<void()>(std::move(work));
    const HANDLE thread = CreateThread(nullptr, 0, runWork, owned, 0, nullptr);
    if (thread == nullptr) {
        std::printf("[ stress   ] cannot start a thread\n");
        std::_Exit(3);
    }
    threads.push_back(thread);
}

// Writers and readers until the end, and the operator's dialog when there is
// one; `changes` receives how many capacities the operator applied.
std::vector<HANDLE> launchLoad(const PluginLibrary& plugin, Clock::time_point end, bool dialog,
                               std::size_t& changes)
{
    std::vector<HANDLE> threads;
    for (int w = 0; w < WRITERS; ++w)
        launch(threads, [&plugin, w, end] { write(plugin, w, end); });
    for (int r = 0; r < READERS; ++r)
        launch(threads, [r, end] {
            while (Clock::now() < end)
                ask(readers[r]);
        });
    if (dialog)
        launch(threads, [&plugin, end, &changes] { changes = operateConfigDialog(plugin, end); });
    return threads;
}

// A thread still running a minute after the end is deadlocked: the run ends.
void waitForLoad(const std::vector<HANDLE>& threads, Clock::time_point end)
{
    const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(
        end + std::chrono::seconds(60) - Clock::now());
    if (WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE,
                               static_cast<DWORD>(patience.count())) != WAIT_OBJECT_0) {
        const auto running = std::count_if(threads.begin(), threads.end(), [](HANDLE thread) {
            return WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
        });
        std::printf("[ stress   ] %d threads still running 60 s after the end: deadlock\n",
                    static_cast<int>(running));
        std::_Exit(3);
    }
    for (HANDLE thread : threads)
        CloseHandle(thread);
}

// Once everyone stopped, a writer with lines left has its last one newest.
void expectEachWritersLastLineNewest()
{
    Reader& afterLoad = readers[READERS];
    ask(afterLoad);
    EXPECT_EQ(afterLoad.replies, 1u);
    for (int w = 0; w < WRITERS; ++w) {
        if (afterLoad.newest[w] >= 0) {
            EXPECT_EQ(afterLoad.newest[w], writers[w].started.load() - 1) << "writer " << w;
        }
    }
}

// As many more lines as the capacity then replace all the others. (The count
// alone says little before: a capacity raised at the end keeps only what was
// left under the lower one.)
void expectTheCapacityFilledByOneWriter(const PluginLibrary& plugin, std::uint32_t capacity)
{
    for (std::uint32_t i = 0; i < capacity; ++i) {
        const std::string message = chatLine(0, writers[0].started++) + "|";
        plugin.onPublicMessage(nullptr, message.data(), static_cast<std::int32_t>(message.size()));
    }
    Reader& filled = readers[READERS + 1];
    ask(filled);
    EXPECT_EQ(filled.lines, capacity);
    EXPECT_EQ(filled.newest[0], writers[0].started.load() - 1);
    for (int w = 1; w < WRITERS; ++w)
        EXPECT_EQ(filled.newest[w], -1) << "writer " << w;
}

// What the load did, printed; answers whether replies and lines came at all.
void reportLoad(double seconds, bool dialog, std::size_t changes)
{
    std::uint64_t messages = 0, ignored = 0, stored = 0;
    for (const Writer& writer : writers) {
        messages += writer.messages;
        ignored += writer.ignored;
        stored += static_cast<std::uint64_t>(writer.started.load());
    }
    std::uint64_t replies = 0, lines = 0;
    for (int r = 0; r < READERS; ++r) {
        replies += readers[r].replies;
        lines += readers[r].lines;
    }
    std::printf("[ stress   ] %.1f s, %d writer and %d reader threads%s\n", seconds, WRITERS,
                READERS, dialog ? " and the configuration dialog" : "");
    std::printf("[ stress   ] %llu messages (%llu chat lines, %llu ignored), %.0f a second\n",
                static_cast<unsigned long long>(messages), static_cast<unsigned long long>(stored),
                static_cast<unsigned long long>(ignored), messages / seconds);
    std::printf("[ stress   ] %llu replies checked, %llu lines in them, %zu capacity changes\n",
                static_cast<unsigned long long>(replies), static_cast<unsigned long long>(lines),
                changes);
    EXPECT_GT(replies, 0u);
    EXPECT_GT(stored, 0u);
    if (dialog) {
        EXPECT_GT(changes, 0u);
    }
}

TEST(DllStressTest, EveryReplyUnderConcurrentLoadIsWholeOrderedAndWithinCapacity)
{
    TemporaryFolder folder;
    const std::string dll = folder.file("history.dll");
    ASSERT_TRUE(copyBuiltDll(dll));
    writeFile(folder.file("history.ini"), std::to_string(FIRST_CAPACITY));
    PluginLibrary plugin;
    ASSERT_TRUE(loadPluginLibrary(dll, plugin));
    fakeHost.keepSent = false;
    fakeHost.duringSendTo = checkSent;
    ASSERT_NE(plugin.initPlugin(fakeHostResolver), nullptr);
    ASSERT_EQ(fakeHost.commands.size(), 1u);
    historyHandler = fakeHost.commands.front().handler;
    const bool dialog = haveDisplay() && plugin.getConfig != nullptr;
    if (!dialog)
        std::printf("[ stress   ] no display: the capacity stays %u throughout\n",
                    unsigned{FIRST_CAPACITY});

    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::milliseconds(static_cast<long long>(runSeconds * 1000));
    std::size_t changes = 0;
    waitForLoad(launchLoad(plugin, end, dialog, changes), end);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    expectEachWritersLastLineNewest();
    const std::uint32_t finalCapacity = announcedCapacity[announced.load() - 1];
    expectTheCapacityFilledByOneWriter(plugin, finalCapacity);
    reportLoad(seconds, dialog, changes);
    for (const std::string& fault : faults.shown())
        ADD_FAILURE() << fault;
    EXPECT_EQ(faults.count(), 0u);

    unloadPluginLibrary(plugin);
    EXPECT_EQ(readFile(folder.file("history.ini")), std::to_string(finalCapacity));
}

// A crash on any thread ends the run at once with its code, rather than
// waiting on a debugger.
LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception)
{
    std::printf("[ stress   ] crashed: exception 0x%08lx at %p\n",
                exception->ExceptionRecord->ExceptionCode,
                exception->ExceptionRecord->ExceptionAddress);
    std::fflush(stdout);
    std::_Exit(4);
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    SetUnhandledExceptionFilter(reportCrash);
    ::testing::InitGoogleTest(&argc, argv);
    char fromEnvironment[32] = {};
    if (GetEnvironmentVariableA("HISTORY_STRESS_SECONDS", fromEnvironment, sizeof fromEnvironment))
        runSeconds = std::atof(fromEnvironment);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--seconds=", 0) == 0)
            runSeconds = std::atof(argv[i] + 10);
    return RUN_ALL_TESTS();
}
