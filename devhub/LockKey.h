#pragma once

// The handshake that opens every connection: the hub sends a lock, the
// client must answer with the key derived from it. The hub checks the key:
// it proves nothing but that the peer speaks the protocol, and so a program
// that connects by mistake is dropped at its first message.

#include <cstdint>
#include <string>
#include <string_view>

// A lock of letters, different for each nonce.
std::string makeLock(std::uint32_t nonce);

// The key a client must send for `lock` (the lock alone, without " Pk=...").
std::string keyForLock(std::string_view lock);
