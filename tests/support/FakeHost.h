#pragma once

// The one host the tests play, for the real DLL through its resolver and for
// the plugin's code linked into a test program through its table. It records
// every call and answers what the test asks of it; a hook lets a test act, or
// check each reply, inside SendTo.

#include "abi/PluginApi.h"
#include "tests/support/TestValues.h"

#include <functional>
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

struct FakeHost {
    // What the host answers.
    std::set<std::string> missingNames;  // resolved to null
    std::int32_t commandId = TEST_COMMAND_ID;
    std::vector<std::int32_t> helpAnswers = {1, 1};  // one per call, in order

    // Runs inside SendTo with each message, before it is kept, when set.
    std::function<void(const SentMessage&)> duringSendTo;
    // False for a host that gets replies on several threads at once: each
    // then goes to duringSendTo alone, and sent stays empty.
    bool keepSent = true;

    // What the plugin did.
    std::vector<std::string> resolvedNames;
    std::vector<RegisteredCommand> commands;
    std::vector<RegisteredHelp> helpLines;
    std::vector<SentMessage> sent;
};

// The host the functions below act for; reset before each test.
extern FakeHost fakeHost;

// The host's three functions, as its resolver hands them out.
extern const HostFunctions fakeHostFunctions;
void* PLUGIN_CALL fakeHostResolver(const char* name);
