#include "tests/support/PluginFixture.h"

namespace {

TEST(ExportsTest, EntryPointsAreFoundByTheirUndecoratedNames)
{
    const HMODULE module = LoadLibraryA((programFolder() + "\\history.dll").c_str());
    ASSERT_NE(module, nullptr);
    for (const char* name : {"InitPlugin", "onPublicMessage", "GetConfig"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    for (const char* name : {"_InitPlugin@4", "InitPlugin@4", "onHistoryCommand"})
        EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
    FreeLibrary(module);
}

}  // namespace
