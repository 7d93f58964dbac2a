/*
 * Checks the length before reading the first byte; "<a> hi|", 7 bytes, yields 6.
 */
#include "ChatLine.h"

bool copyChatLine(const char* message, std::int32_t length, std::string& line)
{
    if (length < 2 || message[0] != '<')
        return false;
    line.assign(message, static_cast<std::size_t>(length) - 1);
    return true;
}
