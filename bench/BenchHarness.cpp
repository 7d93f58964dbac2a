#include "BenchHarness.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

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

double medianSeconds(int repetitions, const std::function<void()>& call, int callsEach)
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

void spinFor(double seconds)
{
    const double end = now() + seconds;
    while (now() < end) {}
}

HANDLE startThread(LPTHREAD_START_ROUTINE routine, void* context)
{
    const HANDLE thread = CreateThread(nullptr, 0, routine, context, 0, nullptr);
    if (thread == nullptr) {
        std::fprintf(stderr, "dll_benchmark: cannot start a thread\n");
        std::exit(1);
    }
    return thread;
}

namespace {

DWORD WINAPI callOnce(void* context)
{
    (*static_cast<const std::function<void()>*>(context))();
    return 0;
}

// What the chat thread shares with the work it overlaps.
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

}  // namespace

void callOnAnotherThread(const std::function<void()>& call)
{
    const HANDLE thread = startThread(callOnce, const_cast<std::function<void()>*>(&call));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

double longestCallIn(const std::vector<ChatCall>& calls, double start, double end)
{
    double longest = 0;
    for (const ChatCall& call : calls)
        if (call.start < end && call.end > start)
            longest = std::max(longest, call.end - call.start);
    return longest;
}

ChatRound chatDuring(const std::function<void()>& say, const std::function<void()>& work,
                     std::vector<ChatCall>& calls)
{
    calls.clear();
    ChatRun run{say, calls};
    const HANDLE chat = startThread(chatUntilStopped, &run);
    while (!run.chatting)
        SwitchToThread();
    const double start = now();
    work();
    const double end = now();
    run.stop = true;
    WaitForSingleObject(chat, INFINITE);
    CloseHandle(chat);
    return {longestCallIn(calls, start, end), end - start};
}

ChatWait chatWaitDuring(const std::function<void()>& say, const std::function<void()>& work,
                        int repetitions)
{
    std::vector<double> longests;
    std::vector<double> fractions;
    std::vector<ChatCall> calls;
    calls.reserve(MOST_CHAT_CALLS);
    for (int r = 0; r < repetitions; ++r) {
        const ChatRound round = chatDuring(say, work, calls);
        longests.push_back(round.longest);
        fractions.push_back(round.longest / round.seconds);
    }
    return {median(longests), median(fractions)};
}

namespace {

std::string programFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

}  // namespace

PluginCopy::PluginCopy(std::uint32_t capacity, const char* dll)
    : capacity_(std::to_string(capacity)), dll_(dll)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "history-bench-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
}

PluginCopy::~PluginCopy()
{
    unloadPluginLibrary(plugin);
    for (const char* name : {"history.dll", "history.ini"})
        DeleteFileA(file(name).c_str());
    RemoveDirectoryA(folder_.c_str());
}

bool PluginCopy::load()
{
    if (!CopyFileA((programFolder() + "\\" + dll_).c_str(), file("history.dll").c_str(), FALSE))
        return false;
    const HANDLE settings = CreateFileA(file("history.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (settings == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL wrote = WriteFile(settings, capacity_.data(), static_cast<DWORD>(capacity_.size()),
                                 &written, nullptr);
    CloseHandle(settings);
    return wrote && loadPluginLibrary(file("history.dll"), plugin);
}

HostRegistry host;

namespace {

const PluginCommand* historyCommand = nullptr;

}  // namespace

bool startCopy(PluginCopy& copy)
{
    if (!copy.load()) {
        std::fprintf(stderr, "could not load a copy of history.dll beside this program\n");
        return false;
    }
    host = HostRegistry{};
    host.sendTo = [](void*, std::string_view) {};
    historyCommand = nullptr;
    if (initPluginFor(host, copy.plugin) != nullptr)
        historyCommand = findCommand(host, "history");
    if (historyCommand == nullptr) {
        std::fprintf(stderr, "InitPlugin refused: is another copy of the DLL loaded?\n");
        return false;
    }
    return true;
}

void askHistory()
{
    callHandler(*historyCommand, nullptr);
}

std::function<void()> sayInto(const PluginCopy& copy, const char* message, std::int32_t length)
{
    const OnPublicMessageFunction onPublicMessage = copy.plugin.onPublicMessage;
    return [onPublicMessage, message, length] { onPublicMessage(nullptr, message, length); };
}

bool replyOf(std::uint32_t lines, std::string& reply)
{
    const auto sendTo = host.sendTo;
    host.sendTo = [&reply](void*, std::string_view text) { reply.assign(text); };
    askHistory();
    host.sendTo = sendTo;
    const std::string header = "Here are the last " + std::to_string(lines) + " lines";
    if (reply.find(header) != std::string::npos)
        return true;
    std::fprintf(stderr, "the reply does not hold %u lines: was history.ini read?\n",
                 static_cast<unsigned>(lines));
    return false;
}

const char* otherDll = nullptr;

bool measureEachBuild(bool (*measure)(const Build&))
{
    return measure({"history.dll", "ours", "baseline"}) &&
           (otherDll == nullptr || measure({otherDll, "other", "otherBaseline"}));
}

std::string figureName(const char* group, const char* build, const char* what)
{
    std::string name = std::string(group) + "." + build;
    if (what != nullptr)
        name += std::string(".") + what;
    return name;
}

void print(const std::string& name, double value, const char* unit, int decimals)
{
    std::printf("%-42s %14.*f %s\n", name.c_str(), decimals, value, unit);
}
