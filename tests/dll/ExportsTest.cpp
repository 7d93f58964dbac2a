#include "tests/support/ModuleImports.h"
#include "tests/support/PluginFixture.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct Import {
    std::string dll;  // lower case
    std::string function;  // "#" and the ordinal for an import by number
};

// Judgements by DLL (lower case), then by function, from a list of
// "[DLL]" headings each followed by lines of a function and a word.
using ImportList = std::map<std::string, std::map<std::string, std::string>>;

ImportList readImportList(const std::string& path)
{
    ImportList list;
    std::ifstream file(path);
    std::string line;
    std::string dll;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string name;
        std::string judgement;
        if (!(words >> name) || name.front() == '#')
            continue;
        if (name.front() == '[' && name.back() == ']') {
            dll = lowerCase(name.substr(1, name.size() - 2));
            continue;
        }
        words >> judgement;
        list[dll][name] = judgement;
    }
    return list;
}

class ExportsTest : public ::testing::Test {
protected:
    // A copy of its own, so that its settings file lands in no build folder.
    void SetUp() override
    {
        const std::string copy = folder.file("history.dll");
        ASSERT_TRUE(copyBuiltDll(copy));
        module = LoadLibraryA(copy.c_str());
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { FreeLibrary(module); }

    const BYTE* base() const { return reinterpret_cast<const BYTE*>(module); }

    const IMAGE_NT_HEADERS* headers() const
    {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base());
        return reinterpret_cast<const IMAGE_NT_HEADERS*>(base() + dos->e_lfanew);
    }

    // Each DLL's name in lower case.
    std::vector<Import> imports() const
    {
        std::vector<Import> found;
        for (const ModuleImport& import : importsOf(module))
            found.push_back({lowerCase(import.dll), import.function});
        return found;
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
    const std::vector<Import> found = imports();
    ASSERT_FALSE(found.empty());
    for (const Import& import : found)
        EXPECT_EQ(system.count(import.dll), 1u) << import.dll;
}

// Wine's DLLs export every Windows version's functions, so only the list,
// judged against Windows XP SP3, can tell that the DLL loads there.
TEST_F(ExportsTest, ImportsOnlyFunctionsListedAsOnWindowsXpSp3)
{
    const ImportList list = readImportList(programFolder() + "\\xp-sp3-imports.txt");
    ASSERT_FALSE(list.empty()) << "xp-sp3-imports.txt is missing or empty";
    for (const Import& import : imports()) {
        const auto dll = list.find(import.dll);
        const bool listed = dll != list.end() && dll->second.count(import.function) != 0;
        EXPECT_TRUE(listed) << import.dll << " " << import.function
                            << ": judge it against Windows XP SP3 and list it";
        if (listed) {
            EXPECT_FALSE(dll->second.at(import.function).empty())
                << import.function << ": the list says not how it was judged";
        }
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

// Windows refuses an image that asks for a later Windows than itself; XP is
// 5.1. Under Wine, whatever version a prefix claims, nothing is refused.
TEST_F(ExportsTest, HeaderAsksForWindowsXpOrLater)
{
    const IMAGE_OPTIONAL_HEADER& optional = headers()->OptionalHeader;
    EXPECT_EQ(optional.MajorOperatingSystemVersion, 5);
    EXPECT_EQ(optional.MinorOperatingSystemVersion, 1);
    EXPECT_EQ(optional.MajorSubsystemVersion, 5);
    EXPECT_EQ(optional.MinorSubsystemVersion, 1);
    EXPECT_EQ(optional.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// ASLR moves the image only if it can be relocated; no SEH handler may run
// in it, as none is installed by its code.
TEST_F(ExportsTest, HeaderAsksForAslrAndDepAndAllowsNoSehHandler)
{
    const IMAGE_OPTIONAL_HEADER& optional = headers()->OptionalHeader;
    EXPECT_NE(optional.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, 0);
    EXPECT_NE(optional.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT, 0);
    EXPECT_NE(optional.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NO_SEH, 0);
    EXPECT_NE(optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);
}

// Thrown exceptions would need the C++ runtime's unwinder and per-thread
// state inside the hub; type names are what that machinery, type
// information and the streams leave in an image.
TEST_F(ExportsTest, CarriesNoExceptionTypeOrStreamMachinery)
{
    const std::string image = readFile(programFolder() + "\\history.dll");
    ASSERT_FALSE(image.empty());
    for (const char* name : {"St9bad_alloc", "St9exception", "N10__cxxabiv", "St8ios_base",
                             "NSt6locale5facetE", "__gxx_personality", "_Unwind_"})
        EXPECT_EQ(image.find(name), std::string::npos) << name;
}

// What an operator copies, and what every hub process maps.
TEST_F(ExportsTest, TakesAtMost16KiB)
{
    EXPECT_LE(readFile(programFolder() + "\\history.dll").size(), 16u * 1024);
}

// DllMain is the entry point and nothing of a toolchain's start-up code is
// linked: what that code imports to find a runtime DLL, lock the C
// runtime's tables, keep an exit list or patch relocations must be absent.
TEST_F(ExportsTest, ImportsNothingOfAToolchainStartUp)
{
    const std::set<std::string> startUp = {
        "loadlibrarya", "loadlibraryw",     "loadlibraryexa",   "loadlibraryexw", "getprocaddress",
        "freelibrary",  "getmodulehandlea", "getmodulehandlew", "virtualprotect", "tlsgetvalue",
        "_lock",        "_unlock",          "_initterm",        "_amsg_exit",     "atexit",
        "_onexit"};
    for (const Import& import : imports())
        EXPECT_EQ(startUp.count(lowerCase(import.function)), 0u) << import.function;
}

// TLS callbacks would run under the loader lock for every thread the hub
// starts, and Windows XP does not run them for a DLL loaded late at all.
TEST_F(ExportsTest, HasNoTlsDirectory)
{
    const IMAGE_DATA_DIRECTORY& tls =
        headers()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
    EXPECT_EQ(tls.VirtualAddress, 0u);
    EXPECT_EQ(tls.Size, 0u);
}

}  // namespace
