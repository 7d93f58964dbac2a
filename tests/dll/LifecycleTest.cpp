#include "testkit/CommittedMemory.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ModuleImports.h"
#include "tests/support/InitProbe.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/TestValues.h"
#include "testkit/ExpectedTexts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a save leaves in the folder of a fresh copy: nothing but its file.
const std::vector<std::string> DLL_AND_SETTINGS = {"history.dll", "history.ini"};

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
        fakeHost = FakeHost{};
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
    EXPECT_EQ(namesIn(folder.path()), DLL_AND_SETTINGS);
}

// A number, in whatever form, is left as it is; a file without one takes the
// capacity in force.
INSTANTIATE_TEST_SUITE_P(Files, SettingsFileTest,
                         ::testing::Values(SettingsCase{"Missing", nullptr, 100, "100"},
                                           SettingsCase{"Plain", "250", 250, "250"},
                                           SettingsCase{"WithLineEnd", "250\r\n", 250, "250\r\n"},
                                           SettingsCase{"LeadingBlanks", "  \t42", 42, "  \t42"},
                                           SettingsCase{"TrailingText", "7 lines", 7, "7 lines"},
                                           SettingsCase{"Largest", "4294967295", 260, "4294967295"},
                                           SettingsCase{"Zero", "0", 100, "100"},
                                           SettingsCase{"Empty", "", 100, "100"},
                                           SettingsCase{"Letters", "many", 100, "100"},
                                           SettingsCase{"Negative", "-5", 100, "100"},
                                           SettingsCase{"BeyondLargest", "4294967296", 100, "100"}),
                         caseName<SettingsCase>);

struct HeldCase {
    const char* name;
    bool held;
    std::size_t capacity;
};

class HeldAtLoadTest : public LifecycleTest, public ::testing::WithParamInterface<HeldCase> {};

