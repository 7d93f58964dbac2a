/*
 * Bounds a chat line by its length and first NUL, copying nothing.
 */
#include "ChatLine.h"

#include <cstring>

bool findChatLine(const char* message, std::int32_t length, std::size_t& lineLength)
{
    if (length < 2 || message[0] != '<')
        return false;
    // The check above keeps this from wrapping; "<a>|" has length 4 and gives 3.
    const auto withoutLast = static_cast<std::size_t>(length) - 1;
    const void* const nul = std::memchr(message, '\0', withoutLast);
    lineLength = nul == nullptr ? withoutLast
                                : static_cast<std::size_t>(static_cast<const char*>(nul) - message);
    return true;
}
