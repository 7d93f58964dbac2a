// The DLL entry point and the settings file, linked into this program. The
// settings are read and written with fixed buffers, so load and save ask for
// no memory at all: here a block they asked for would be refused, and none
// may be asked for. The module's calls to the system go through this
// program's import table, where a fake can answer what Wine never does.

#include "FailingAllocator.h"

#include "history/HistoryBuffer.h"
#include "module/ProcessState.h"
#include "tests/support/ModuleImports.h"
#include "tests/support/PluginFixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The module's entry point, here an ordinary function of this program.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

bool instanceMutexExists()
{
    SetLastError(0);
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, "TivoraVivuvozIzuzOr");
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(mutex);
    return existed;
}

const std::vector<std::string> DLL_AND_SETTINGS = {"history.dll", "history.ini"};

// The entry point is handed a copy of the DLL, mapped but not started, so
// that the settings file is that copy's, in a folder of the test's own.
// "0250" loads as 250 and stays as it is unless the operator sets a number,
// so the file tells whether a save replaced it.
class ModuleAllocationFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string copy = folder.file("history.dll");
        ASSERT_TRUE(copyBuiltDll(copy));
        module = LoadLibraryExA(copy.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(module, nullptr);
        writeFile(settingsPath(), "0250");
        setCapacity(EntryPointBuffer{}, 100);
    }
    void TearDown() override
    {
        for (const auto& swapped : swappedImports)
            swapImport(GetModuleHandleA(nullptr), "kernel32.dll", swapped.first, swapped.second);
        stopFailingAllocations();
        FreeLibrary(module);
    }

    // The entry point with the very next block refused, should it ask for
    // one; answers what it answered.
    BOOL callWithNoMemory(DWORD reason)
    {
        const unsigned long before = allocationsMade();
        failNthAllocation(1);
        const BOOL answer = DllMain(module, reason, nullptr);
        stopFailingAllocations();
        EXPECT_EQ(allocationsMade(), before) << "asked for a block";
        return answer;
    }

    // Puts fake in place of this program's import of a kernel32 function
    // until the test ends; answers the function itself.
    void* fakeImport(const char* function, void* fake)
    {
        void* const real = swapImport(GetModuleHandleA(nullptr), "kernel32.dll", function, fake);
        EXPECT_NE(real, nullptr) << function;
        if (real != nullptr)
            swappedImports.emplace_back(function, real);
        return real;
    }

    std::string settingsPath() const { return folder.file("history.ini"); }

    // What the configuration dialog's OK does.
    static void setByOperator(std::uint32_t capacity)
    {
        setCapacity(EntryPointBuffer{}, capacity);
        processState.capacitySetByOperator = true;
    }

    TemporaryFolder folder;
    HMODULE module = nullptr;
    std::vector<std::pair<const char*, void*>> swappedImports;
};

TEST_F(ModuleAllocationFailureTest, LoadReadsTheCapacityAndTakesTheMutexWithNoMemoryToBeHad)
{
    EXPECT_TRUE(callWithNoMemory(DLL_PROCESS_ATTACH));
    EXPECT_EQ(getCapacity(EntryPointBuffer{}), 250u);
    EXPECT_TRUE(instanceMutexExists());
    EXPECT_FALSE(processState.alreadyLoaded);
    DllMain(module, DLL_PROCESS_DETACH, nullptr);
}

TEST_F(ModuleAllocationFailureTest, UnloadSavesTheCapacityAndLetsTheMutexGoWithNoMemoryToBeHad)
{
    ASSERT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));
    setByOperator(42);
    callWithNoMemory(DLL_PROCESS_DETACH);
    EXPECT_FALSE(instanceMutexExists());
    EXPECT_EQ(readFile(settingsPath()), "42");
    EXPECT_EQ(namesIn(folder.path()), DLL_AND_SETTINGS);
}

// What a failed replace has done with the file it was to replace.
enum class OldFile { Kept, Deleted, MovedAside, ReplacedByAnotherHub };

// What the fakes below answer.
BOOL(WINAPI* realMove)(LPCSTR, LPCSTR, DWORD) = nullptr;
DWORD replaceError = 0;
OldFile replaceLeaves = OldFile::Kept;
bool moveWorks = false;
unsigned long locksDeleted = 0;

// Where the fake replace moves the old file; Windows picks a name of its own.
std::string movedAside(const std::string& replaced)
{
    return replaced + ".aside";
}

