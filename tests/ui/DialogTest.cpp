/*
 * Fixture steps for the dialog tests: start the plugin, restart it on a chosen settings file, and
 * judge the capacity in force by saying numbered lines and reading them back through the history
 * reply.
 */
#include "DialogTest.h"

#include <sstream>

bool DialogTest::skippedForWantOfDisplay = false;

void DialogTest::SetUp()
{
    if (!haveDisplay()) {
        skippedForWantOfDisplay = true;
        GTEST_SKIP() << NO_DISPLAY_REASON;
    }
    PluginTest::SetUp();
    ASSERT_NE(start(), nullptr);
    ASSERT_NE(plugin.getConfig, nullptr);
}

void DialogTest::restartWithSettings(const std::string& text)
{
    unload();
    writeFile(settingsPath(), text);
    load();
    fakeHost = FakeHost{};
    ASSERT_NE(start(), nullptr);
}

void DialogTest::sayNumbered(int first, int last)
{
    for (int i = first; i <= last; ++i)
        say("<n> " + std::to_string(i) + "|");
}

std::vector<std::string> DialogTest::storedLines()
{
    std::string reply = askHistory();
    if (reply.empty() || reply.back() != '|') {
        ADD_FAILURE() << "malformed reply: " << reply;
        return {};
    }
    reply.pop_back();
    std::istringstream text(reply);
    std::string line;
    std::getline(text, line);  // banner
    std::getline(text, line);  // header, or the note that nothing is stored
    std::vector<std::string> lines;
    while (std::getline(text, line)) {
        // The first "] " ends the stamp, so "[22-12-2026 08:30:00.001] <n> 2" gives "<n> 2"; a
        // line without one is kept whole.
        const std::size_t stampEnd = line.find("] ");
        lines.push_back(stampEnd == std::string::npos ? line : line.substr(stampEnd + 2));
    }
    return lines;
}

void DialogTest::expectCapacity(int capacity)
{
    sayNumbered(1, capacity + 1);
    const std::vector<std::string> lines = storedLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(capacity));
    EXPECT_EQ(lines.front(), "<n> 2");
    EXPECT_EQ(lines.back(), "<n> " + std::to_string(capacity + 1));
}
