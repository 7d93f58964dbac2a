// The real history.dll, loaded the way the hub loads it: chat throughput
// from one thread and from eight, and the history command over a full store
// of 10,000 lines. Each figure of ours stands beside a baseline of the same
// platform calls measured in the same run, because the platform's heap and
// critical sections set their own pace when threads contend (under Wine
// much more than under Windows). Figures are medians of repeated runs timed
// with QueryPerformanceCounter.

#include "host/HostFunctions.h"
#include "host/PluginLibrary.h"

#include "history/HistoryBuffer.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The line the store benchmark uses, as the hub passes it: with its "|".
const char CHAT_MESSAGE[] = "<alice> did anyone catch the notes for the new build?|";
const std::int32_t MESSAGE_LENGTH = sizeof CHAT_MESSAGE - 1;
const std::size_t STAMP_LENGTH = 26;
const char CAPACITY[] = "10000";
const int STORED_LINES = 10000;

const int REPETITIONS = 7;
const int MESSAGES_PER_THREAD = 40000;
const int REPLY_REPETITIONS = 21;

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

double medianSeconds(int repetitions, const std::function<void()>& call)
{
    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r) {
        const double start = now();
        call();
        times.push_back(now() - start);
    }
    return median(times);
}

// What one captured line asks of the platform, without the plugin's own
// work: the copy taken before locking, then under one shared critical
// section the clock, a stored text and an entry of the real sizes, and the
// evicted pair freed.
class BaselineStore {
public:
    BaselineStore() : slots_(STORED_LINES) { InitializeCriticalSection(&lock_); }
    ~BaselineStore()
    {
        for (Slot& slot : slots_) {
            delete[] slot.text;
            delete[] slot.entry;
        }
        DeleteCriticalSection(&lock_);
    }
    BaselineStore(const BaselineStore&) = delete;
    BaselineStore& operator=(const BaselineStore&) = delete;

    void capture(const char* message, std::size_t length)
    {
        char* line = new char[length];
        std::memcpy(line, message, length - 1);
        EnterCriticalSection(&lock_);
        SYSTEMTIME time;
        GetLocalTime(&time);
        char* text = new char[STAMP_LENGTH + length];
        std::memcpy(text + STAMP_LENGTH, line, length - 1);
        char* entry = new char[sizeof(HistoryEntry)];
        Slot& oldest = slots_[next_];
        delete[] oldest.text;
        delete[] oldest.entry;
        oldest = {text, entry};
        next_ = (next_ + 1) % slots_.size();
        LeaveCriticalSection(&lock_);
        delete[] line;
    }

private:
    struct Slot {
        char* text = nullptr;
        char* entry = nullptr;
    };
    CRITICAL_SECTION lock_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0;
};

// The host side: the replies to measure, and one kept when asked for.
HostFunctions host;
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
// settings file; everything in the folder goes when the benchmark ends.
class PluginCopy {
public:
    PluginCopy()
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
        if (!CopyFileA((programFolder() + "\\history.dll").c_str(), file("history.dll").c_str(),
                       FALSE))
            return false;
        const HANDLE settings = CreateFileA(file("history.ini").c_str(), GENERIC_WRITE, 0,
                                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                            nullptr);
        if (settings == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const BOOL wrote =
            WriteFile(settings, CAPACITY, sizeof CAPACITY - 1, &written, nullptr);
        CloseHandle(settings);
        return wrote && loadPluginLibrary(file("history.dll"), plugin);
    }

    PluginLibrary plugin;

private:
    std::string file(const char* name) const { return folder_ + "\\" + name; }

    std::string folder_;
};

void print(const char* name, double value, const char* unit)
{
    std::printf("%-34s %14.1f %s\n", name, value, unit);
}

void askHistory()
{
    runCommand(*historyCommand, nullptr);
}

}  // namespace

int main()
{
    PluginCopy copy;
    if (!copy.load()) {
        std::fprintf(stderr, "could not load a copy of history.dll beside this program\n");
        return 1;
    }
    host.sendTo = [](void*, std::string_view text) {
        if (keepReply)
            lastReply.assign(text);
    };
    if (startPlugin(host, copy.plugin) != nullptr)
        historyCommand = findCommand(host, "history");
    if (historyCommand == nullptr) {
        std::fprintf(stderr, "InitPlugin refused: is another copy of the DLL loaded?\n");
        return 1;
    }
    const OnPublicMessageFunction onPublicMessage = copy.plugin.onPublicMessage;
    const auto say = [onPublicMessage] { onPublicMessage(nullptr, CHAT_MESSAGE, MESSAGE_LENGTH); };
    for (int i = 0; i < STORED_LINES; ++i)
        say();

    BaselineStore baseline;
    const auto baselineSay = [&baseline] {
        baseline.capture(CHAT_MESSAGE, static_cast<std::size_t>(MESSAGE_LENGTH));
    };
    for (int i = 0; i < STORED_LINES; ++i)
        baselineSay();

    std::printf("%-34s %14s %s\n", "figure", "median", "unit");
    print("chat.ours.threads1", throughput(1, say), "lines/s");
    print("chat.baseline.threads1", throughput(1, baselineSay), "lines/s");
    print("chat.ours.threads8", throughput(8, say), "lines/s");
    print("chat.baseline.threads8", throughput(8, baselineSay), "lines/s");

    keepReply = true;
    askHistory();
    keepReply = false;
    const std::string reply = lastReply;
    const std::string header = "Here are the last " + std::to_string(STORED_LINES) + " lines";
    if (reply.find(header) == std::string::npos) {
        std::fprintf(stderr, "the reply does not hold %d lines: was history.ini read?\n",
                     STORED_LINES);
        return 1;
    }
    print("reply.bytes", static_cast<double>(reply.size()), "bytes");
    print("reply.ours", medianSeconds(REPLY_REPETITIONS, askHistory) * 1e6, "us");

    // The floor under the same platform: the same bytes copied into a block
    // allocated for them, as a reply must be, and into one already there.
    print("reply.baseline.allocAndCopy", medianSeconds(REPLY_REPETITIONS, [&reply] {
              char* block = new char[reply.size() + 1];
              std::memcpy(block, reply.data(), reply.size() + 1);
              sink = block[reply.size() / 2];
              delete[] block;
          }) * 1e6,
          "us");
    std::string target(reply.size(), '\0');
    print("reply.baseline.memcpy", medianSeconds(REPLY_REPETITIONS, [&reply, &target] {
              std::memcpy(&target[0], reply.data(), reply.size());
              sink = target[target.size() / 2];
          }) * 1e6,
          "us");
    return 0;
}
