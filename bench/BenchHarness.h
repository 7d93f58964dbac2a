#pragma once

// What every figure group of the DLL benchmark shares: the clock and the
// statistics over repetitions, threads started together, chat timed beside
// other work, and the host side: a copy of the real DLL loaded as the hub
// loads it, its history command, and the figures printed by name.

#include "host/HostRegistry.h"
#include "host/PluginLibrary.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The line the buffer benchmark uses, as the hub passes it: with its "|".
inline constexpr char CHAT_MESSAGE[] = "<alice> did anyone catch the notes for the new build?|";
inline constexpr std::int32_t MESSAGE_LENGTH = sizeof CHAT_MESSAGE - 1;
// An 80-byte line, for the figures over buffer sizes.
inline constexpr char LONG_MESSAGE[] =
    "<alice> did anyone catch the notes for the new build? they're up on the wiki now|";
inline constexpr std::int32_t LONG_MESSAGE_LENGTH = sizeof LONG_MESSAGE - 1;
static_assert(LONG_MESSAGE_LENGTH == 81);
inline constexpr std::size_t STAMP_LENGTH = 26;
inline constexpr int REPLY_REPETITIONS = 21;
// More calls than the chat thread makes while one reply is built, of a
// million lines too, or while a run of huge lines is stored.
inline constexpr std::size_t MOST_CHAT_CALLS = 1 << 20;

// Read after each copy, so that no copy can be left out as unused.
extern volatile char sink;

double now();
double median(std::vector<double> values);
// Seconds per call, the median of the repetitions.
double medianSeconds(int repetitions, const std::function<void()>& call, int callsEach = 1);
// Busy for as long as the given work took, calling nothing.
void spinFor(double seconds);

// A thread started at once; the benchmark stops when none can be.
HANDLE startThread(LPTHREAD_START_ROUTINE routine, void* context);
// Calls `call` on a thread of its own and waits for it.
void callOnAnotherThread(const std::function<void()>& call);

struct ChatCall {
    double start;
    double end;
};

struct ChatRound {
    double longest;  // the longest overlapping call, seconds
    double seconds;  // the work's own time
};

// One round: the longest `say` call on another thread that overlaps `work`.
// Every call the chat thread makes is kept, so that the overlap is judged
// after the work from both ends of each call.
ChatRound chatDuring(const std::function<void()>& say, const std::function<void()>& work,
                     std::vector<ChatCall>& calls);

// The longest of `calls` that overlaps the window from start to end.
double longestCallIn(const std::vector<ChatCall>& calls, double start, double end);

struct ChatWait {
    double longest;  // seconds
    double fraction;  // of the work's time
};

// The longest chat call overlapping `work`, in seconds and as a fraction of
// the work's time: the medians of the repetitions.
ChatWait chatWaitDuring(const std::function<void()>& say, const std::function<void()>& work,
                        int repetitions = REPLY_REPETITIONS);

// A copy of the DLL in a folder of its own, with the capacity in its
// settings file; everything in the folder goes when the copy does.
class PluginCopy {
public:
    PluginCopy(std::uint32_t capacity, const char* dll);
    ~PluginCopy();
    PluginCopy(const PluginCopy&) = delete;
    PluginCopy& operator=(const PluginCopy&) = delete;

    bool load();

    PluginLibrary plugin;

private:
    std::string file(const char* name) const { return folder_ + "\\" + name; }

    std::string capacity_;
    std::string dll_;
    std::string folder_;
};

// The host: one started copy at a time, and its history command.
extern HostRegistry host;

// Loads the copy and starts it for a fresh host, which keeps no reply;
// answers whether it started.
bool startCopy(PluginCopy& copy);
void askHistory();
// One line, as the hub passes it, into the copy.
std::function<void()> sayInto(const PluginCopy& copy, const char* message, std::int32_t length);
// One reply, after checking that it holds the lines expected: the settings
// file must have been read.
bool replyOf(std::uint32_t lines, std::string& reply);

// A build of the DLL to measure and the names its figures are printed under:
// its own, and its floors', measured beside it.
struct Build {
    const char* dll;
    const char* name;  // "ours" or "other"
    const char* floor;  // "baseline" or "otherBaseline"
};

// Another build of the DLL, measured beside this one; null for none.
extern const char* otherDll;

// This build, then the other when there is one, each with floors of its own.
bool measureEachBuild(bool (*measure)(const Build&));

std::string figureName(const char* group, const char* build, const char* what = nullptr);
void print(const std::string& name, double value, const char* unit, int decimals = 1);
