/*
 * Reads the version resource of history.dll in the program's folder and compares it with the
 * build's version constants and expected texts. SetUp copies the whole block into memory before
 * each test, and a fatal failure there keeps the test body from running. Both tests then look
 * entries up in that copy by path.
 */
#include "testkit/ExpectedTexts.h"
#include "tests/support/PluginFixture.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The version block as a file-properties page reads it from the module file.
class VersionBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = programFolder() + "\\history.dll";
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_NE(size, 0u) << "no version block in " << path;
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    }

    // Gives a pointer into block, not a copy, so it holds only while block is left unchanged; a
    // missing entry and an empty one both give null.
    const void* value(const std::string& name)
    {
        void* found = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block.data(), name.c_str(), &found, &length) || length == 0)
            return nullptr;
        return found;
    }

    std::vector<char> block;
};

TEST_F(VersionBlockTest, FixedPartNamesTheBuildsVersionOfADll)
{
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value("\\"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first, so the minor number goes before the major: 2.5 becomes
    // 0x00020005.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(VERSION_MINOR, VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, VERSION_PATCH));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(VERSION_MINOR, VERSION_MAJOR));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, VERSION_PATCH));
    // A flag bit counts only where the mask marks it as valid.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionBlockTest, TextsFillTheFilePropertiesPage)
{
    // The texts are found through the translation the block announces.
    const auto* translation = static_cast<const WORD*>(value("\\VarFileInfo\\Translation"));
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
    char table[32];
    // Four hex digits each, language and then code page: 0x0409 and 1200 give
    // "\StringFileInfo\040904b0\", to which each field's name is added.
    std::snprintf(table, sizeof table, "\\StringFileInfo\\%04x%04x\\", translation[0],
                  translation[1]);

    const struct {
        const char* name;
        const char* text;
    } fields[] = {
        {"FileVersion", RELEASE_TEXT},
        {"ProductVersion", RELEASE_TEXT},
        {"FileDescription", "Main chat history plugin for Tivora"},
        {"ProductName", "history plugin for Tivora"},
        {"InternalName", "history"},
        {"OriginalFilename", "history.dll"},
        {"LegalCopyright", COPYRIGHT},
        {"CompanyName", "quellmor"},
    };
    for (const auto& field : fields) {
        const char* text = static_cast<const char*>(value(table + std::string(field.name)));
        ASSERT_NE(text, nullptr) << field.name;
        EXPECT_STREQ(text, field.text) << field.name;
    }
}

}  // namespace
