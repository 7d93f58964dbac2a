#pragma once

// The handshake that opens every connection: the hub sends a lock, the
// client must answer with the key derived from it. It proves only that the
// peer speaks the protocol, which is all the hub wants to know: a stray
// program that connects (a browser, a port scanner) is dropped at once.

#include <cstdint>
#include <string>
#include <string_view>

// A lock of letters, different for each nonce.
std::string makeLock(std::uint32_t nonce);

// The key a client must send for `lock` (the lock alone, without " Pk=...").
std::string keyForLock(std::string_view lock);
