// The real history.dll, loaded the way the hub loads it: chat throughput
// from one thread and from eight, the history command over a full buffer of
// 10,000 lines and of the default 100, and how long chat on another thread
// waits while a long reply is built; then, over buffers of 100 to 1,000,000
// lines, the reply, that wait, the longest chat call in as long a window with
// no reply running, and the memory the lines take once a reply has been sent;
// then chat while four threads reply at once, beside as long a window with no
// reply running; last, how long a short chat line waits while 64 MiB lines
// are stored on another thread. Each figure of ours stands beside a
// baseline of the same platform calls measured in the same run, because the
// platform's heap and critical sections set their own pace when threads
// contend (under Wine much more than under Windows). Figures are medians of
// repeated runs timed with QueryPerformanceCounter.
//
// Usage: dll_benchmark [--other=DLL] [group...]
//   the groups named (see FIGURE_GROUPS), or every one; with --other, every
//   group but hugeLine is measured on another build of the DLL too, right
//   after this one, each beside a floor of its own in the same run.

#include "host/HostRegistry.h"
#include "host/PluginLibrary.h"

#include "history/HistoryBuffer.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The line the buffer benchmark uses, as the hub passes it: with its "|".
const char CHAT_MESSAGE[] = "<alice> did anyone catch the notes for the new build?|";
const std::int32_t MESSAGE_LENGTH = sizeof CHAT_MESSAGE - 1;
// An 80-byte line, for the figures over buffer sizes.
const char LONG_MESSAGE[] =
    "<alice> did anyone catch the notes for the new build? they're up on the wiki now|";
const std::int32_t LONG_MESSAGE_LENGTH = sizeof LONG_MESSAGE - 1;
static_assert(LONG_MESSAGE_LENGTH == 81);
const std::size_t STAMP_LENGTH = 26;
// A stored line's text size and "|" count.
const std::size_t RECORD_HEADER = 2;
const std::size_t PAGE_BYTES = 4096;
const std::uint32_t STORED_LINES = 10000;
const std::uint32_t DEFAULT_LINES = 100;

const int REPETITIONS = 7;
const int MESSAGES_PER_THREAD = 40000;
const int REPLY_REPETITIONS = 21;
// A short reply takes microseconds, so each of its repetitions times many.
const int SHORT_REPLIES_PER_REPETITION = 1000;
// More calls than the chat thread makes while one reply is built, of a
// million lines too, or while a run of huge lines is stored.
const std::size_t MOST_CHAT_CALLS = 1 << 20;
const std::uint32_t SWEPT_LINES[] = {100, 1000, 10000, 100000, 1000000};
// A short chat line beside 64 MiB ones, in a buffer of the default capacity.
const char SHORT_MESSAGE[] = "<carol> a short line beside a huge one!|";
const std::int32_t SHORT_MESSAGE_LENGTH = sizeof SHORT_MESSAGE - 1;
static_assert(SHORT_MESSAGE_LENGTH == 40);
const std::size_t HUGE_LINE_BYTES = std::size_t{64} << 20;
// Runs of huge lines stored one after another, and how many each stores.
// Short lines evict each soon after it is stored, so that few are held at
// once, as the address space requires.
const int HUGE_LINE_RUNS = 9;
const int HUGE_LINES_PER_RUN = 3;

// Read after each copy, so that no copy can be left out as unused.
volatile char sink;

