/*
 * Plays the host for the plugin: the resolver hands out three functions that record their calls in
 * the one global fakeHost and take their answers from it. Assigning a fresh FakeHost therefore
 * clears the record and restores the default answers together. No lock guards the lists.
 */
#include "FakeHost.h"

#include "host/HostRegistry.h"

FakeHost fakeHost;

namespace {

std::int32_t PLUGIN_CALL sendTo(void* user, const char* text, std::int32_t length)
{
    // A negative length is kept as it came, for the test to see, with no
    // bytes read for it.
    const bool measured = length >= 0;
    const SentMessage message{
        user, measured ? std::string(text, static_cast<std::size_t>(length)) : std::string(),
        length, measured && text[length] == '\0'};
    // The hook runs before the message is kept, so fakeHost.sent does not yet hold it there.
    if (fakeHost.duringSendTo)
        fakeHost.duringSendTo(message);
    if (fakeHost.keepSent)
        fakeHost.sent.push_back(message);
    return 1;
}

std::int32_t PLUGIN_CALL registerCommand(const char* word, CommandHandler handler)
{
    fakeHost.commands.push_back({word, handler});
    return fakeHost.commandId;
}

std::int32_t PLUGIN_CALL registerHelpString(const char* language, const char* line,
                                            std::int32_t third)
{
    const std::size_t call = fakeHost.helpLines.size();
    fakeHost.helpLines.push_back({language, line, third});
    // The index was taken before the push: with answers {1, 0}, the second call has index 1 and
    // gets 0, a third falls back to 1.
    return call < fakeHost.helpAnswers.size() ? fakeHost.helpAnswers[call] : 1;
}

}  // namespace

const HostFunctions fakeHostFunctions = {sendTo, registerCommand, registerHelpString};

void* PLUGIN_CALL fakeHostResolver(const char* name)
{
    fakeHost.resolvedNames.push_back(name);
    if (fakeHost.missingNames.count(name) != 0)
        return nullptr;
    return resolveByName(name, fakeHostFunctions);
}
