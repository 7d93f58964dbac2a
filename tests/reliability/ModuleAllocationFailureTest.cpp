// The DLL entry point and the settings file, linked into this program with an
// operator new that fails on request, with every allocation of the settings
// steps failed in turn. Whatever the settings step does, the load takes the
// instance mutex and the unload lets it go; a failed save leaves the old
// settings file and nothing else.

#include "FailingAllocator.h"

#include "history/HistoryBuffer.h"
#include "module/ProcessState.h"
#include "tests/support/PluginFixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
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

// The entry point is handed a copy of the DLL, mapped but not started, so
// that the settings file is that copy's, in a folder of the test's own.
class ModuleAllocationFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string copy = folder.file("history.dll");
        ASSERT_TRUE(copyBuiltDll(copy));
        module = LoadLibraryExA(copy.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        stopFailingAllocations();
        FreeLibrary(module);
    }

    std::string settingsPath() const { return folder.file("history.ini"); }

    TemporaryFolder folder;
    HMODULE module = nullptr;
};

const std::vector<std::string> DLL_AND_SETTINGS = {"history.dll", "history.ini"};

TEST_F(ModuleAllocationFailureTest, LoadTakesTheMutexWhateverReadingTheSettingsDoes)
{
    unsigned long n = 1;
    for (;; ++n) {
        writeFile(settingsPath(), "250");
        setCapacity(historyBuffer, 100);
        failNthAllocation(n);
        DllMain(module, DLL_PROCESS_ATTACH, nullptr);
        const bool failed = stopFailingAllocations();
        EXPECT_TRUE(instanceMutexExists()) << "allocation " << n;
        EXPECT_FALSE(alreadyLoaded) << "allocation " << n;
        EXPECT_EQ(getCapacity(historyBuffer), failed ? 100u : 250u) << "allocation " << n;

        DllMain(module, DLL_PROCESS_DETACH, nullptr);
        EXPECT_FALSE(instanceMutexExists()) << "allocation " << n;
        if (!failed)
            break;
    }
    RecordProperty("allocationsFailed", std::to_string(n - 1));
    EXPECT_GT(n, 1u) << "reading the settings allocated nothing";
}

// "0250" loads as 250 and is saved as "250", so the file tells whether the
// save replaced it.
TEST_F(ModuleAllocationFailureTest, UnloadLetsTheMutexGoWhateverSavingTheSettingsDoes)
{
    unsigned long n = 1;
    for (;; ++n) {
        writeFile(settingsPath(), "0250");
        DllMain(module, DLL_PROCESS_ATTACH, nullptr);
        failNthAllocation(n);
        DllMain(module, DLL_PROCESS_DETACH, nullptr);
        const bool failed = stopFailingAllocations();
        EXPECT_FALSE(instanceMutexExists()) << "allocation " << n;
        EXPECT_EQ(readFile(settingsPath()), failed ? "0250" : "250") << "allocation " << n;
        EXPECT_EQ(namesIn(folder.path()), DLL_AND_SETTINGS) << "allocation " << n;
        if (!failed)
            break;
    }
    RecordProperty("allocationsFailed", std::to_string(n - 1));
    EXPECT_GT(n, 1u) << "saving the settings allocated nothing";
}

}  // namespace
