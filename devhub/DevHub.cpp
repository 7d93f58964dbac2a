// A small hub for trying plugins with real Direct Connect clients on this
// machine: it listens on a loopback port, lets clients log in and chat, and
// passes the main chat and "!" commands to the plugin DLLs it loaded.
//
//     devhub [--plugin PLUGIN.dll]... [--reserve-nick NICK]... [--login-timeout SECONDS] PORT
//
// Port 0 takes a free port; the hub prints the one it listens on. --help
// prints every option with its limits.

#include "CommandLine.h"
#include "Hub.h"
#include "HubLog.h"
#include "HubLoop.h"
#include "PluginBridge.h"
#include "SocketErrors.h"

#include <winsock2.h>

#include <atomic>
#include <cstdio>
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

// What an operator can do about a socket error the listener met.
std::string listenAdvice(int error)
{
    switch (error) {
    case WSAEADDRINUSE:
    case WSAEACCES:
        return "; another program, perhaps a development hub started earlier, has that port:"
               " stop it, or choose another port (0 takes any free one)";
    default:
        return "";
    }
}

int serve(CommandLine commandLine)
{
    // The port first: a second hub on a taken port is told that, rather than
    // that the plugin it would then have loaded refused a second copy.
    int error = 0;
    const char* failedCall = nullptr;
    const SOCKET listener = listenOnLoopback(commandLine.port, failedCall, error);
    if (listener == INVALID_SOCKET) {
        hubError("cannot listen on 127.0.0.1:" + std::to_string(commandLine.port) + ": " +
                 failedCall + " failed: " + socketErrorText(error) + listenAdvice(error));
        return 1;
    }
    PluginBridge plugins;
    for (const std::string& path : commandLine.pluginPaths) {
        std::string outcome;
        if (!plugins.load(path, outcome)) {
            hubError("cannot start " + path + ": " + outcome);
            closesocket(listener);
            return 1;
        }
        hubLog("plugin started: " + outcome);
    }
    SetConsoleCtrlHandler(requestStop, TRUE);
    hubLog("listening on 127.0.0.1:" + std::to_string(listeningPort(listener)));
    {
        Hub hub(plugins, std::move(commandLine.hub));
        plugins.deliverWith([&hub](void* user, std::string_view text) { hub.deliver(user, text); });
        runHubLoop(listener, hub, stopRequested);
        plugins.deliverWith(nullptr);
    }
    closesocket(listener);
    hubLog("stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine;
    if (const std::string problem = parseCommandLine(argc, argv, commandLine); !problem.empty()) {
        std::fprintf(stderr, "devhub: %s (--help lists the options)\n", problem.c_str());
        return 2;
    }
    if (commandLine.help) {
        std::fputs(COMMAND_LINE_HELP, stdout);
        return 0;
    }
    WSADATA winsock;
    if (const int error = WSAStartup(MAKEWORD(2, 2), &winsock); error != 0) {
        hubError("Winsock is not available: " + socketErrorText(error));
        return 1;
    }
    const int status = serve(std::move(commandLine));
    WSACleanup();
    return status;
}
