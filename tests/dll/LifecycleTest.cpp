#include "tests/support/PluginFixture.h"

#include <string>

namespace {

class LifecycleTest : public PluginTest {
protected:
    // The capacity in force, seen from outside: says `lines` numbered lines
    // and answers how many the reply holds.
    std::size_t keptOf(int lines)
    {
        for (int i = 1; i <= lines; ++i)
            say("<n> " + std::to_string(i) + "|");
        const std::string reply = askHistory();
        const std::string header = "Here are the last ";
        const std::size_t at = reply.find(header);
        return at == std::string::npos ? 0 : std::stoul(reply.substr(at + header.size()));
    }

    // Unloads the copy, puts the settings file in place (or removes it) and
    // loads and starts a fresh copy.
    void restartWithSettings(const char* settings)
    {
        unload();
        if (settings == nullptr)
            DeleteFileA(settingsPath().c_str());
        else
            writeFile(settingsPath(), settings);
        load();
        recordingHost = RecordingHost{};
        ASSERT_NE(start(), nullptr);
    }
};

struct SettingsCase {
    const char* name;
    const char* file;  // null: no settings file
    std::size_t capacity;
    const char* savedFile;
};

class SettingsFileTest : public LifecycleTest,
                         public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsFileTest, ReadsTheCapacityAtLoadAndWritesItAtUnload)
{
    const SettingsCase& c = GetParam();
    restartWithSettings(c.file);
    EXPECT_EQ(keptOf(260), c.capacity);
    unload();
    EXPECT_EQ(readFile(settingsPath()), c.savedFile);
    EXPECT_FALSE(fileExists(settingsPath() + ".new"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileTest,
    ::testing::Values(SettingsCase{"Missing", nullptr, 100, "100"},
                      SettingsCase{"Plain", "250", 250, "250"},
                      SettingsCase{"WithLineEnd", "250\r\n", 250, "250"},
                      SettingsCase{"LeadingBlanks", "  \t42", 42, "42"},
                      SettingsCase{"TrailingText", "7 lines", 7, "7"},
                      SettingsCase{"Largest", "4294967295", 260, "4294967295"},
                      SettingsCase{"Zero", "0", 100, "100"},
                      SettingsCase{"Empty", "", 100, "100"},
                      SettingsCase{"Letters", "many", 100, "100"},
                      SettingsCase{"Negative", "-5", 100, "100"},
                      SettingsCase{"BeyondLargest", "4294967296", 100, "100"}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

struct UnwritableCase {
    const char* name;
    bool readOnlySettings;
    bool temporaryBlocked;
};

class UnwritableSettingsTest : public LifecycleTest,
                               public ::testing::WithParamInterface<UnwritableCase> {};

// "0250" loads as 250 and would be saved as "250", so the file tells
// whether the save replaced it.
TEST_P(UnwritableSettingsTest, FailedSaveKeepsTheOldFile)
{
    const UnwritableCase& c = GetParam();
    unload();
    writeFile(settingsPath(), "0250");
    if (c.temporaryBlocked) {
        ASSERT_TRUE(CreateDirectoryA((settingsPath() + ".new").c_str(), nullptr));
    }
    if (c.readOnlySettings)
        SetFileAttributesA(settingsPath().c_str(), FILE_ATTRIBUTE_READONLY);
    load();
    unload();

    EXPECT_EQ(readFile(settingsPath()), "0250");
    if (!c.temporaryBlocked) {
        EXPECT_FALSE(fileExists(settingsPath() + ".new"));
    }
    SetFileAttributesA(settingsPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA((settingsPath() + ".new").c_str());
}

INSTANTIATE_TEST_SUITE_P(Failures, UnwritableSettingsTest,
                         ::testing::Values(UnwritableCase{"ReadOnlySettingsFile", true, false},
                                           UnwritableCase{"TemporaryFileBlocked", false, true}),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LifecycleTest, SettingsFileSitsBesideTheModuleWhateverItsExtension)
{
    unload();
    const std::string renamed = folder.file("chat.plugin");
    ASSERT_TRUE(CopyFileA(dllPath().c_str(), renamed.c_str(), FALSE));
    writeFile(folder.file("chat.plugin.ini"), "5");
    writeFile(folder.file("chat.pluini"), "3");
    ASSERT_TRUE(loadPluginLibrary(renamed, plugin));
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(keptOf(10), 3u);
}

// Runs the probe program on the DLL and answers its exit code.
DWORD runInitProbe(const std::string& dll)
{
    std::string command = "\"" + programFolder() + "\\init_probe.exe\" \"" + dll + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return GetLastError();
    DWORD exitCode = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    else
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

const DWORD PROBE_REFUSED_UNASKED = 1;
const DWORD PROBE_ASKED_AS_FIRST_COPY = 2;

TEST_F(LifecycleTest, SecondCopyInTheSameProcessRefusesWithoutAskingTheHost)
{
    ASSERT_NE(start(), nullptr);
    const std::string secondPath = folder.file("history-copy.dll");
    ASSERT_TRUE(CopyFileA(dllPath().c_str(), secondPath.c_str(), FALSE));
    PluginLibrary second;
    ASSERT_TRUE(loadPluginLibrary(secondPath, second));

    recordingHost.resolvedNames.clear();
    EXPECT_EQ(second.initPlugin(recordingResolver), nullptr);
    EXPECT_TRUE(recordingHost.resolvedNames.empty());

    // Capture goes on in the second copy, apart from the first copy's lines.
    const std::string line = "<b> into the second copy|";
    EXPECT_TRUE(second.onPublicMessage(nullptr, line.data(), static_cast<std::int32_t>(line.size())));
    say("<a> into the first copy|");
    EXPECT_EQ(keptOf(0), 1u);
    unloadPluginLibrary(second);
}

TEST_F(LifecycleTest, CopyInAnotherProcessRefusesWhileTheFirstIsLoaded)
{
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(runInitProbe(dllPath()), PROBE_REFUSED_UNASKED);
}

TEST_F(LifecycleTest, OnceEveryCopyIsGoneTheNextIsAFirstCopyAgain)
{
    const std::string secondPath = folder.file("history-copy.dll");
    ASSERT_TRUE(CopyFileA(dllPath().c_str(), secondPath.c_str(), FALSE));
    PluginLibrary second;
    ASSERT_TRUE(loadPluginLibrary(secondPath, second));
    unloadPluginLibrary(second);
    unload();

    EXPECT_EQ(runInitProbe(dllPath()), PROBE_ASKED_AS_FIRST_COPY);
    load();
    EXPECT_NE(start(), nullptr);
}

}  // namespace