double now()
{
    static const double ticksPerSecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    return static_cast<double>(ticks.QuadPart) / ticksPerSecond;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What every thread of a timed run shares.
struct Start {
    const std::function<void()>& call;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
};

DWORD WINAPI callShare(void* context)
{
    Start& start = *static_cast<Start*>(context);
    ++start.ready;
    while (!start.go)
        SwitchToThread();
    for (int i = 0; i < MESSAGES_PER_THREAD; ++i)
        start.call();
    return 0;
}

// Seconds from releasing the threads, all started and waiting, until the
// last one is done with its share of calls.
double timeThreads(int threads, const std::function<void()>& call)
{
    Start start{call};
    std::vector<HANDLE> workers;
    for (int t = 0; t < threads; ++t) {
        const HANDLE worker = CreateThread(nullptr, 0, callShare, &start, 0, nullptr);
        if (worker == nullptr) {
            std::fprintf(stderr, "dll_benchmark: cannot start a thread\n");
            std::exit(1);
        }
        workers.push_back(worker);
    }
    while (start.ready < threads)
        SwitchToThread();
    const double begin = now();
    start.go = true;
    WaitForMultipleObjects(static_cast<DWORD>(workers.size()), workers.data(), TRUE, INFINITE);
    const double seconds = now() - begin;
    for (HANDLE worker : workers)
        CloseHandle(worker);
    return seconds;
}

// Lines per second, the median of the repetitions.
double throughput(int threads, const std::function<void()>& call)
{
    std::vector<double> rates;
    for (int r = 0; r < REPETITIONS; ++r)
        rates.push_back(threads * static_cast<double>(MESSAGES_PER_THREAD) /
                        timeThreads(threads, call));
    return median(rates);
}

// Seconds per call, the median of the repetitions.
double medianSeconds(int repetitions, const std::function<void()>& call, int callsEach = 1)
{
    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r) {
        const double start = now();
        for (int c = 0; c < callsEach; ++c)
            call();
        times.push_back((now() - start) / callsEach);
    }
    return median(times);
}

// What one captured line asks of the platform, without the plugin's own
// work: under one shared critical section the clock read, a block of the
// entry's real size allocated and filled, and the oldest block freed.
// And what a reply asks of it at the least: a new block whose pages are
// touched before locking, then under the same critical section the reply's
// bytes copied whole from one block that holds them.
class BaselineStore {
public:
    explicit BaselineStore(std::size_t lines) : slots_(lines, nullptr)
    {
        InitializeCriticalSection(&lock_);
    }
    ~BaselineStore()
    {
        for (char* entry : slots_)
            delete[] entry;
        DeleteCriticalSection(&lock_);
    }
    BaselineStore(const BaselineStore&) = delete;
    BaselineStore& operator=(const BaselineStore&) = delete;

    // length counts the message's "|", which is not stored.
    void capture(const char* message, std::size_t length)
    {
        const std::size_t header = RECORD_HEADER + STAMP_LENGTH;
        EnterCriticalSection(&lock_);
        SYSTEMTIME time;
        GetLocalTime(&time);
        char* const entry = new char[header + length - 1];
        std::memcpy(entry + header, message, length - 1);
        char*& oldest = slots_[next_];
        delete[] oldest;
        oldest = entry;
        next_ = (next_ + 1) % slots_.size();
        LeaveCriticalSection(&lock_);
    }

    void reply(const std::string& bytes)
    {
        const std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
        volatile char* const pages = block.get();
        for (std::size_t at = 0; at < bytes.size(); at += PAGE_BYTES)
            pages[at] = 0;
        EnterCriticalSection(&lock_);
        std::memcpy(block.get(), bytes.c_str(), bytes.size() + 1);
        LeaveCriticalSection(&lock_);
        sink = block[bytes.size() / 2];
    }

private:
    CRITICAL_SECTION lock_;
    std::vector<char*> slots_;
    std::size_t next_ = 0;
};

// The host side: the replies to measure, and one kept when asked for.
HostRegistry host;
const PluginCommand* historyCommand = nullptr;
std::string lastReply;
bool keepReply = false;

std::string programFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

// A copy of the DLL in a folder of its own, with the capacity in its
// settings file; everything in the folder goes when the copy does.
class PluginCopy {
public:
    PluginCopy(std::uint32_t capacity, const char* dll)
        : capacity_(std::to_string(capacity)), dll_(dll)
    {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "history-bench-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder_.c_str(), nullptr);
    }
    ~PluginCopy()
    {
        unloadPluginLibrary(plugin);
        for (const char* name : {"history.dll", "history.ini"})
            DeleteFileA(file(name).c_str());
        RemoveDirectoryA(folder_.c_str());
    }
    PluginCopy(const PluginCopy&) = delete;
    PluginCopy& operator=(const PluginCopy&) = delete;

