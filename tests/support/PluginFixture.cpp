/*
 * Gives each plugin test a private copy of the DLL in a temporary folder, loads it, and talks to
 * it as a host would. Setup resets the fake host, copies the DLL and loads it; a test then calls
 * start, which lets the plugin register its command, before askHistory can use that command. The
 * file helpers underneath also serve to prepare and inspect the folder's contents.
 */
#include "PluginFixture.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

std::string programFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // Cuts at the last separator, so "C:\out\tests.exe" gives "C:\out" without a trailing
    // backslash.
    return folder.substr(0, folder.find_last_of("\\/"));
}

bool copyBuiltDll(const std::string& path)
{
    // FALSE lets the copy overwrite a file already at path.
    return CopyFileA((programFolder() + "\\history.dll").c_str(), path.c_str(), FALSE) != FALSE;
}

TemporaryFolder::TemporaryFolder()
{
    static std::atomic<unsigned> made{0};
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // Process id and tick count keep separate runs apart; the counter keeps apart folders made by
    // one process within the same tick.
    path_ = std::string(temp) + "history-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount()) + "-" + std::to_string(made++);
    CreateDirectoryA(path_.c_str(), nullptr);
}

namespace {

void removeTree(const std::string& path)
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "\\" + name;
            // DeleteFileA refuses a read-only file, so the attribute is cleared first.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // Works only on an empty directory, hence after the children are gone and the search handle is
    // closed.
    RemoveDirectoryA(path.c_str());
}

}  // namespace

TemporaryFolder::~TemporaryFolder()
{
    removeTree(path_);
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The order in which a search returns names depends on the file system, so sorting makes the
    // result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void PluginTest::SetUp()
{
    fakeHost = FakeHost{};
    ASSERT_TRUE(copyBuiltDll(dllPath()));
    load();
}

void PluginTest::TearDown()
{
    // Must come before the folder member is destroyed, because Windows does not delete the file of
    // a DLL that is still loaded.
    unload();
}

void PluginTest::load()
{
    // Loading a path that is already loaded would give back the same module with its state. In
    // SetUp this runs before anything was loaded, so unloading must accept an empty plugin.
    unload();
    ASSERT_TRUE(loadPluginLibrary(dllPath(), plugin)) << dllPath();
}

void PluginTest::unload()
{
    unloadPluginLibrary(plugin);
}

const char* PluginTest::start()
{
    return plugin.initPlugin(fakeHostResolver);
}

bool PluginTest::say(const std::string& message)
{
    return plugin.onPublicMessage(nullptr, message.data(),
                                  static_cast<std::int32_t>(message.size()));
}

std::string PluginTest::askHistory(void* user)
{
    if (fakeHost.commands.empty()) {
        ADD_FAILURE() << "no command registered";
        return {};
    }
    // The reply is recognised by the list growing by exactly one during the handler call, so it
    // must be sent before the handler returns and keepSent must be true.
    const std::size_t before = fakeHost.sent.size();
    fakeHost.commands.back().handler(fakeHost.commandId, user, 0, 0, 0);
    if (fakeHost.sent.size() != before + 1) {
        ADD_FAILURE() << "expected exactly one reply";
        return {};
    }
    const SentMessage& reply = fakeHost.sent.back();
    EXPECT_EQ(reply.user, user);
    EXPECT_TRUE(reply.nulAfterText);
    return reply.bytes;
}
