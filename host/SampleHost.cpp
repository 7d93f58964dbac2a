// A small stand-in for the hub: loads one plugin DLL by the host contract and
// replays a chat transcript through it, one message a line ("<alice> hello").
// A line whose text is a command a plugin registered, "<nick> !history" or
// "<nick> !history 20", runs it for that user, as a hub does; whatever the
// plugin sends is printed, addressed to its user.

#include "HostRegistry.h"
#include "PluginLibrary.h"

#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

namespace {

HostRegistry host;
// The user references handed to command handlers point at these nicks.
std::map<std::string, std::string> users;

void printSent(void* user, std::string_view text)
{
    std::cout << ">>> to " << *static_cast<const std::string*>(user) << ", " << text.size()
              << " bytes:\n    ";
    for (const char byte : text) {
        std::cout << byte;
        if (byte == '\n')
            std::cout << "    ";
    }
    std::cout << "\n";
}

// Notepad saves UTF-8 with a byte order mark, which is no part of the chat.
const std::string_view UTF8_BOM = "\xef\xbb\xbf";

// The command a line "<nick> text" runs, with the nick; null for chat.
const PluginCommand* lineCommand(const std::string& line, std::string& nick)
{
    const std::size_t close = line.find("> ");
    if (line.empty() || line[0] != '<' || close == std::string::npos)
        return nullptr;
    nick = line.substr(1, close - 1);
    return chatCommand(host, std::string_view(line).substr(close + 2));
}

void replay(std::istream& transcript, const PluginLibrary& plugin)
{
    std::string line;
    for (bool first = true; std::getline(transcript, line); first = false) {
        if (first && line.compare(0, UTF8_BOM.size(), UTF8_BOM) == 0)
            line.erase(0, UTF8_BOM.size());
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string nick;
        std::cout << line << "\n";
        if (const PluginCommand* command = lineCommand(line, nick)) {
            callHandler(*command, &users.emplace(nick, nick).first->second);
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
    host.sendTo = printSent;
    const char* description = initPluginFor(host, plugin);
    if (description == nullptr) {
        std::cerr << "the plugin refused to start\n";
        unloadPluginLibrary(plugin);
        return 1;
    }
    for (const PluginCommand& command : host.commands)
        std::cout << "command registered: " << command.word << "\n";
    for (const PluginHelpLine& help : host.helpLines)
        std::cout << "help [" << help.language << "]: " << help.line << "\n";
    std::cout << "plugin started: " << description << "\n\n";
    replay(transcript, plugin);
    unloadPluginLibrary(plugin);
    return 0;
}
