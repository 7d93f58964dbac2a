/*
 * Makes the lock text from a nonce and computes the key that answers it. Both are pure functions
 * of their argument, so the expected key can be recomputed from a stored lock at any time.
 */
#include "LockKey.h"

#include <cstdio>

std::string makeLock(std::uint32_t nonce)
{
    std::string lock = "DevHub";
    std::uint32_t state = nonce * 2654435761u + 1;
    for (int i = 0; i < 16; ++i) {
        state = state * 1103515245u + 12345u;
        // Uses the state's upper half, since the low bits of such a generator repeat after short
        // periods.
        lock += static_cast<char>('A' + (state >> 16) % 26);
    }
    return lock;
}

std::string keyForLock(std::string_view lock)
{
    const std::size_t size = lock.size();
    // The first key byte also draws on the lock's last two bytes, so a shorter lock gets an empty
    // key.
    if (size < 3)
        return {};
    auto byteAt = [&lock](std::size_t i) { return static_cast<unsigned char>(lock[i]); };

    std::string key;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned value = i == 0 ? byteAt(0) ^ byteAt(size - 1) ^ byteAt(size - 2) ^ 5
                                : byteAt(i) ^ byteAt(i - 1);
        // Swaps the two halves of the byte: 'A' then 'B' gives 0x41 ^ 0x42 = 0x03, sent as 0x30.
        // Two equal neighbours give 0, sent as "/%DCN000%/".
        value = ((value << 4) | (value >> 4)) & 0xFF;
        // Bytes the protocol itself uses travel as "/%DCN000%/".
        if (value == 0 || value == 5 || value == 36 || value == 96 || value == 124 ||
            value == 126) {
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "/%%DCN%03u%%/", value);
            key += escaped;
        } else {
            key += static_cast<char>(value);
        }
    }
    return key;
}
