#pragma once

// A host for tests: its resolver and host functions record every call, and
// answer what the test asks of them.

#include "plugin/PluginApi.h"
#include "tests/support/TestValues.h"

#include <set>
#include <string>
#include <vector>

struct SentMessage {
    void* user;
    std::string bytes;  // exactly length bytes from the text's address
    std::int32_t length;
    bool nulAfterText;  // the text was followed by a NUL
};

struct RegisteredCommand {
    std::string word;
    CommandHandler handler;
};

struct RegisteredHelp {
    std::string language;
    std::string line;
    std::int32_t third;
};

struct RecordingHost {
    // What the host answers.
    std::set<std::string> missingNames;  // resolved to null
    std::int32_t commandId = TEST_COMMAND_ID;
    std::vector<std::int32_t> helpAnswers = {1, 1};  // one per call, in order
    void (*duringSendTo)() = nullptr;                // run inside SendTo, when set

    // What the plugin did.
    std::vector<std::string> resolvedNames;
    std::vector<RegisteredCommand> commands;
    std::vector<RegisteredHelp> helpLines;
    std::vector<SentMessage> sent;
};

// The host the recording functions act for; reset before each test.
extern RecordingHost recordingHost;

void* PLUGIN_CALL recordingResolver(const char* name);
