// The real history.dll, loaded the way the hub loads it, in figure groups:
// chat throughput and the 10,000-line reply (chat), the reply of the default
// 100 lines (reply100), buffers of 100 to 1,000,000 lines (buffers), a
// history growing from empty (growing), four replies in flight up to 2
// million lines (inflight), chat beside four threads replying at once
// (concurrent), and a short line beside 64 MiB ones (hugeLine). Each figure
// of ours stands beside a floor of the same platform calls measured in the
// same run, because the platform's heap and critical sections set their own
// pace when threads contend (under Wine much more than under Windows).
// Figures are medians of repeated runs timed with QueryPerformanceCounter;
// scripts/bench.sh runs the whole benchmark several times and gives each
// figure's range.
//
// Usage: dll_benchmark [--other=DLL] [group...]
//   the groups named, or every one; with --other, every group but hugeLine
//   is measured on another build of the DLL too, right after this one, each
//   beside a floor of its own in the same run.

#include "BenchHarness.h"
#include "FigureGroups.h"

#include <cstdio>
#include <cstring>

namespace {

const struct {
    const char* name;
    bool (*measure)();
} FIGURE_GROUPS[] = {{"chat", measureChat},
                     {"reply100", measureReply100},
                     {"growing", measureGrowing},
                     {"inflight", measureInFlight},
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