// A second hub that finds no file while the replace has taken it away makes
// it with its own number.
BOOL WINAPI replaceFailing(LPCSTR replaced, LPCSTR, LPCSTR, DWORD, LPVOID, LPVOID)
{
    if (replaceLeaves == OldFile::Deleted || replaceLeaves == OldFile::ReplacedByAnotherHub)
        DeleteFileA(replaced);
    else if (replaceLeaves == OldFile::MovedAside)
        realMove(replaced, movedAside(replaced).c_str(), 0);
    if (replaceLeaves == OldFile::ReplacedByAnotherHub)
        writeFile(replaced, "7");
    SetLastError(replaceError);
    return FALSE;
}

BOOL WINAPI moveAsPlanned(LPCSTR from, LPCSTR to, DWORD flags)
{
    if (moveWorks)
        return realMove(from, to, flags);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOL WINAPI lockSetUpFailing(LPCRITICAL_SECTION, DWORD)
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
}

void WINAPI lockDeletionCounted(LPCRITICAL_SECTION)
{
    ++locksDeleted;
}

struct ReplaceCase {
    const char* name;
    DWORD error;
    OldFile oldFile;
    bool moveWorks;
};

class FailedReplaceTest : public ModuleAllocationFailureTest,
                          public ::testing::WithParamInterface<ReplaceCase> {};

// Windows' ReplaceFileA fails in ways that Wine's does not show, two of them
// after taking the file it was to replace from its path: 1176 deletes it,
// and 1177 leaves it under another name; 1175, a file held open, leaves it
// where it was, and the number goes into it in place. Wine's fails with 1176
// when a second hub has made the file meanwhile. The operator's number goes
// in whole, the old file moved aside is left as it is, and no temporary file
// is left, whatever failed.
TEST_P(FailedReplaceTest, LeavesOneWholeNumberAndNoTemporaryFile)
{
    const ReplaceCase& c = GetParam();
    replaceError = c.error;
    replaceLeaves = c.oldFile;
    moveWorks = c.moveWorks;
    ASSERT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));
    setByOperator(42);
    fakeImport("ReplaceFileA", reinterpret_cast<void*>(replaceFailing));
    realMove = reinterpret_cast<BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD)>(
        fakeImport("MoveFileExA", reinterpret_cast<void*>(moveAsPlanned)));
    ASSERT_NE(realMove, nullptr);
    callWithNoMemory(DLL_PROCESS_DETACH);

    std::vector<std::string> expected = DLL_AND_SETTINGS;
    if (c.oldFile == OldFile::MovedAside) {
        expected.push_back("history.ini.aside");
        EXPECT_EQ(readFile(movedAside(settingsPath())), "0250");
    }
    EXPECT_EQ(namesIn(folder.path()), expected);
    EXPECT_EQ(readFile(settingsPath()), "42");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedReplaceTest,
    ::testing::Values(
        ReplaceCase{"OldFileKept", ERROR_UNABLE_TO_REMOVE_REPLACED, OldFile::Kept, true},
        ReplaceCase{"OldFileGoneNewOneMoved", ERROR_UNABLE_TO_MOVE_REPLACEMENT, OldFile::Deleted,
                    true},
        ReplaceCase{"OldFileGoneNewOneStuck", ERROR_UNABLE_TO_MOVE_REPLACEMENT, OldFile::Deleted,
                    false},
        ReplaceCase{"OldFileAsideNewOneMoved", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
                    OldFile::MovedAside, true},
        ReplaceCase{"OldFileAsideNewOneStuck", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
                    OldFile::MovedAside, false},
        ReplaceCase{"AnotherHubsFileOverTheOperatorsNumber", ERROR_UNABLE_TO_MOVE_REPLACEMENT,
                    OldFile::ReplacedByAnotherHub, true},
        ReplaceCase{"AnotherHubsFileAndNoMove", ERROR_UNABLE_TO_MOVE_REPLACEMENT,
                    OldFile::ReplacedByAnotherHub, false}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// The one call, counted from 1, that a fake below fails, and its error; every
// other call reaches the real function.
unsigned long callsMade = 0;
unsigned long failingCall = 0;
DWORD failure = 0;
void* realFunction = nullptr;

bool failsNow()
{
    if (++callsMade != failingCall)
        return false;
    SetLastError(failure);
    return true;
}

template <typename Function>
Function real()
{
    return reinterpret_cast<Function>(realFunction);
}

HANDLE WINAPI openFailingOnce(LPCSTR name, DWORD access, DWORD share,
                              LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                              HANDLE model)
{
    return failsNow() ? INVALID_HANDLE_VALUE
                      : real<decltype(&CreateFileA)>()(name, access, share, security, disposition,
                                                       flags, model);
}

BOOL WINAPI readFailingOnce(HANDLE file, LPVOID bytes, DWORD count, LPDWORD got,
                            LPOVERLAPPED overlapped)
{
    if (!failsNow())
        return real<decltype(&ReadFile)>()(file, bytes, count, got, overlapped);
    *got = 0;
    return FALSE;
}

BOOL WINAPI writeFailingOnce(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                             LPOVERLAPPED overlapped)
{
    if (!failsNow())
        return real<decltype(&WriteFile)>()(file, bytes, count, written, overlapped);
    *written = 0;
    return FALSE;
}

BOOL WINAPI endFailingOnce(HANDLE file)
{
    return failsNow() ? FALSE : real<decltype(&SetEndOfFile)>()(file);
}

UINT WINAPI noTemporaryName(LPCSTR, LPCSTR, UINT, LPSTR)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
}

