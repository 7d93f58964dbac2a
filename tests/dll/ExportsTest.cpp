#include "tests/support/PluginFixture.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

class ExportsTest : public ::testing::Test {
protected:
    // A copy of its own, so that its settings file lands in no build folder.
    void SetUp() override
    {
        const std::string copy = folder.file("history.dll");
        ASSERT_TRUE(CopyFileA((programFolder() + "\\history.dll").c_str(), copy.c_str(), FALSE));
        module = LoadLibraryA(copy.c_str());
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { FreeLibrary(module); }

    const IMAGE_NT_HEADERS* headers() const
    {
        const auto* base = reinterpret_cast<const BYTE*>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    }

    TemporaryFolder folder;
    HMODULE module = nullptr;
};

TEST_F(ExportsTest, EntryPointsAreFoundByTheirUndecoratedNames)
{
    for (const char* name : {"InitPlugin", "onPublicMessage", "GetConfig"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    for (const char* name : {"_InitPlugin@4", "InitPlugin@4", "onHistoryCommand"})
        EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
}

// An operator copies the DLL alone: it must not need a compiler runtime DLL.
TEST_F(ExportsTest, ImportsOnlyDllsThatShipWithWindows)
{
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "msvcrt.dll"};
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const IMAGE_DATA_DIRECTORY& directory =
        headers()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(directory.VirtualAddress, 0u);
    for (auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
        std::string name = reinterpret_cast<const char*>(base + import->Name);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_EQ(system.count(name), 1u) << name;
    }
}

TEST_F(ExportsTest, IsA32BitDllWithoutSymbols)
{
    const IMAGE_FILE_HEADER& file = headers()->FileHeader;
    EXPECT_EQ(file.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_NE(file.Characteristics & IMAGE_FILE_DLL, 0);
    EXPECT_EQ(file.PointerToSymbolTable, 0u);
    EXPECT_EQ(file.NumberOfSymbols, 0u);
}

}  // namespace
