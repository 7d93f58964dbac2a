// A small stand-in for the hub: loads one plugin DLL by the host contract and
// replays a chat transcript through it, one message a line ("<alice> hello").
// A line "<nick> !history" becomes that user's history command; whatever the
// plugin sends is printed, addressed to its user.

#include "PluginLibrary.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace {

struct Command {
    std::string word;
    CommandHandler handler;
};

std::map<std::int32_t, Command> commands;
// The user references handed to command handlers point at these nicks.
std::map<std::string, std::string> users;

std::int32_t PLUGIN_CALL sendTo(void* user, const char* text, std::int32_t length)
{
    std::cout << ">>> to " << *static_cast<const std::string*>(user) << ", " << length
              << " bytes:\n    ";
    for (std::int32_t i = 0; i < length; ++i) {
        std::cout << text[i];
        if (text[i] == '\n')
            std::cout << "    ";
    }
    std::cout << "\n";
    return 1;
}

std::int32_t PLUGIN_CALL registerCommand(const char* word, CommandHandler handler)
{
    const auto id = static_cast<std::int32_t>(commands.size()) + 1;
    commands[id] = Command{word, handler};
    std::cout << "command registered: " << word << "\n";
    return id;
}

std::int32_t PLUGIN_CALL registerHelpString(const char* language, const char* line, std::int32_t)
{
    std::cout << "help [" << language << "]: " << line << "\n";
    return 1;
}

void* PLUGIN_CALL resolve(const char* name)
{
    if (std::strcmp(name, "SendTo") == 0)
        return reinterpret_cast<void*>(sendTo);
    if (std::strcmp(name, "RegisterCommand") == 0)
        return reinterpret_cast<void*>(registerCommand);
    if (std::strcmp(name, "RegisterHelpString") == 0)
        return reinterpret_cast<void*>(registerHelpString);
    return nullptr;
}

// "<nick> !word" names the nick and the command word, as a hub reads them.
bool parseCommand(const std::string& line, std::string& nick, std::string& word)
{
    const std::size_t close = line.find("> !");
    if (line.empty() || line[0] != '<' || close == std::string::npos)
        return false;
    nick = line.substr(1, close - 1);
    word = line.substr(close + 3);
    return !word.empty() && word.find(' ') == std::string::npos;
}

void runCommand(const std::string& nick, const std::string& word)
{
    for (const auto& [id, command] : commands) {
        if (command.word == word) {
            std::string& user = users.emplace(nick, nick).first->second;
            command.handler(id, &user, 0, 0, 0);
            return;
        }
    }
    std::cout << "(no plugin command " << word << ")\n";
}

void replay(std::istream& transcript, const PluginLibrary& plugin)
{
    std::string line;
    while (std::getline(transcript, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string nick;
        std::string word;
        std::cout << line << "\n";
        if (parseCommand(line, nick, word)) {
            runCommand(nick, word);
        } else {
            const std::string raw = line + "|";
            plugin.onPublicMessage(nullptr, raw.c_str(), static_cast<std::int32_t>(raw.size()));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: sample_host PLUGIN.dll TRANSCRIPT.txt\n";
        return 2;
    }
    std::ifstream transcript(argv[2], std::ios::binary);
    if (!transcript) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    PluginLibrary plugin;
    if (!loadPluginLibrary(argv[1], plugin)) {
        std::cerr << "cannot load " << argv[1] << " as a plugin\n";
        return 1;
    }
    const char* description = plugin.initPlugin(resolve);
    if (description == nullptr) {
        std::cerr << "the plugin refused to start\n";
        unloadPluginLibrary(plugin);
        return 1;
    }
    std::cout << "plugin started: " << description << "\n\n";
    replay(transcript, plugin);
    unloadPluginLibrary(plugin);
    return 0;
}