// A backup, sync or antivirus tool may hold the settings file open without
// sharing while the hub loads the plugin. That run has the default, and the
// operator's number stays in the file for the next.
TEST_P(HeldAtLoadTest, SaveKeepsTheOperatorsNumber)
{
    unload();
    writeFile(settingsPath(), "250");
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (GetParam().held) {
        holder = CreateFileA(settingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    load();
    if (holder != INVALID_HANDLE_VALUE)
        CloseHandle(holder);
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(keptOf(260), GetParam().capacity);
    unload();

    EXPECT_EQ(readFile(settingsPath()), "250");
    EXPECT_EQ(namesIn(folder.path()), DLL_AND_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(Loads, HeldAtLoadTest,
                         ::testing::Values(HeldCase{"HeldWithoutSharing", true, 100},
                                           HeldCase{"NotHeld", false, 250}),
                         caseName<HeldCase>);

// Wine's ReplaceFileA moves the old file aside under a name of its own,
// rf....tmp, and leaves that name behind when another process has just moved
// the file away or holds it open: a file of Wine's, not the plugin's. What
// Windows' ReplaceFileA does in those cases only Windows can show.
std::vector<std::string> namesLeftByThePlugin(const std::string& folder)
{
    std::vector<std::string> names = namesIn(folder);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) {
                                   return name.size() > 6 && name.compare(0, 2, "rf") == 0 &&
                                          name.compare(name.size() - 4, 4, ".tmp") == 0;
                               }),
                names.end());
    return names;
}

struct HeldAtUnloadCase {
    const char* name;
    bool held;
};

class HeldAtUnloadTest : public LifecycleTest,
                         public ::testing::WithParamInterface<HeldAtUnloadCase> {};

// An editor or an indexer may hold the settings file open at unload, sharing
// reading and writing but not its deletion, so that it cannot be replaced:
// the number then goes into the file itself. A file without a number takes
// the capacity in force.
TEST_P(HeldAtUnloadTest, FileTakesTheNumberAllTheSame)
{
    unload();
    writeFile(settingsPath(), "none");
    load();
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (GetParam().held) {
        holder =
            CreateFileA(settingsPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    unload();
    if (holder != INVALID_HANDLE_VALUE)
        CloseHandle(holder);

    EXPECT_EQ(readFile(settingsPath()), "100");
    EXPECT_EQ(namesLeftByThePlugin(folder.path()), DLL_AND_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(Unloads, HeldAtUnloadTest,
                         ::testing::Values(HeldAtUnloadCase{"HeldByAReader", true},
                                           HeldAtUnloadCase{"NotHeld", false}),
                         caseName<HeldAtUnloadCase>);

// What happens to the settings file while the hub runs.
enum class Meanwhile { Nothing, Edited, Deleted };

struct ChangeCase {
    const char* name;
    const char* atLoad;
    Meanwhile meanwhile;
    const char* saved;
};

class ChangeWhileRunningTest : public LifecycleTest,
                               public ::testing::WithParamInterface<ChangeCase> {};

// A number the operator puts in the file while the hub runs survives an
// unload that has nothing to say, whatever the file held at load; a file
// deleted meanwhile is made again with the capacity in force.
TEST_P(ChangeWhileRunningTest, LeavesTheFileAsTheOperatorLeftIt)
{
    const ChangeCase& c = GetParam();
    unload();
    writeFile(settingsPath(), c.atLoad);
    load();
    if (c.meanwhile == Meanwhile::Edited)
        writeFile(settingsPath(), "400");
    if (c.meanwhile == Meanwhile::Deleted)
        ASSERT_TRUE(DeleteFileA(settingsPath().c_str()));
    unload();
    EXPECT_EQ(readFile(settingsPath()), c.saved);
    EXPECT_EQ(namesIn(folder.path()), DLL_AND_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChangeWhileRunningTest,
    ::testing::Values(ChangeCase{"BareNumberEdited", "250", Meanwhile::Edited, "400"},
                      ChangeCase{"NumberWithALineEndEdited", "250\r\n", Meanwhile::Edited, "400"},
                      ChangeCase{"NumberWithALineEndUntouched", "250\r\n", Meanwhile::Nothing,
                                 "250\r\n"},
                      ChangeCase{"NoNumberEdited", "many", Meanwhile::Edited, "400"},
                      ChangeCase{"NoNumberUntouched", "many", Meanwhile::Nothing, "100"},
                      ChangeCase{"NumberDeleted", "500", Meanwhile::Deleted, "500"},
                      ChangeCase{"NumberUntouched", "500", Meanwhile::Nothing, "500"},
                      ChangeCase{"NoNumberDeleted", "many", Meanwhile::Deleted, "100"}),
    caseName<ChangeCase>);

struct UnwritableCase {
    const char* name;
    bool folderInItsPlace;  // else a read-only file
};

class UnwritableSettingsTest : public LifecycleTest,
                               public ::testing::WithParamInterface<UnwritableCase> {};

// A file without a number would take the capacity in force, so the file
// tells whether a save replaced it. Wine's ReplaceFileA would move a folder
// aside.
TEST_P(UnwritableSettingsTest, SaveLeavesItAsItIs)
{
    unload();
    const std::string settings =
        GetParam().folderInItsPlace ? settingsPath() + "\\history.ini" : settingsPath();
    if (GetParam().folderInItsPlace) {
        DeleteFileA(settingsPath().c_str());
        ASSERT_TRUE(CreateDirectoryA(settingsPath().c_str(), nullptr));
    }
    writeFile(settings, "none");
    if (!GetParam().folderInItsPlace)
        SetFileAttributesA(settings.c_str(), FILE_ATTRIBUTE_READONLY);
    load();
    unload();

    EXPECT_EQ(readFile(settings), "none");
    EXPECT_EQ(namesIn(folder.path()), DLL_AND_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnwritableSettingsTest,
                         ::testing::Values(UnwritableCase{"ReadOnlyFile", false},
                                           UnwritableCase{"FolderInItsPlace", true}),
                         caseName<UnwritableCase>);

// Windows' GetTempFileNameA refuses a folder path of more than MAX_PATH - 14
// characters. Wine 8's does not: it makes the file all the same, the 259
// characters of its name included. So the DLL's own import of it is given
// Windows' refusal here, and passes every other call on.
UINT WINAPI temporaryNameAsWindowsGivesIt(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR name)
{
    if (std::strlen(folder) > MAX_PATH - 14) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    return GetTempFileNameA(folder, prefix, unique, name);
}

// Wine gives the Unix user's identity at Z:\proc\self\status; permissions
// stop no one when it is root's.
bool runsAsUnixRoot()
{
    const std::string status = readFile("Z:\\proc\\self\\status");
    const std::size_t at = status.find("\nUid:");
    unsigned long real = 0;
    unsigned long effective = 1;
    return at != std::string::npos &&
           std::sscanf(status.c_str() + at, "\nUid: %lu %lu", &real, &effective) == 2 &&
           effective == 0;
}

// Makes a file in folder and takes it away again; false when none can be
// made. One left by a make that a lock overtook, which could then not be
// taken away, goes first.
bool takesNewFiles(const std::string& folder)
{
    const std::string name = folder + "\\probe";
    DeleteFileA(name.c_str());
    const HANDLE probe = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(probe);
    return true;
}

// The Unix path beneath a Windows one; empty when Wine gives none.
std::string unixPathOf(const std::string& path)
{
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr)
        return {};
    const std::wstring wide(path.begin(), path.end());
    char* const unixPath = unixFileName(wide.c_str());
    if (unixPath == nullptr)
        return {};
    const std::string found = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return found;
}

// Runs chmod on the Unix folder beneath a Windows path, and then on a witness
// folder beside it, and answers whether the folder then takes new files or
// not as wanted. Wine gives no handle to wait on for a Unix process, so the
// witness is watched, up to the time a loaded machine may take: its probes
// never land in the folder itself.
bool changeUnixMode(const std::string& folder, const char* mode, bool takesFiles)
{
    const std::string witness = folder + "-witness";
    CreateDirectoryA(witness.c_str(), nullptr);
    const std::string unixFolder = unixPathOf(folder);
    const std::string unixWitness = unixPathOf(witness);
    if (unixFolder.empty() || unixWitness.empty())
        return false;
    std::string command =
        std::string("chmod ") + mode + " \"" + unixFolder + "\" \"" + unixWitness + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA("Z:\\bin\\chmod", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int wait = 0; wait < 2000 && takesNewFiles(witness) != takesFiles; ++wait)
        Sleep(10);
    return takesNewFiles(witness) == takesFiles;
}

// A copy of the DLL in a folder of its own inside the test's, with a
// writable settings file without a number, which takes the capacity in force.
class NoNewFileBesideTest : public LifecycleTest {
protected:
    void TearDown() override
    {
        unloadPluginLibrary(copy);
        if (locked)
            changeUnixMode(inner, "0755", true);
        LifecycleTest::TearDown();
    }

    // With null for the settings, there is no settings file.
    void makeCopyIn(const std::string& innerFolder, const char* settingsText = "none")
    {
        inner = innerFolder;
        ASSERT_TRUE(CreateDirectoryA(inner.c_str(), nullptr)) << inner;
        ASSERT_TRUE(copyBuiltDll(inner + "\\history.dll"));
        if (settingsText != nullptr)
            writeFile(settings(), settingsText);
    }
    void loadCopy() { ASSERT_TRUE(loadPluginLibrary(inner + "\\history.dll", copy)); }
    std::string settings() const { return inner + "\\history.ini"; }
    // Sets the capacity in the copy's dialog, unless chosen is null.
    void setInTheDialog(const char* chosen)
    {
        if (chosen != nullptr)
            chooseSize(copy.getConfig, chosen);
    }

    std::string inner;
    bool locked = false;
    PluginLibrary copy;
};

struct NoNewFileCase {
    const char* name;
    const char* settings;  // null: no settings file
    const char* chosen;  // in the dialog; null: nothing
    const char* saved;
};

// A file without a number takes the capacity in place; a number set in the
// dialog, which would go to a new file beside the settings file, goes into
// the file itself.
const NoNewFileCase IN_PLACE_CASES[] = {
    {"NoNumber", "none", nullptr, "100"},
    {"NumberSetInTheDialog", "250", "42", "42"},
};

class LongFolderTest : public NoNewFileBesideTest,
                       public ::testing::WithParamInterface<NoNewFileCase> {};

// The DLL's and the settings file's paths just fit in MAX_PATH; their
// folder's does not fit GetTempFileNameA. A settings file that is not there
// is made.
TEST_P(LongFolderTest, SettingsFileGetsTheNumber)
{
    const NoNewFileCase& c = GetParam();
    if (c.chosen != nullptr && !haveDisplay())
        GTEST_SKIP() << NO_DISPLAY_REASON;
    unload();
    const std::size_t LONGEST_FOLDER = MAX_PATH - 1 - std::strlen("\\history.dll");
    const std::string base = folder.path() + "\\";
    ASSERT_LT(base.size(), LONGEST_FOLDER);
    makeCopyIn(base + std::string(LONGEST_FOLDER - base.size(), 'f'), c.settings);
    ASSERT_GT(inner.size() + 1, static_cast<std::size_t>(MAX_PATH - 14));
    loadCopy();
    ASSERT_NE(swapImport(copy.module, "kernel32.dll", "GetTempFileNameA",
                         reinterpret_cast<void*>(temporaryNameAsWindowsGivesIt)),
              nullptr);
    setInTheDialog(c.chosen);
    unloadPluginLibrary(copy);

    EXPECT_EQ(readFile(settings()), c.saved);
    EXPECT_EQ(namesIn(inner), DLL_AND_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(Files, LongFolderTest,
                         ::testing::Values(IN_PLACE_CASES[0], IN_PLACE_CASES[1],
                                           NoNewFileCase{"NoFile", nullptr, nullptr, "100"}),
                         caseName<NoNewFileCase>);

class LockedFolderTest : public NoNewFileBesideTest,
                         public ::testing::WithParamInterface<NoNewFileCase> {};

// Wine's GetTempFileNameA answers a name in such a folder, but makes no file.
TEST_P(LockedFolderTest, FolderWithoutTheRightToCreateFilesGetsTheNumberInPlace)
{
    const NoNewFileCase& c = GetParam();
    if (runsAsUnixRoot())
        GTEST_SKIP() << "run as root, whom no folder's permissions stop: "
                        "scripts/test.sh runs it again as an ordinary user";
    if (c.chosen != nullptr && !haveDisplay())
        GTEST_SKIP() << NO_DISPLAY_REASON;
    unload();
    makeCopyIn(folder.file("locked"), c.settings);
    locked = true;
    ASSERT_TRUE(changeUnixMode(inner, "0555", false)) << "the folder still takes new files";
    loadCopy();
    setInTheDialog(c.chosen);
    unloadPluginLibrary(copy);

    EXPECT_EQ(readFile(settings()), c.saved);
    EXPECT_EQ(namesIn(inner), DLL_AND_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(Files, LockedFolderTest, ::testing::ValuesIn(IN_PLACE_CASES),
                         caseName<NoNewFileCase>);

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

// Starts one of the test programs beside this one; null when it cannot.
HANDLE startProgram(const std::string& name, const std::string& arguments)
{
    std::string command = "\"" + programFolder() + "\\" + name + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

const DWORD PROGRAM_TIMEOUT_MS = 60000;

// Waits for the program to end, or ends it when it does not, and answers
// its exit code.
DWORD exitCodeOf(HANDLE process)
{
    DWORD exitCode = STILL_ACTIVE;
    if (WaitForSingleObject(process, PROGRAM_TIMEOUT_MS) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &exitCode);
    else
        TerminateProcess(process, 99);
    CloseHandle(process);
    return exitCode;
}

// Runs the probe program on the DLL and answers its exit code.
DWORD runInitProbe(const std::string& dll)
{
    const HANDLE process = startProgram("init_probe.exe", "\"" + dll + "\"");
    return process == nullptr ? GetLastError() : exitCodeOf(process);
}

TEST_F(LifecycleTest, SecondCopyInTheSameProcessRefusesWithoutAskingTheHost)
{
    ASSERT_NE(start(), nullptr);
    const std::string secondPath = folder.file("history-copy.dll");
    ASSERT_TRUE(CopyFileA(dllPath().c_str(), secondPath.c_str(), FALSE));
    PluginLibrary second;
    ASSERT_TRUE(loadPluginLibrary(secondPath, second));

    fakeHost.resolvedNames.clear();
    EXPECT_EQ(second.initPlugin(fakeHostResolver), nullptr);
    EXPECT_TRUE(fakeHost.resolvedNames.empty());

    // Capture goes on in the second copy, apart from the first copy's lines.
    const std::string line = "<b> into the second copy|";
    EXPECT_TRUE(
        second.onPublicMessage(nullptr, line.data(), static_cast<std::int32_t>(line.size())));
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

// 250 and then well over a GiB of NUL bytes, more than a string can hold:
// the number is read and nothing after it, so the load is quick and goes on
// to take the instance mutex. The file is sparse, so making it is quick too.
TEST_F(LifecycleTest, HugeSettingsFileCostsTheLoadNothing)
{
    const LONG HUGE_FILE_BYTES = 1200L * 1024 * 1024;
    unload();
    writeFile(settingsPath(), "250");
    const HANDLE file = CreateFileA(settingsPath().c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const bool extended =
        SetFilePointer(file, HUGE_FILE_BYTES, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
        SetEndOfFile(file);
    CloseHandle(file);
    ASSERT_TRUE(extended);

    const DWORD started = GetTickCount();
    load();
    const DWORD loadMs = GetTickCount() - started;
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(keptOf(260), 250u);
    // Reading the whole file takes seconds here.
    EXPECT_LT(loadMs, 1000u);
    EXPECT_EQ(runInitProbe(dllPath()), PROBE_REFUSED_UNASKED);
}

// A process of its own that loads the DLL and unloads it on cue, round after
// round (unload_probe), setting the capacity in the dialog when given one.
class UnloadProbe {
public:
    UnloadProbe(const std::string& dll, const std::string& events, const std::string& unloadCue,
                int rounds, const std::string& capacity = "")
        : load_(CreateEventA(nullptr, FALSE, FALSE, (events + "-load").c_str())),
          loaded_(CreateEventA(nullptr, FALSE, FALSE, (events + "-loaded").c_str())),
          unloaded_(CreateEventA(nullptr, FALSE, FALSE, (events + "-unloaded").c_str())),
          process_(startProgram("unload_probe.exe", "\"" + dll + "\" " + events + " " + unloadCue +
                                                        " " + std::to_string(rounds) + " " +
                                                        capacity))
    {
    }
    ~UnloadProbe()
    {
        // A test that stopped early gives no more cues.
        if (process_ != nullptr && ::testing::Test::HasFailure()) {
            TerminateProcess(process_, 99);
            CloseHandle(process_);
        } else if (process_ != nullptr) {
            EXPECT_EQ(exitCodeOf(process_), 0u) << "unload probe";
        }
        for (HANDLE event : {load_, loaded_, unloaded_})
            CloseHandle(event);
    }
    UnloadProbe(const UnloadProbe&) = delete;
    UnloadProbe& operator=(const UnloadProbe&) = delete;

    bool started() const { return process_ != nullptr; }
    bool load() { return SetEvent(load_) && cued(loaded_); }
    bool unloaded() { return cued(unloaded_); }

private:
    static bool cued(HANDLE event)
    {
        return WaitForSingleObject(event, PROGRAM_TIMEOUT_MS) == WAIT_OBJECT_0;
    }

    HANDLE load_;
    HANDLE loaded_;
    HANDLE unloaded_;
    HANDLE process_;
};

// How many rounds the test of hubs unloading together runs:
// HISTORY_UNLOAD_ROUNDS, or 40: a replace left behind shows in the first few.
int unloadRounds()
{
    char rounds[16] = {};
    const DWORD length = GetEnvironmentVariableA("HISTORY_UNLOAD_ROUNDS", rounds, sizeof rounds);
    const int asked = length > 0 && length < sizeof rounds ? std::atoi(rounds) : 0;
    return asked > 0 ? asked : 40;
}

struct TogetherCase {
    const char* name;
    std::vector<std::string> setInTheDialog;  // by each hub; empty: it sets nothing
    std::vector<std::string> saved;  // what the file may hold after
};

class UnloadingTogetherTest : public LifecycleTest,
                              public ::testing::WithParamInterface<TogetherCase> {};

// Hubs that loaded the same DLL file, which holds "0250", unload at the same
// moment, each with the number its operator set, or none. Wine's replace
// takes the file away for a moment, and a hub that finds no file then makes
// it with its own number: a replace that finds a file made meanwhile puts
// the operator's number over it, unless that hub is still writing it, and a
// temporary file that could not take the file's place is taken away.
TEST_P(UnloadingTogetherTest, LeaveOneWholeNumberAndNoOtherFile)
{
    if (!haveDisplay())
        GTEST_SKIP() << NO_DISPLAY_REASON;
    const TogetherCase& c = GetParam();
    const int rounds = unloadRounds();
    unload();
    const std::string events = "history-test-" + std::to_string(GetCurrentProcessId());
    const std::string unloadCue = events + "-unload";
    const HANDLE unloadAll = CreateEventA(nullptr, TRUE, FALSE, unloadCue.c_str());
    ASSERT_NE(unloadAll, nullptr);
    {
        std::vector<std::unique_ptr<UnloadProbe>> hubs;
        for (const std::string& capacity : c.setInTheDialog) {
            hubs.push_back(std::make_unique<UnloadProbe>(dllPath(),
                                                         events + "-" + std::to_string(hubs.size()),
                                                         unloadCue, rounds, capacity));
            ASSERT_TRUE(hubs.back()->started());
        }
        for (int round = 1; round <= rounds; ++round) {
            writeFile(settingsPath(), "0250");
            for (const auto& hub : hubs)
                ASSERT_TRUE(hub->load()) << "round " << round;
            SetEvent(unloadAll);
            for (const auto& hub : hubs)
                ASSERT_TRUE(hub->unloaded()) << "round " << round;
            ResetEvent(unloadAll);

            const std::string saved = readFile(settingsPath());
            ASSERT_NE(std::find(c.saved.begin(), c.saved.end(), saved), c.saved.end())
                << "round " << round << ": \"" << saved << "\"";
            ASSERT_EQ(namesLeftByThePlugin(folder.path()), DLL_AND_SETTINGS) << "round " << round;
        }
    }
    CloseHandle(unloadAll);
}

INSTANTIATE_TEST_SUITE_P(Hubs, UnloadingTogetherTest,
                         ::testing::Values(TogetherCase{"OneAlone", {"7"}, {"7"}},
                                           TogetherCase{"TwoThatSetTheirNumbers",
                                                        {"4294967295", "7"},
                                                        {"4294967295", "7"}},
                                           TogetherCase{"OneThatSetItsNumberOneThatDidNot",
                                                        {"4294967295", ""},
                                                        {"4294967295", "250"}}),
                         caseName<TogetherCase>);

struct LaterCopyCase {
    const char* name;
    const char* foundAtLoad;  // by the copy that unloads last
    bool savedMeanwhile;  // by another copy
    const char* saved;
};

class LaterCopyTest : public LifecycleTest, public ::testing::WithParamInterface<LaterCopyCase> {};

// Another hub loaded the same DLL file earlier and unloads later. This one
// saves 300 meanwhile: it found that number, and no file at its unload. The
// later one writes over it only with a number the operator set.
TEST_P(LaterCopyTest, LeavesAnotherCopysNumber)
{
    const LaterCopyCase& c = GetParam();
    unload();
    const std::string events = "history-later-" + std::to_string(GetCurrentProcessId());
    const std::string unloadCue = events + "-unload";
    const HANDLE unloadLater = CreateEventA(nullptr, TRUE, FALSE, unloadCue.c_str());
    ASSERT_NE(unloadLater, nullptr);
    {
        UnloadProbe later(dllPath(), events, unloadCue, 1);
        ASSERT_TRUE(later.started());
        writeFile(settingsPath(), c.foundAtLoad);
        ASSERT_TRUE(later.load());
        if (c.savedMeanwhile) {
            writeFile(settingsPath(), "300");
            load();
            ASSERT_TRUE(DeleteFileA(settingsPath().c_str()));
            unload();
            EXPECT_EQ(readFile(settingsPath()), "300");
        }
        SetEvent(unloadLater);
        ASSERT_TRUE(later.unloaded());
        EXPECT_EQ(readFile(settingsPath()), c.saved);
        EXPECT_EQ(namesIn(folder.path()), DLL_AND_SETTINGS);
    }
    CloseHandle(unloadLater);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, LaterCopyTest,
    ::testing::Values(LaterCopyCase{"BareNumber", "250", true, "300"},
                      LaterCopyCase{"NumberWithALineEnd", "250\r\n", true, "300"},
                      LaterCopyCase{"NumberWithALineEndAlone", "250\r\n", false, "250\r\n"},
                      LaterCopyCase{"NoNumber", "many", true, "300"},
                      LaterCopyCase{"NoNumberAlone", "many", false, "100"}),
    caseName<LaterCopyCase>);

// The module frees its stored lines when it is unloaded; a process that is
// ending takes them with its memory, so exit does not wait for them. The
// settings are saved both ways.
TEST_F(LifecycleTest, EndingProcessSavesTheSettingsWithoutFreeingTheLines)
{
    struct Ending {
        const char* how;
        bool freesLines;
    };
    unload();
    const std::string freesFile = folder.file("frees");
    for (const Ending ending : {Ending{"unload", true}, Ending{"exit", false}}) {
        DeleteFileA(settingsPath().c_str());
        const HANDLE probe = startProgram(
            "exit_probe.exe", "\"" + dllPath() + "\" 150 " + ending.how + " \"" + freesFile + "\"");
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(exitCodeOf(probe), 0u) << ending.how;
        EXPECT_EQ(!readFile(freesFile).empty(), ending.freesLines) << ending.how;
        EXPECT_EQ(readFile(settingsPath()), "100") << ending.how;
    }
}

// A reply of some 1.5 MB keeps its block for the next; an unload gives it
// back with the lines, so that loading and unloading over and over costs
// nothing that stays.
TEST_F(LifecycleTest, UnloadGivesTheKeptReplyBlockBack)
{
    const std::string line =
        "<alice> did anyone catch the notes for the new build? they're up on the wiki|";
    std::size_t afterFirst = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
        restartWithSettings("15000");
        for (int i = 0; i < 15000; ++i)
            say(line);
        EXPECT_GT(askHistory().size(), 1500000u);
        fakeHost = FakeHost{};
        unload();
        if (cycle == 0)
            afterFirst = committedPrivateBytes();
        load();
    }
    EXPECT_LT(committedPrivateBytes(), afterFirst + 1024 * 1024);
}

}  // namespace
