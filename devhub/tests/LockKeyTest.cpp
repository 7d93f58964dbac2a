// The hub's key against the table the scripted clients' key is checked
// against too: both sides of every test login compute the same key.

#include "devhub/LockKey.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct KnownKey {
    std::string lock;
    std::string key;
    // The rest of the row in the table, used only to name it when a check fails.
    std::string shows;
};

// Two digits make one byte, so "4142" gives "AB"; an odd last digit is dropped. Zero bytes are
// kept, as the result is a std::string.
std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::vector<KnownKey> knownKeys()
{
    std::vector<KnownKey> rows;
    std::ifstream table(LOCK_KEYS_FILE);
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string lock;
        std::string key;
        fields >> lock >> key;
        std::string shows;
        // Skips the blanks after the key, then takes the rest of the line with the blanks inside
        // it.
        std::getline(fields >> std::ws, shows);
        rows.push_back({fromHex(lock), fromHex(key), shows});
    }
    return rows;
}

TEST(HubLockKey, AnswersEveryKnownLockWithItsKey)
{
    const std::vector<KnownKey> rows = knownKeys();
    // A table that cannot be opened gives no rows, and the loop below would then pass without
    // checking anything.
    ASSERT_FALSE(rows.empty()) << "no rows in " << LOCK_KEYS_FILE;
    for (const KnownKey& row : rows)
        EXPECT_EQ(keyForLock(row.lock), row.key) << row.shows;
}

TEST(HubLockKey, LocksAreLettersAndDifferForEachNonce)
{
    std::set<std::string> locks;
    for (std::uint32_t nonce = 1; nonce <= 1000; ++nonce) {
        const std::string lock = makeLock(nonce);
        // The string is a set of characters here, so "DevHub" only adds its small letters to the
        // capitals.
        EXPECT_EQ(lock.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZDevHub"), std::string::npos)
            << lock;
        locks.insert(lock);
    }
    // The set drops duplicates, so 1000 entries mean that no two nonces gave the same lock.
    EXPECT_EQ(locks.size(), 1000u);
}

}  // namespace
