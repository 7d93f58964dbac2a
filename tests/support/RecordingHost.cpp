/*
 * Records what a plugin asks of its host in the global recordingHost, and answers from the values
 * set there. The resolver notes each name it is asked for, even one it then reports as missing.
 */
#include "RecordingHost.h"

#include "host/HostRegistry.h"

RecordingHost recordingHost;

namespace {

std::int32_t PLUGIN_CALL sendTo(void* user, const char* text, std::int32_t length)
{
    // Looks one byte beyond the text: for "abc" with length 3 it reads text[3], so that byte must
    // be readable and length must not be negative.
    recordingHost.sent.push_back(
        {user, std::string(text, static_cast<std::size_t>(length)), length, text[length] == '\0'});
    // Runs after the push, so the hook finds the current message at the end of sent.
    if (recordingHost.duringSendTo != nullptr)
        recordingHost.duringSendTo();
    return 1;
}

std::int32_t PLUGIN_CALL registerCommand(const char* word, CommandHandler handler)
{
    recordingHost.commands.push_back({word, handler});
    return recordingHost.commandId;
}

std::int32_t PLUGIN_CALL registerHelpString(const char* language, const char* line,
                                            std::int32_t third)
{
    const std::size_t call = recordingHost.helpLines.size();
    recordingHost.helpLines.push_back({language, line, third});
    return call < recordingHost.helpAnswers.size() ? recordingHost.helpAnswers[call] : 1;
}

}  // namespace

void* PLUGIN_CALL recordingResolver(const char* name)
{
    recordingHost.resolvedNames.push_back(name);
    if (recordingHost.missingNames.count(name) != 0)
        return nullptr;
    return resolveByName(name, {sendTo, registerCommand, registerHelpString});
}
