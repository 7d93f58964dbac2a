#pragma once

#include "FakeHost.h"
#include "TestValues.h"

#include "host/PluginLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The folder that holds the test programs and the built history.dll.
std::string programFolder();
// Copies the built history.dll to path; false when it could not.
bool copyBuiltDll(const std::string& path);

// A fresh, empty folder of its own, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);  // empty when missing
void writeFile(const std::string& path, const std::string& bytes);
// The names of the entries in folder, sorted.
std::vector<std::string> namesIn(const std::string& folder);

// Each test gets its own copy of history.dll in its own folder, so that its
// state and its settings file start fresh, and a fake host reset.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the copy (again): a fresh module, as the hub would load it.
    void load();
    void unload();

    // InitPlugin with the fake host's resolver; null for a refusal.
    const char* start();
    // The message with its terminator, passed as the hub passes chat.
    bool say(const std::string& message);
    // Calls the registered handler for user; the reply it sent, if any.
    std::string askHistory(void* user = TEST_USER);

    std::string dllPath() const { return folder.file("history.dll"); }
    std::string settingsPath() const { return folder.file("history.ini"); }

    TemporaryFolder folder;
    PluginLibrary plugin;
};
