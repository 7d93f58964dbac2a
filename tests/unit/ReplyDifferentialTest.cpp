// The reply against the plainest builder there is, over random buffers:
// lines of every length from none to past a chunk, with "|" from none to
// every byte, and the capacity lowered and raised between them; small
// buffers compared after every step, large ones, which span many chunks,
// every so often. Run natively under the sanitizers and under Wine.

#include "history/HistoryBuffer.h"
#include "history/ReplyText.h"
#include "testkit/AppendLine.h"
#include "testkit/ReplyString.h"

#include "testkit/FixedTime.h"
#include "testkit/ReferenceReply.h"
#include "tests/support/StoredLines.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The share of a line's bytes that are "|".
const double DENSITIES[] = {0.0, 0.01, 0.1, 0.5, 0.9, 1.0};
// Past a chunk: such a line gets a chunk of its own.
const std::size_t LONGEST_LINE = CHUNK_BYTES + 1000;

std::string randomLine(std::mt19937& random, double density)
{
    // Mostly chat-sized; sometimes a few to a chunk, or long enough for a
    // chunk of its own.
    std::uniform_int_distribution<int> kind(0, 19);
    const int k = kind(random);
    const std::size_t longest = k == 0 ? LONGEST_LINE : k < 4 ? 300 : 70;
    std::uniform_int_distribution<std::size_t> length(0, longest);
    // Any byte but NUL, which would end the line early.
    std::uniform_int_distribution<int> byte(1, 255);
    std::bernoulli_distribution terminator(density);
    std::string line(length(random), ' ');
    for (char& c : line)
        c = terminator(random) ? '|' : static_cast<char>(byte(random));
    return line;
}

struct DifferentialCase {
    const char* name;
    std::uint32_t fewestLines;  // the capacities chosen from
    std::uint32_t mostLines;
    int buffersPerDensity;
    int steps;
    int compareEvery;
};

void PrintTo(const DifferentialCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReplyDifferentialTest : public ::testing::TestWithParam<DifferentialCase> {};

TEST_P(ReplyDifferentialTest, AnswersWhatThePlainestBuilderDoes)
{
    const DifferentialCase& c = GetParam();
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> action(0, 9);
    std::uniform_int_distribution<std::uint32_t> capacity(c.fewestLines, c.mostLines);
    for (const double density : DENSITIES) {
        for (int b = 0; b < c.buffersPerDensity; ++b) {
            ScopedBuffer buffer;
            setCapacity(buffer, capacity(random));
            for (int step = 1; step <= c.steps; ++step) {
                if (action(random) == 0)
                    setCapacity(buffer, capacity(random));
                else
                    appendLine(buffer, randomLine(random, density).c_str(), FIXED_TIME);
                if (step % c.compareEvery == 0)
                    ASSERT_EQ(replyString(buffer), referenceReply(storedTexts(buffer)))
                        << "density " << density << ", buffer " << b << ", step " << step;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Buffers, ReplyDifferentialTest,
                         ::testing::Values(DifferentialCase{"Small", 1, 12, 8, 40, 1},
                                           DifferentialCase{"Hundreds", 50, 300, 1, 1500, 100},
                                           DifferentialCase{"Thousands", 1000, 5000, 1, 8000,
                                                            2000}),
                         caseName<DifferentialCase>);

}  // namespace
