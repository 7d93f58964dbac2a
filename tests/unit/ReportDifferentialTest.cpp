// The report against the plainest builder there is, over random buffers:
// lines of every length up to a few blocks, with "|" from none to every
// byte, and the capacity lowered and raised between them. Run for each set
// of byte routines, natively under the sanitizers and under Wine.

#include "history/HistoryBuffer.h"
#include "history/HistoryReport.h"
#include "tests/support/ScopedHistory.h"
#include "tests/support/ReportText.h"

#include "tests/support/ByteRoutineSets.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ReferenceReport.h"
#include "tests/support/StoredLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The share of a line's bytes that are "|".
const double DENSITIES[] = {0.0, 0.01, 0.1, 0.5, 0.9, 1.0};
const int BUFFERS_PER_DENSITY = 8;
const int STEPS_PER_BUFFER = 40;

std::string randomLine(std::mt19937& random, double density)
{
    std::uniform_int_distribution<std::size_t> length(0, 70);
    // Any byte but NUL, which would end the line early.
    std::uniform_int_distribution<int> byte(1, 255);
    std::bernoulli_distribution terminator(density);
    std::string line(length(random), ' ');
    for (char& c : line)
        c = terminator(random) ? '|' : static_cast<char>(byte(random));
    return line;
}

class ReportDifferentialTest : public EveryByteRoutineSet {};

TEST_P(ReportDifferentialTest, AnswersWhatThePlainestBuilderDoes)
{
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> action(0, 9);
    std::uniform_int_distribution<std::uint32_t> capacity(1, 12);
    for (const double density : DENSITIES) {
        for (int b = 0; b < BUFFERS_PER_DENSITY; ++b) {
            ScopedHistory buffer;
            setCapacity(buffer, capacity(random));
            for (int step = 0; step < STEPS_PER_BUFFER; ++step) {
                if (action(random) == 0)
                    setCapacity(buffer, capacity(random));
                else
                    appendLine(buffer, randomLine(random, density).c_str());
                ASSERT_EQ(reportText(buffer), referenceReport(storedTexts(buffer)))
                    << "density " << density << ", buffer " << b << ", step " << step;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, ReportDifferentialTest, ::testing::ValuesIn(BYTE_ROUTINE_SETS),
                         byteRoutineSetName);

}  // namespace
