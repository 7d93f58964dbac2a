// A small hub for trying plugins with real Direct Connect clients on this
// machine: it listens on a loopback port, lets clients log in and chat, and
// passes the main chat and "!" commands to the plugin DLLs it loaded.
//
//     devhub PORT PLUGIN.dll [PLUGIN.dll ...]
//
// Port 0 takes a free port; the hub prints the one it listens on.

#include "Hub.h"
#include "HubLoop.h"
#include "PluginBridge.h"

#include <winsock2.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

std::atomic<bool> stopRequested{false};

BOOL WINAPI requestStop(DWORD)
{
    stopRequested = true;
    return TRUE;
}

bool parsePort(const char* text, std::uint16_t& port)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

int serve(std::uint16_t port, int pluginCount, char** pluginPaths)
{
    PluginBridge plugins;
    for (int i = 0; i < pluginCount; ++i) {
        std::string outcome;
        if (!plugins.load(pluginPaths[i], outcome)) {
            std::cerr << "cannot start " << pluginPaths[i] << ": " << outcome << std::endl;
            return 1;
        }
        std::cout << "plugin started: " << outcome << std::endl;
    }

    std::string failure;
    const SOCKET listener = listenOnLoopback(port, failure);
    if (listener == INVALID_SOCKET) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << ": " << failure << std::endl;
        return 1;
    }
    SetConsoleCtrlHandler(requestStop, TRUE);
    std::cout << "listening on 127.0.0.1:" << listeningPort(listener) << std::endl;
    {
        Hub hub(plugins);
        runHubLoop(listener, hub, stopRequested);
    }
    closesocket(listener);
    std::cout << "stopped" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint16_t port = 0;
    if (argc < 3 || !parsePort(argv[1], port)) {
        std::cerr << "usage: devhub PORT PLUGIN.dll [PLUGIN.dll ...]\n"
                     "  listens on 127.0.0.1:PORT (0: any free port)\n";
        return 2;
    }
    WSADATA winsock;
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) {
        std::cerr << "Winsock is not available" << std::endl;
        return 1;
    }
    const int status = serve(port, argc - 2, argv + 2);
    WSACleanup();
    return status;
}