    bool load()
    {
        if (!CopyFileA((programFolder() + "\\" + dll_).c_str(), file("history.dll").c_str(), FALSE))
            return false;
        const HANDLE settings = CreateFileA(file("history.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (settings == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const BOOL wrote = WriteFile(settings, capacity_.data(),
                                     static_cast<DWORD>(capacity_.size()), &written, nullptr);
        CloseHandle(settings);
        return wrote && loadPluginLibrary(file("history.dll"), plugin);
    }

    PluginLibrary plugin;

private:
    std::string file(const char* name) const { return folder_ + "\\" + name; }

    std::string capacity_;
    std::string dll_;
    std::string folder_;
};

void print(const char* name, double value, const char* unit, int decimals = 1)
{
    std::printf("%-42s %14.*f %s\n", name, decimals, value, unit);
}

void askHistory()
{
    callHandler(*historyCommand, nullptr);
}

// Loads the copy and starts it for a fresh host; answers whether it started.
bool startCopy(PluginCopy& copy)
{
    if (!copy.load()) {
        std::fprintf(stderr, "could not load a copy of history.dll beside this program\n");
        return false;
    }
    host = HostRegistry{};
    host.sendTo = [](void*, std::string_view text) {
        if (keepReply)
            lastReply.assign(text);
    };
    historyCommand = nullptr;
    if (initPluginFor(host, copy.plugin) != nullptr)
        historyCommand = findCommand(host, "history");
    if (historyCommand == nullptr) {
        std::fprintf(stderr, "InitPlugin refused: is another copy of the DLL loaded?\n");
        return false;
    }
    return true;
}

// One 80-byte chat line into the copy, as the hub passes it.
std::function<void()> sayLongLine(const PluginCopy& copy)
{
    const OnPublicMessageFunction onPublicMessage = copy.plugin.onPublicMessage;
    return [onPublicMessage] { onPublicMessage(nullptr, LONG_MESSAGE, LONG_MESSAGE_LENGTH); };
}

// One reply, after checking that it holds the lines expected: the settings
// file must have been read.
bool replyOf(std::uint32_t lines, std::string& reply)
{
    keepReply = true;
    askHistory();
    keepReply = false;
    reply = std::move(lastReply);
    lastReply = {};
    const std::string header = "Here are the last " + std::to_string(lines) + " lines";
    if (reply.find(header) != std::string::npos)
        return true;
    std::fprintf(stderr, "the reply does not hold %u lines: was history.ini read?\n",
                 static_cast<unsigned>(lines));
    return false;
}

// The floor under the same platform: the reply's bytes copied into a block
// allocated for them, as a reply must be.
void allocateAndCopy(const std::string& reply)
{
    char* block = new char[reply.size() + 1];
    std::memcpy(block, reply.data(), reply.size() + 1);
    sink = block[reply.size() / 2];
    delete[] block;
}

struct ChatCall {
    double start;
    double end;
};

struct ChatWait {
    double longest;  // seconds
    double fraction;  // of the reply's time
};

// What the chat thread shares with the reply it overlaps.
struct ChatRun {
    const std::function<void()>& say;
    std::vector<ChatCall>& calls;
    std::atomic<bool> chatting{false};
    std::atomic<bool> stop{false};
};

DWORD WINAPI chatUntilStopped(void* context)
{
    ChatRun& run = *static_cast<ChatRun*>(context);
    while (!run.stop && run.calls.size() < MOST_CHAT_CALLS) {
        const double start = now();
        run.say();
        run.calls.push_back({start, now()});
        run.chatting = true;
    }
    return 0;
}

struct ChatRound {
    double longest;  // the longest overlapping call, seconds
    double seconds;  // the work's own time
};

// One round: the longest onPublicMessage call on another thread that overlaps
// `work`. Every call the chat thread makes is kept, so that the overlap is
// judged after the work from both ends of each call.
ChatRound chatDuring(const std::function<void()>& say, const std::function<void()>& work,
                     std::vector<ChatCall>& calls)
{
    calls.clear();
    ChatRun run{say, calls};
    const HANDLE chat = CreateThread(nullptr, 0, chatUntilStopped, &run, 0, nullptr);
    if (chat == nullptr) {
        std::fprintf(stderr, "dll_benchmark: cannot start a thread\n");
        std::exit(1);
    }
    while (!run.chatting)
        SwitchToThread();
    const double start = now();
    work();
    const double end = now();
    run.stop = true;
    WaitForSingleObject(chat, INFINITE);
    CloseHandle(chat);

    double longest = 0;
    for (const ChatCall& call : calls)
        if (call.start < end && call.end > start)
            longest = std::max(longest, call.end - call.start);
    return {longest, end - start};
}

// The longest chat call overlapping a reply, in seconds and as a fraction of
// that reply's time: the medians of the repetitions.
ChatWait chatWaitDuringReply(const std::function<void()>& say, const std::function<void()>& reply,
                             int repetitions = REPLY_REPETITIONS)
{
    std::vector<double> longests;
    std::vector<double> fractions;
    std::vector<ChatCall> calls;
    calls.reserve(MOST_CHAT_CALLS);
    for (int r = 0; r < repetitions; ++r) {
        const ChatRound round = chatDuring(say, reply, calls);
        longests.push_back(round.longest);
        fractions.push_back(round.longest / round.seconds);
    }
    return {median(longests), median(fractions)};
}

// Busy for as long as the given reply took, calling nothing.
void spinFor(double seconds)
{
    const double end = now() + seconds;
    while (now() < end) {}
}

const int CONCURRENT_REPLIERS = 4;
const int REPLIES_EACH = 5;

DWORD WINAPI replyInTurn(void*)
{
    for (int r = 0; r < REPLIES_EACH; ++r)
        askHistory();
    return 0;
}

// Four threads asking for the history five times each, all at once.
void concurrentReplies()
{
    HANDLE threads[CONCURRENT_REPLIERS];
    for (HANDLE& thread : threads) {
        thread = CreateThread(nullptr, 0, replyInTurn, nullptr, 0, nullptr);
        if (thread == nullptr) {
            std::fprintf(stderr, "dll_benchmark: cannot start a thread\n");
            std::exit(1);
        }
    }
    WaitForMultipleObjects(CONCURRENT_REPLIERS, threads, TRUE, INFINITE);
    for (HANDLE thread : threads)
        CloseHandle(thread);
}

// A build of the DLL to measure and the names its figures are printed under:
// its own, and its floors', measured beside it.
struct Build {
    const char* dll;
    const char* name;  // "ours" or "other"
    const char* floor;  // "baseline" or "otherBaseline"
};

std::string figureName(const char* group, const char* build, const char* what = nullptr)
{
    std::string name = std::string(group) + "." + build;
    if (what != nullptr)
        name += std::string(".") + what;
    return name;
}

void print(const std::string& name, double value, const char* unit, int decimals = 1)
{
    print(name.c_str(), value, unit, decimals);
}

// Copies the reply's bytes into a block written before, so that its pages are
// in: the least any reply could cost.
double warmCopySeconds(const std::string& reply, int repetitions, int callsEach = 1)
{
    std::vector<char> block(reply.size() + 1, '\0');
    return medianSeconds(
        repetitions,
        [&reply, &block] {
            std::memcpy(block.data(), reply.data(), reply.size() + 1);
            sink = block[reply.size() / 2];
        },
        callsEach);
}

// A buffer of 10,000 lines: chat throughput, the long reply, and chat while
// it is built.
bool measureLongHistory(const Build& build)
{
    PluginCopy copy(STORED_LINES, build.dll);
    if (!startCopy(copy))
        return false;
    const OnPublicMessageFunction onPublicMessage = copy.plugin.onPublicMessage;
    const auto say = [onPublicMessage] { onPublicMessage(nullptr, CHAT_MESSAGE, MESSAGE_LENGTH); };
    for (std::uint32_t i = 0; i < STORED_LINES; ++i)
        say();

    BaselineStore baseline(STORED_LINES);
    const auto baselineSay = [&baseline] {
        baseline.capture(CHAT_MESSAGE, static_cast<std::size_t>(MESSAGE_LENGTH));
    };
    for (std::uint32_t i = 0; i < STORED_LINES; ++i)
        baselineSay();

    print(figureName("chat", build.name, "threads1"), throughput(1, say), "lines/s");
    print(figureName("chat", build.floor, "threads1"), throughput(1, baselineSay), "lines/s");
    print(figureName("chat", build.name, "threads8"), throughput(8, say), "lines/s");
    print(figureName("chat", build.floor, "threads8"), throughput(8, baselineSay), "lines/s");

    std::string reply;
    if (!replyOf(STORED_LINES, reply))
        return false;
    print(figureName("reply", build.name, "bytes"), static_cast<double>(reply.size()), "bytes");
    print(figureName("reply", build.name), medianSeconds(REPLY_REPETITIONS, askHistory) * 1e6,
          "us");
    print(figureName("reply", build.floor, "allocAndCopy"),
          medianSeconds(REPLY_REPETITIONS, [&reply] { allocateAndCopy(reply); }) * 1e6, "us");
    print(figureName("reply", build.floor, "memcpy"),
          warmCopySeconds(reply, REPLY_REPETITIONS) * 1e6, "us");
    const ChatWait wait = chatWaitDuringReply(say, askHistory);
    print(figureName("chat", build.name, "longestWaitDuringReply"), wait.longest * 1e6, "us");
    print(figureName("chat", build.name, "waitDuringReply"), wait.fraction, "fraction", 3);
    const ChatWait floor =
        chatWaitDuringReply(baselineSay, [&baseline, &reply] { baseline.reply(reply); });
    print(figureName("chat", build.floor, "longestWaitDuringReply"), floor.longest * 1e6, "us");
    print(figureName("chat", build.floor, "waitDuringReply"), floor.fraction, "fraction", 3);
    return true;
}

// The default buffer of 100 lines: the reply most users get.
bool measureDefaultHistory(const Build& build)
{
    PluginCopy copy(DEFAULT_LINES, build.dll);
    if (!startCopy(copy))
        return false;
    for (std::uint32_t i = 0; i < DEFAULT_LINES; ++i)
        copy.plugin.onPublicMessage(nullptr, CHAT_MESSAGE, MESSAGE_LENGTH);
    std::string reply;
    if (!replyOf(DEFAULT_LINES, reply))
        return false;
    print(figureName("reply100", build.name, "bytes"), static_cast<double>(reply.size()), "bytes");
    print(figureName("reply100", build.name),
          medianSeconds(REPLY_REPETITIONS, askHistory, SHORT_REPLIES_PER_REPETITION) * 1e6, "us",
          3);
    print(
        figureName("reply100", build.floor, "allocAndCopy"),
        medianSeconds(
            REPLY_REPETITIONS, [&reply] { allocateAndCopy(reply); }, SHORT_REPLIES_PER_REPETITION) *
            1e6,
        "us", 3);
    print(figureName("reply100", build.floor, "memcpy"),
          warmCopySeconds(reply, REPLY_REPETITIONS, SHORT_REPLIES_PER_REPETITION) * 1e6, "us", 3);
    return true;
}

// The process's committed private memory, where Wine keeps the heap: the
// whole user address space walked region by region.
double committedPrivateBytes()
{
    double bytes = 0;
    MEMORY_BASIC_INFORMATION region;
    for (std::uintptr_t at = 0; VirtualQuery(reinterpret_cast<const void*>(at), &region,
                                             sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            bytes += static_cast<double>(region.RegionSize);
        const std::uintptr_t next =
            reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    return bytes;
}

// What the process commits while `say` is called `lines` times.
double committedBy(std::uint32_t lines, const std::function<void()>& say)
{
    const double before = committedPrivateBytes();
    for (std::uint32_t i = 0; i < lines; ++i)
        say();
    return committedPrivateBytes() - before;
}

// One buffer size's figures, on one DLL. Times in microseconds, memory in
// bytes.
struct BufferFigures {
    double reply;
    double freshFloor;  // a new block of the reply's size, one copy, freed
    double warmFloor;  // one copy into a block written before
    double wait;
    double waitFloor;
    double idle;  // the longest chat call in as long a window, no reply running
    double stored;  // the first `lines` lines stored
    double memory;  // the same once a reply has been sent
    double evictionGrowth;  // as many again, every one evicting
    double baselineMemory;
};

// Large buffers take long to fill and reply to: fewer repetitions of them,
// and more calls in each repetition of a short reply.
int repetitionsFor(std::uint32_t lines)
{
    return lines <= 10000 ? REPLY_REPETITIONS : lines <= 100000 ? 9 : 5;
}

int callsEachFor(std::uint32_t lines)
{
    return static_cast<int>(std::max<std::uint32_t>(1, 100000 / lines));
}

bool measureBuffer(const char* dll, std::uint32_t lines, BufferFigures& figures)
{
    PluginCopy copy(lines, dll);
    if (!startCopy(copy))
        return false;
    const std::function<void()> say = sayLongLine(copy);
    const double empty = committedPrivateBytes();
    for (std::uint32_t i = 0; i < lines; ++i)
        say();
    figures.stored = committedPrivateBytes() - empty;
    // The host keeps nothing of this reply: whatever stays committed is the
    // DLL's, such as a block it keeps for the next reply.
    askHistory();
    figures.memory = committedPrivateBytes() - empty;
    figures.evictionGrowth = committedBy(lines, say);
    BaselineStore baseline(lines);
    const auto baselineSay = [&baseline] {
        baseline.capture(LONG_MESSAGE, static_cast<std::size_t>(LONG_MESSAGE_LENGTH));
    };
    figures.baselineMemory = committedBy(lines, baselineSay);

    std::string reply;
    if (!replyOf(lines, reply))
        return false;
    const int repetitions = repetitionsFor(lines);
    const int callsEach = callsEachFor(lines);
    figures.reply = medianSeconds(repetitions, askHistory, callsEach) * 1e6;
    figures.freshFloor = medianSeconds(
                             repetitions, [&reply] { allocateAndCopy(reply); }, callsEach) *
                         1e6;
    figures.warmFloor = warmCopySeconds(reply, repetitions, callsEach) * 1e6;
    figures.wait = chatWaitDuringReply(say, askHistory, repetitions).longest * 1e6;
    const double replySeconds = figures.reply / 1e6;
    figures.idle = chatWaitDuringReply(
                       say, [replySeconds] { spinFor(replySeconds); }, repetitions)
                       .longest *
                   1e6;
    figures.waitFloor =
        chatWaitDuringReply(
            baselineSay, [&baseline, &reply] { baseline.reply(reply); }, repetitions)
            .longest *
        1e6;
    return true;
}

void printRowHeader()
{
    std::printf("%-14s %9s %10s %10s %10s %10s %11s %10s %12s %12s %12s %12s %12s\n", "row",
                "lines", "replyUs", "freshUs", "warmUs", "waitUs", "waitFloorUs", "idleUs",
                "storedB", "memoryB", "growthB", "baselineB", "textB");
}

void printRow(const char* name, std::uint32_t lines, const BufferFigures& figures)
{
    // The floor of the memory: the stored stamps and lines alone.
    const double text = static_cast<double>(lines) * (STAMP_LENGTH + LONG_MESSAGE_LENGTH - 1);
    std::printf("%-14s %9u %10.2f %10.2f %10.2f %10.2f %11.2f %10.2f %12.0f %12.0f "
                "%12.0f %12.0f %12.0f\n",
                name, static_cast<unsigned>(lines), figures.reply, figures.freshFloor,
                figures.warmFloor, figures.wait, figures.waitFloor, figures.idle, figures.stored,
                figures.memory, figures.evictionGrowth, figures.baselineMemory, text);
}

// Buffers of 100 to 1,000,000 lines of 80 bytes, on the DLL as built and, when
// given, on another build of it, buffer size by buffer size.
bool measureBufferSizes(const char* other)
{
    for (const std::uint32_t lines : SWEPT_LINES) {
        BufferFigures figures{};
        if (!measureBuffer("history.dll", lines, figures))
            return false;
        printRow("sweep", lines, figures);
        if (other == nullptr)
            continue;
        if (!measureBuffer(other, lines, figures))
            return false;
        printRow("sweep.other", lines, figures);
    }
    return true;
}

const std::uint32_t CONCURRENT_LINES = 100000;
const int OVERLAP_ROUNDS = 7;

// One build's rounds of chat beside four threads replying at once.
struct OverlapRounds {
    std::vector<double> during;
    std::vector<double> idle;
    std::vector<double> windows;
};

// One round on a fresh copy of the build: the longest chat call while four
// threads reply at once over 100,000 lines, then the longest in a window as
// long with no reply running, the noise of the machine and of chat itself
// that no reply can be asked to beat.
bool overlapRound(const Build& build, std::vector<ChatCall>& calls, OverlapRounds& rounds)
{
    PluginCopy copy(CONCURRENT_LINES, build.dll);
    if (!startCopy(copy))
        return false;
    const std::function<void()> say = sayLongLine(copy);
    for (std::uint32_t i = 0; i < CONCURRENT_LINES; ++i)
        say();
    const ChatRound replies = chatDuring(say, concurrentReplies, calls);
    const double window = replies.seconds;
    rounds.during.push_back(replies.longest);
    rounds.windows.push_back(window);
    rounds.idle.push_back(chatDuring(
                              say, [window] { spinFor(window); }, calls)
                              .longest);
    return true;
}

void printOverlap(const Build& build, const OverlapRounds& rounds)
{
    const double longest = median(rounds.during);
    const double quiet = median(rounds.idle);
    print(figureName("overlap", build.name, "window4x5Replies"), median(rounds.windows) * 1e3, "ms",
          2);
    print(figureName("overlap", build.name, "longestDuring4x5Replies"), longest * 1e6, "us");
    print(figureName("overlap", build.name, "longestIdle"), quiet * 1e6, "us");
    print(figureName("overlap", build.name, "overIdle"), longest / quiet, "ratio", 2);
    // A stall of the machine lands in some rounds and not others: the spread
    // tells a build's figure from a busy moment's.
    const auto [fewest, most] = std::minmax_element(rounds.during.begin(), rounds.during.end());
    print(figureName("overlap", build.name, "longestDuring4x5Replies.lowest"), *fewest * 1e6, "us");
    print(figureName("overlap", build.name, "longestDuring4x5Replies.highest"), *most * 1e6, "us");
}

DWORD WINAPI callOnce(void* context)
{
    (*static_cast<const std::function<void()>*>(context))();
    return 0;
}

// Calls `call` on a thread of its own and waits for it.
void callOnAnotherThread(const std::function<void()>& call)
{
    const HANDLE thread =
        CreateThread(nullptr, 0, callOnce, const_cast<std::function<void()>*>(&call), 0, nullptr);
    if (thread == nullptr) {
        std::fprintf(stderr, "dll_benchmark: cannot start a thread\n");
        std::exit(1);
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// The longest of as many short-line calls that evict a huge line as a run
// stores huge lines, in seconds: the same statistic as the longest short call
// of a run. For each, a huge line stored by another thread, as in the run
// (freeing a block another processor filled costs more: docs/benchmarks.md), then
// as many short lines as the buffer holds, the last of which evicts it.
double longestEvictingCall(const std::function<void()>& sayShort,
                           const std::function<void()>& sayHuge)
{
    double longest = 0;
    for (int i = 0; i < HUGE_LINES_PER_RUN; ++i) {
        callOnAnotherThread(sayHuge);
        for (std::uint32_t j = 1; j < DEFAULT_LINES; ++j)
            sayShort();
        const double start = now();
        sayShort();
        longest = std::max(longest, now() - start);
    }
    return longest;
}

// How long a short line waits while 64 MiB lines are stored one after
// another on another thread, beside one such store and beside what the calls
// that evict a huge line pay to free it, with no store beside them.
bool measureHugeLines()
{
    PluginCopy copy(DEFAULT_LINES, "history.dll");
    if (!startCopy(copy))
        return false;
    const OnPublicMessageFunction onPublicMessage = copy.plugin.onPublicMessage;
    const std::string huge = "<bob> " + std::string(HUGE_LINE_BYTES - 6, 'x') + "|";
    const auto sayShort = [onPublicMessage] {
        onPublicMessage(nullptr, SHORT_MESSAGE, SHORT_MESSAGE_LENGTH);
    };
    const auto sayHuge = [onPublicMessage, &huge] {
        onPublicMessage(nullptr, huge.data(), static_cast<std::int32_t>(huge.size()));
    };
    for (std::uint32_t i = 0; i < DEFAULT_LINES; ++i)
        sayShort();

    std::vector<double> stores;
    const auto storeHugeLines = [&stores, &sayHuge] {
        for (int i = 0; i < HUGE_LINES_PER_RUN; ++i) {
            const double start = now();
            sayHuge();
            stores.push_back(now() - start);
        }
    };
    const double longest = chatWaitDuringReply(sayShort, storeHugeLines, HUGE_LINE_RUNS).longest;
    std::vector<double> evictions;
    for (int r = 0; r < HUGE_LINE_RUNS; ++r)
        evictions.push_back(longestEvictingCall(sayShort, sayHuge));

    const double store = median(stores);
    const double eviction = median(evictions);
    print("hugeLine.store", store * 1e3, "ms", 2);
    print("hugeLine.longestShortCall", longest * 1e3, "ms", 2);
    print("hugeLine.longestEvictingCall", eviction * 1e3, "ms", 2);
    print("hugeLine.waitBeyondEviction", (longest - eviction) / store, "fraction", 3);
    return true;
}

// Another build of the DLL, measured beside this one; null for none.
const char* otherDll = nullptr;

// This build, then the other when there is one, each with floors of its own.
bool measureEachBuild(bool (*measure)(const Build&))
{
    return measure({"history.dll", "ours", "baseline"}) &&
           (otherDll == nullptr || measure({otherDll, "other", "otherBaseline"}));
}

bool measureChat()
{
    return measureEachBuild(measureLongHistory);
}

bool measureReply100()
{
    return measureEachBuild(measureDefaultHistory);
}

// The builds take turns round by round, each round in a fresh copy and the
// first to go alternating, so that neither inherits the other's address space
// every time and a busy moment of the machine falls on both.
bool measureConcurrent()
{
    std::vector<Build> builds{{"history.dll", "ours", "baseline"}};
    if (otherDll != nullptr)
        builds.push_back({otherDll, "other", "otherBaseline"});
    std::vector<OverlapRounds> rounds(builds.size());
    std::vector<ChatCall> calls;
    calls.reserve(MOST_CHAT_CALLS);
    for (int r = 0; r < OVERLAP_ROUNDS; ++r) {
        for (std::size_t turn = 0; turn < builds.size(); ++turn) {
            const std::size_t b = (turn + static_cast<std::size_t>(r)) % builds.size();
            if (!overlapRound(builds[b], calls, rounds[b]))
                return false;
        }
    }
    for (std::size_t b = 0; b < builds.size(); ++b)
        printOverlap(builds[b], rounds[b]);
    return true;
}

bool measureBufferRows()
{
    printRowHeader();
    return measureBufferSizes(otherDll);
}

const struct {
    const char* name;
    bool (*measure)();
} FIGURE_GROUPS[] = {{"chat", measureChat},
                     {"reply100", measureReply100},
                     {"concurrent", measureConcurrent},
                     {"buffers", measureBufferRows},
                     {"hugeLine", measureHugeLines}};

const char OTHER_OPTION[] = "--other=";

bool isOption(const char* argument)
{
    return std::strncmp(argument, OTHER_OPTION, sizeof OTHER_OPTION - 1) == 0;
}

// Whether the group is to be measured: named, or no group named at all.
bool named(const char* group, int argc, char** argv)
{
    bool anyNamed = false;
    for (int i = 1; i < argc; ++i) {
        if (isOption(argv[i]))
            continue;
        anyNamed = true;
        if (std::strcmp(argv[i], group) == 0)
            return true;
    }
    return !anyNamed;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (isOption(argv[i]))
            otherDll = argv[i] + sizeof OTHER_OPTION - 1;
    }
    std::printf("%-42s %14s %s\n", "figure", "median", "unit");
    for (const auto& group : FIGURE_GROUPS) {
        if (named(group.name, argc, argv) && !group.measure())
            return 1;
    }
    return 0;
}
