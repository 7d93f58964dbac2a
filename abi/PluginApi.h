#pragma once

// The whole boundary between the hub and this plugin: the entry points the
// module exports and the host functions it resolves. Every crossing, in
// either direction, uses the Win32 standard calling convention; integers are
// 32-bit, texts are byte strings, lengths are bytes.
// No C++ exception ever leaves an entry point or the command handler.
//
// Threads: the host may run the capture hook, the command handler and the
// configuration dialog on different threads at the same time, and each of
// them may run while another is still in progress. The plugin serialises
// them on one lock of its own, and never calls a host function while it
// holds that lock.

#include <cstdint>

#define PLUGIN_CALL __stdcall

// The contract is the 32-bit one: every pointer, handle and integer that
// crosses is four bytes.
static_assert(sizeof(void*) == 4, "the contract is for 32-bit processes");
static_assert(sizeof(int) == 4 && sizeof(std::int32_t) == 4, "integers are 32-bit");

// The capture hook's boolean. The contract gives it one byte, but a host may
// read the whole result register, whose upper bytes a one-byte result would
// leave as they were: so the hook answers all 32 bits, 1 for true.
using HookResult = std::int32_t;
constexpr HookResult HOOK_TRUE = 1;

// A window handle as the platform's headers declare it in their default
// strict mode, so that a host needs no Windows header for this one.
struct HWND__;
typedef HWND__* HWND;

// Called by the host for a registered command: the command identifier, the
// requesting user's reference (handed back unchanged to SendTo) and three
// values this plugin ignores.
using CommandHandler = void(PLUGIN_CALL*)(std::int32_t commandId, void* user, std::uint32_t,
                                          std::uint32_t, std::uint32_t);

// Looks up a host function by name; null when the host has none.
using HostFunctionResolver = void*(PLUGIN_CALL*)(const char* name);

// "SendTo": text and its length without a NUL, for one user. Result ignored.
using SendToFunction = std::int32_t(PLUGIN_CALL*)(void* user, const char* text,
                                                  std::int32_t length);
// "RegisterCommand": answers the command identifier, -1 for failure.
using RegisterCommandFunction = std::int32_t(PLUGIN_CALL*)(const char* word,
                                                           CommandHandler handler);
// "RegisterHelpString": a two-letter language code, the help line and 0.
using RegisterHelpStringFunction = std::int32_t(PLUGIN_CALL*)(const char* language,
                                                              const char* line, std::int32_t zero);

// The three host functions by the names above: what a host's resolver hands
// out, and what the plugin keeps of them from InitPlugin until it is unloaded.
struct HostFunctions {
    SendToFunction sendTo = nullptr;
    RegisterCommandFunction registerCommand = nullptr;
    RegisterHelpStringFunction registerHelpString = nullptr;
};

extern "C" {

// Starts the plugin: answers its description text, or null for failure.
const char* PLUGIN_CALL InitPlugin(HostFunctionResolver resolve);

// Every public chat message, with its "|" terminator counted in length.
// Always answers true.
HookResult PLUGIN_CALL onPublicMessage(void* unused, const char* message, std::int32_t length);

// Shows the configuration dialog owned by the given window; answers the
// dialog's result: 0 once it closed, -1 when it could not be shown.
std::int32_t PLUGIN_CALL GetConfig(HWND owner);
}

// The entry points as a host that resolves them by name sees them.
using InitPluginFunction = const char*(PLUGIN_CALL*)(HostFunctionResolver resolve);
using OnPublicMessageFunction = HookResult(PLUGIN_CALL*)(void* unused, const char* message,
                                                         std::int32_t length);
using GetConfigFunction = std::int32_t(PLUGIN_CALL*)(HWND owner);
