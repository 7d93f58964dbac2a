// A small hub for trying plugins with real Direct Connect clients on this
// machine: it listens on a loopback port, lets clients log in and chat, and
// passes the main chat and "!" commands to the plugin DLLs it loaded.
//
//     devhub [--reserve-nick NICK]... [--login-timeout SECONDS] PORT PLUGIN.dll [PLUGIN.dll ...]
//
// Port 0 takes a free port; the hub prints the one it listens on.

#include "CommandLine.h"
#include "Hub.h"
#include "HubLoop.h"
#include "PluginBridge.h"

#include <winsock2.h>

#include <atomic>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

namespace {

std::atomic<bool> stopRequested{false};

BOOL WINAPI requestStop(DWORD)
{
    stopRequested = true;
    return TRUE;
}

int serve(CommandLine commandLine)
{
    PluginBridge plugins;
    for (const std::string& path : commandLine.pluginPaths) {
        std::string outcome;
        if (!plugins.load(path, outcome)) {
            std::cerr << "cannot start " << path << ": " << outcome << std::endl;
            return 1;
        }
        std::cout << "plugin started: " << outcome << std::endl;
    }

    std::string failure;
    const SOCKET listener = listenOnLoopback(commandLine.port, failure);
    if (listener == INVALID_SOCKET) {
        std::cerr << "cannot listen on 127.0.0.1:" << commandLine.port << ": " << failure
                  << std::endl;
        return 1;
    }
    SetConsoleCtrlHandler(requestStop, TRUE);
    std::cout << "listening on 127.0.0.1:" << listeningPort(listener) << std::endl;
    {
        Hub hub(plugins, std::move(commandLine.hub));
        plugins.deliverWith([&hub](void* user, std::string_view text) { hub.deliver(user, text); });
        runHubLoop(listener, hub, stopRequested);
        plugins.deliverWith(nullptr);
    }
    closesocket(listener);
    std::cout << "stopped" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine;
    if (!parseCommandLine(argc, argv, commandLine)) {
        std::cerr << COMMAND_LINE_USAGE;
        return 2;
    }
    WSADATA winsock;
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) {
        std::cerr << "Winsock is not available" << std::endl;
        return 1;
    }
    const int status = serve(std::move(commandLine));
    WSACleanup();
    return status;
}