void* failingOnce(const std::string& function)
{
    if (function == "CreateFileA")
        return reinterpret_cast<void*>(openFailingOnce);
    if (function == "ReadFile")
        return reinterpret_cast<void*>(readFailingOnce);
    if (function == "WriteFile")
        return reinterpret_cast<void*>(writeFailingOnce);
    return reinterpret_cast<void*>(endFailingOnce);
}

class OneFailingCallTest : public ModuleAllocationFailureTest {
protected:
    // The call of function (one of those above) that fails with error.
    void failCall(const char* function, unsigned long call, DWORD error)
    {
        callsMade = 0;
        failingCall = call;
        failure = error;
        realFunction = fakeImport(function, failingOnce(function));
        ASSERT_NE(realFunction, nullptr);
    }
};

struct LoadFailureCase {
    const char* name;
    const char* function;
    unsigned long failingCall;
    DWORD error;
    std::uint32_t chosen;  // set by the operator during the run; 0: none
    const char* saved;
};

class LoadFailureTest : public OneFailingCallTest,
                        public ::testing::WithParamInterface<LoadFailureCase> {};

// A settings file there at load that could not be opened, or read whole,
// may hold the operator's number: the run has the default, and the save
// leaves the file as it is unless the operator chose a number meanwhile. A
// path that is not there counts as a missing file, so the file found there
// at unload is another copy's, and an unchanged number leaves it too.
TEST_P(LoadFailureTest, LeavesTheFileUnlessTheOperatorChoseANumber)
{
    const LoadFailureCase& c = GetParam();
    failCall(c.function, c.failingCall, c.error);
    ASSERT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(getCapacity(EntryPointBuffer{}), 100u);
    if (c.chosen != 0)
        setByOperator(c.chosen);
    callWithNoMemory(DLL_PROCESS_DETACH);
    EXPECT_EQ(readFile(settingsPath()), c.saved);
    EXPECT_EQ(namesIn(folder.path()), DLL_AND_SETTINGS);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LoadFailureTest,
    ::testing::Values(
        LoadFailureCase{"HeldWithoutSharing", "CreateFileA", 1, ERROR_SHARING_VIOLATION, 0, "0250"},
        LoadFailureCase{"AccessDenied", "CreateFileA", 1, ERROR_ACCESS_DENIED, 0, "0250"},
        LoadFailureCase{"PathNotFound", "CreateFileA", 1, ERROR_PATH_NOT_FOUND, 0, "0250"},
        LoadFailureCase{"FirstReadFails", "ReadFile", 1, ERROR_LOCK_VIOLATION, 0, "0250"},
        LoadFailureCase{"ReadFailsMidway", "ReadFile", 2, ERROR_CRC, 0, "0250"},
        LoadFailureCase{"HeldThenChosen", "CreateFileA", 1, ERROR_SHARING_VIOLATION, 42, "42"},
        LoadFailureCase{"ReadFailsThenChosen", "ReadFile", 2, ERROR_CRC, 42, "42"}),
    caseName<LoadFailureCase>);

// A disk that has room for the file to grow to this size and no more, as
// a full disk or a size limit leaves it: a write takes what fits.
DWORD sizeLimit = 0;

