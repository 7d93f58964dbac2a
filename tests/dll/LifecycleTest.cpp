#include "testkit/CommittedMemory.h"
#include "tests/support/ModuleImports.h"
#include "tests/support/InitProbe.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/TestValues.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

INSTANTIATE_TEST_SUITE_P(Files, SettingsFileTest,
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
// the number then goes into the file itself. "0030" loads as 30 and is
// saved as "30".
TEST_P(HeldAtUnloadTest, FileTakesTheNumberAllTheSame)
{
    unload();
    writeFile(settingsPath(), "0030");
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

    EXPECT_EQ(readFile(settingsPath()), "30");
    EXPECT_EQ(namesLeftByThePlugin(folder.path()), DLL_AND_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(Unloads, HeldAtUnloadTest,
                         ::testing::Values(HeldAtUnloadCase{"HeldByAReader", true},
                                           HeldAtUnloadCase{"NotHeld", false}),
                         caseName<HeldAtUnloadCase>);

struct EditCase {
    const char* name;
    const char* atLoad;
    const char* saved;
};

class EditWhileRunningTest : public LifecycleTest,
                             public ::testing::WithParamInterface<EditCase> {};

// A number the operator puts in the file while the hub runs survives an
// unload that has nothing to say; one that found the file to be rewritten
// writes its own.
TEST_P(EditWhileRunningTest, SurvivesUnlessTheFileWasToBeRewritten)
{
    unload();
    writeFile(settingsPath(), GetParam().atLoad);
    load();
    writeFile(settingsPath(), "42");
    unload();
    EXPECT_EQ(readFile(settingsPath()), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Files, EditWhileRunningTest,
                         ::testing::Values(EditCase{"BareNumber", "250", "42"},
                                           EditCase{"NumberWithALineEnd", "250\r\n", "250"},
                                           EditCase{"NoNumber", "many", "100"}),
                         caseName<EditCase>);

struct UnwritableCase {
    const char* name;
    bool folderInItsPlace;  // else a read-only file
};

class UnwritableSettingsTest : public LifecycleTest,
                               public ::testing::WithParamInterface<UnwritableCase> {};

// "0250" loads as 250 and would be saved as "250", so the file tells
// whether a save replaced it. Wine's ReplaceFileA would move a folder aside.
TEST_P(UnwritableSettingsTest, SaveLeavesItAsItIs)
{
    unload();
    const std::string settings =
        GetParam().folderInItsPlace ? settingsPath() + "\\history.ini" : settingsPath();
    if (GetParam().folderInItsPlace) {
        DeleteFileA(settingsPath().c_str());
        ASSERT_TRUE(CreateDirectoryA(settingsPath().c_str(), nullptr));
    }
    writeFile(settings, "0250");
    if (!GetParam().folderInItsPlace)
        SetFileAttributesA(settings.c_str(), FILE_ATTRIBUTE_READONLY);
    load();
    unload();

    EXPECT_EQ(readFile(settings), "0250");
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

bool takesNewFiles(const std::string& folder)
{
    const HANDLE probe = CreateFileA((folder + "\\probe").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(probe);
    return true;
}

// Runs chmod on the Unix folder beneath a Windows path, and answers whether
// the folder then takes new files or not as wanted. Wine gives no handle to
// wait on for a Unix process, so the folder itself is watched.
bool changeUnixMode(const std::string& folder, const char* mode, bool takesFiles)
{
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr)
        return false;
    const std::wstring wide(folder.begin(), folder.end());
    char* const unixPath = unixFileName(wide.c_str());
    if (unixPath == nullptr)
        return false;
    std::string command = std::string("chmod ") + mode + " \"" + unixPath + "\"";
    HeapFree(GetProcessHeap(), 0, unixPath);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA("Z:\\bin\\chmod", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int wait = 0; wait < 500 && takesNewFiles(folder) != takesFiles; ++wait)
        Sleep(10);
    return takesNewFiles(folder) == takesFiles;
}

// A copy of the DLL in a folder of its own inside the test's, with a
// writable settings file holding "0250", which would be saved as "250".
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
    void makeCopyIn(const std::string& innerFolder, const char* settingsText = "0250")
    {
        inner = innerFolder;
        ASSERT_TRUE(CreateDirectoryA(inner.c_str(), nullptr)) << inner;
        ASSERT_TRUE(copyBuiltDll(inner + "\\history.dll"));
        if (settingsText != nullptr)
            writeFile(settings(), settingsText);
    }
    void loadCopy() { ASSERT_TRUE(loadPluginLibrary(inner + "\\history.dll", copy)); }
    std::string settings() const { return inner + "\\history.ini"; }

    std::string inner;
    bool locked = false;
    PluginLibrary copy;
};

struct LongFolderCase {
    const char* name;
    const char* settings;  // null: no settings file
    const char* saved;
};

class LongFolderTest : public NoNewFileBesideTest,
                       public ::testing::WithParamInterface<LongFolderCase> {};

// The DLL's and the settings file's paths just fit in MAX_PATH; their
// folder's does not fit GetTempFileNameA. A file that is there takes the
// number in place; one that is not is made.
TEST_P(LongFolderTest, SettingsFileGetsTheNumber)
{
    unload();
    const std::size_t LONGEST_FOLDER = MAX_PATH - 1 - std::strlen("\\history.dll");
    const std::string base = folder.path() + "\\";
    ASSERT_LT(base.size(), LONGEST_FOLDER);
    makeCopyIn(base + std::string(LONGEST_FOLDER - base.size(), 'f'), GetParam().settings);
    ASSERT_GT(inner.size() + 1, static_cast<std::size_t>(MAX_PATH - 14));
    loadCopy();
    ASSERT_NE(swapImport(copy.module, "kernel32.dll", "GetTempFileNameA",
                         reinterpret_cast<void*>(temporaryNameAsWindowsGivesIt)),
              nullptr);
    unloadPluginLibrary(copy);

    EXPECT_EQ(readFile(settings()), GetParam().saved);
    EXPECT_EQ(namesIn(inner), DLL_AND_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(Files, LongFolderTest,
                         ::testing::Values(LongFolderCase{"NumberToRewrite", "0250", "250"},
                                           LongFolderCase{"NoFile", nullptr, "100"}),
                         caseName<LongFolderCase>);

// Wine's GetTempFileNameA answers a name in such a folder, but makes no file.
TEST_F(NoNewFileBesideTest, FolderWithoutTheRightToCreateFilesGetsTheNumberInPlace)
{
    if (runsAsUnixRoot())
        GTEST_SKIP() << "run as root, whom no folder's permissions stop";
    unload();
    makeCopyIn(folder.file("locked"));
    locked = true;
    ASSERT_TRUE(changeUnixMode(inner, "0555", false)) << "the folder still takes new files";
    loadCopy();
    unloadPluginLibrary(copy);

    EXPECT_EQ(readFile(settings()), "250");
    EXPECT_EQ(namesIn(inner), DLL_AND_SETTINGS);
}

// Wine stores a file's hidden attribute where the file system takes extended
// attributes, so this shows the attributes kept (Wine's ReplaceFileA carries
// none over; the plugin gives them to the new file itself). Wine keeps no
// access list of a file beyond its Unix permissions, so that the operator's
// access list is kept shows on Windows only.
TEST_F(LifecycleTest, SaveKeepsTheAttributesSetOnTheFile)
{
    unload();
    writeFile(settingsPath(), "0250");
    SetFileAttributesA(settingsPath().c_str(), FILE_ATTRIBUTE_HIDDEN);
    if ((GetFileAttributesA(settingsPath().c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0)
        GTEST_SKIP() << "this file system keeps no hidden attribute";
    load();
    unload();

    EXPECT_EQ(readFile(settingsPath()), "250");
    EXPECT_NE(GetFileAttributesA(settingsPath().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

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
// round (unload_probe).
class UnloadProbe {
public:
    UnloadProbe(const std::string& dll, const std::string& events, const std::string& unloadCue,
                int rounds)
        : load_(CreateEventA(nullptr, FALSE, FALSE, (events + "-load").c_str())),
          loaded_(CreateEventA(nullptr, FALSE, FALSE, (events + "-loaded").c_str())),
          unloaded_(CreateEventA(nullptr, FALSE, FALSE, (events + "-unloaded").c_str())),
          process_(startProgram("unload_probe.exe", "\"" + dll + "\" " + events + " " + unloadCue +
                                                        " " + std::to_string(rounds)))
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

// Two hubs that loaded the same DLL file unload at the same moment, each
// saving its own capacity: each found its number with a line end, which the
// save rewrites. "0250" is in the file while they run, so a round in which
// neither saved shows too.
TEST_F(LifecycleTest, TwoProcessesUnloadingTogetherLeaveOneOfTheirNumbersWhole)
{
    const int ROUNDS = 100;
    unload();
    const std::string events = "history-test-" + std::to_string(GetCurrentProcessId());
    const std::string unloadCue = events + "-unload";
    const HANDLE unloadAll = CreateEventA(nullptr, TRUE, FALSE, unloadCue.c_str());
    ASSERT_NE(unloadAll, nullptr);
    {
        UnloadProbe largest(dllPath(), events + "-largest", unloadCue, ROUNDS);
        UnloadProbe seven(dllPath(), events + "-seven", unloadCue, ROUNDS);
        ASSERT_TRUE(largest.started() && seven.started());
        for (int round = 1; round <= ROUNDS; ++round) {
            writeFile(settingsPath(), "4294967295\r\n");
            ASSERT_TRUE(largest.load());
            writeFile(settingsPath(), "7\r\n");
            ASSERT_TRUE(seven.load());
            writeFile(settingsPath(), "0250");
            SetEvent(unloadAll);
            ASSERT_TRUE(largest.unloaded() && seven.unloaded());
            ResetEvent(unloadAll);

            const std::string saved = readFile(settingsPath());
            ASSERT_TRUE(saved == "4294967295" || saved == "7")
                << "round " << round << ": \"" << saved << "\"";
            ASSERT_EQ(namesLeftByThePlugin(folder.path()), DLL_AND_SETTINGS) << "round " << round;
        }
    }
    CloseHandle(unloadAll);
}

struct LaterCopyCase {
    const char* name;
    const char* foundAtLoad;  // by the copy that unloads last
    const char* saved;
};

class LaterCopyTest : public LifecycleTest, public ::testing::WithParamInterface<LaterCopyCase> {};

// Another hub loaded the same DLL file earlier and unloads later. This one
// saves 30; the later one writes over it only if it has something to say.
TEST_P(LaterCopyTest, WritesOverAnotherCopysNumberOnlyWithOneOfItsOwn)
{
    unload();
    const std::string events = "history-later-" + std::to_string(GetCurrentProcessId());
    const std::string unloadCue = events + "-unload";
    const HANDLE unloadLater = CreateEventA(nullptr, TRUE, FALSE, unloadCue.c_str());
    ASSERT_NE(unloadLater, nullptr);
    {
        UnloadProbe later(dllPath(), events, unloadCue, 1);
        ASSERT_TRUE(later.started());
        writeFile(settingsPath(), GetParam().foundAtLoad);
        ASSERT_TRUE(later.load());
        writeFile(settingsPath(), "0030");
        load();
        unload();
        EXPECT_EQ(readFile(settingsPath()), "30");
        SetEvent(unloadLater);
        ASSERT_TRUE(later.unloaded());
        EXPECT_EQ(readFile(settingsPath()), GetParam().saved);
    }
    CloseHandle(unloadLater);
}

INSTANTIATE_TEST_SUITE_P(Copies, LaterCopyTest,
                         ::testing::Values(LaterCopyCase{"ChangedNothing", "250", "30"},
                                           LaterCopyCase{"FoundANumberToRewrite", "250\r\n",
                                                         "250"}),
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
