// A history growing from empty, as a hub's does for hours: replies of 150,
// 1,000, 3,000 and 6,000 lines on the way, then the 10,000-line reply, timed
// beside a copy of its bytes into a block written before, by rep movsb as
// the DLL copies and by the C runtime's memcpy.

#include "BenchHarness.h"
#include "FigureGroups.h"
#include "Floors.h"

namespace {

const std::uint32_t FULL_LINES = 10000;
const std::uint32_t REPLIED_ON_THE_WAY[] = {150, 1000, 3000, 6000};

bool measureGrowingHistory(const Build& build)
{
    PluginCopy copy(FULL_LINES, build.dll);
    if (!startCopy(copy))
        return false;
    const std::function<void()> say = sayInto(copy, LONG_MESSAGE, LONG_MESSAGE_LENGTH);
    std::uint32_t stored = 0;
    for (const std::uint32_t lines : REPLIED_ON_THE_WAY) {
        for (; stored < lines; ++stored)
            say();
        askHistory();
    }
    for (; stored < FULL_LINES; ++stored)
        say();
    std::string reply;
    if (!replyOf(FULL_LINES, reply))
        return false;
    print(figureName("growing", build.name), medianSeconds(REPLY_REPETITIONS, askHistory) * 1e6,
          "us");
    print(figureName("growing", build.floor, "repMovsb"),
          warmCopySeconds(repMovsb, reply, REPLY_REPETITIONS) * 1e6, "us");
    print(figureName("growing", build.floor, "memcpy"),
          warmCopySeconds(msvcrtMemcpy, reply, REPLY_REPETITIONS) * 1e6, "us");
    return true;
}

}  // namespace

bool measureGrowing()
{
    return measureEachBuild(measureGrowingHistory);
}