BOOL WINAPI writeWithinSizeLimit(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                                 LPOVERLAPPED overlapped)
{
    const DWORD at = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    const DWORD fits = at >= sizeLimit ? 0 : std::min(count, sizeLimit - at);
    if (!real<decltype(&WriteFile)>()(file, bytes, fits, written, overlapped))
        return FALSE;
    if (fits == count)
        return TRUE;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

enum class InPlaceFault { None, WriteRefused, CutRefused, SizeLimit };

struct InPlaceCase {
    const char* name;
    std::string before;
    std::uint32_t capacity;
    InPlaceFault fault;
    unsigned long call;  // the write or the cut that is refused; or the size limit
    std::string after;
    std::uint32_t loaded;  // what the next load reads from it
};

class InPlaceWriteTest : public OneFailingCallTest,
                         public ::testing::WithParamInterface<InPlaceCase> {};

// With no new file to be had beside it, the settings file is written in
// place, and whatever stops the write (a refused write, a refused cut, no
// room to grow) the next load reads the old number or the new.
TEST_P(InPlaceWriteTest, LeavesTheOldNumberOrTheNew)
{
    const InPlaceCase& c = GetParam();
    writeFile(settingsPath(), c.before);
    ASSERT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));
    setByOperator(c.capacity);
    fakeImport("GetTempFileNameA", reinterpret_cast<void*>(noTemporaryName));
    if (c.fault == InPlaceFault::WriteRefused)
        failCall("WriteFile", c.call, ERROR_IO_DEVICE);
    if (c.fault == InPlaceFault::CutRefused)
        failCall("SetEndOfFile", c.call, ERROR_IO_DEVICE);
    if (c.fault == InPlaceFault::SizeLimit) {
        sizeLimit = c.call;
        realFunction = fakeImport("WriteFile", reinterpret_cast<void*>(writeWithinSizeLimit));
    }
    callWithNoMemory(DLL_PROCESS_DETACH);
    EXPECT_EQ(readFile(settingsPath()), c.after);
    EXPECT_EQ(namesIn(folder.path()), DLL_AND_SETTINGS);

    ASSERT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(getCapacity(EntryPointBuffer{}), c.loaded);
    DllMain(module, DLL_PROCESS_DETACH, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, InPlaceWriteTest,
    ::testing::Values(
        InPlaceCase{"ShorterNumber", "0250", 42, InPlaceFault::None, 0, "42", 42},
        InPlaceCase{"SameLength", "250", 100, InPlaceFault::None, 0, "100", 100},
        InPlaceCase{"LongerNumber", "7", 1000, InPlaceFault::None, 0, "1000", 1000},
        InPlaceCase{"WriteRefused", "0250", 42, InPlaceFault::WriteRefused, 1, "0250", 250},
        InPlaceCase{"GrowthRefused", "7", 1000, InPlaceFault::WriteRefused, 1, "7", 7},
        InPlaceCase{"WriteRefusedAfterGrowth", "7", 1000, InPlaceFault::WriteRefused, 2, "7   ", 7},
        InPlaceCase{"CutRefused", "0250", 42, InPlaceFault::CutRefused, 1, "42 0", 42},
        InPlaceCase{"FullDiskShorterNumber", "0250", 42, InPlaceFault::SizeLimit, 4, "42", 42},
        InPlaceCase{"FullDiskLongerNumber", "0250", 4294967295u, InPlaceFault::SizeLimit, 4, "0250",
                    250},
        InPlaceCase{"SizeLimitMidGrowth", "7", 1000, InPlaceFault::SizeLimit, 2, "7 ", 7}),
    caseName<InPlaceCase>);

// Windows XP and Server 2003 can fail to set up a lock for want of memory.
// The loader then calls the detach of the refused attach too, which must
// neither delete the lock nor put the default over the operator's number.
TEST_F(ModuleAllocationFailureTest, LockThatCannotBeSetUpRefusesTheStartAndLeavesTheSettingsFile)
{
    fakeImport("InitializeCriticalSectionAndSpinCount", reinterpret_cast<void*>(lockSetUpFailing));
    fakeImport("DeleteCriticalSection", reinterpret_cast<void*>(lockDeletionCounted));
    locksDeleted = 0;
    EXPECT_FALSE(callWithNoMemory(DLL_PROCESS_ATTACH));
    EXPECT_EQ(getCapacity(EntryPointBuffer{}), 100u);
    EXPECT_FALSE(instanceMutexExists());
    callWithNoMemory(DLL_PROCESS_DETACH);
    EXPECT_EQ(locksDeleted, 0u);
    EXPECT_EQ(readFile(settingsPath()), "0250");
    EXPECT_EQ(namesIn(folder.path()), DLL_AND_SETTINGS);
}

}  // namespace
