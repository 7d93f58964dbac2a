#include "Settings.h"

#include "ProcessState.h"
#include "UnsignedDecimal.h"

#include <windows.h>

#include <fstream>
#include <iterator>

std::string settingsFilePath()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(moduleInstance, path, MAX_PATH);
    if (length < 3 || length >= MAX_PATH)
        return {};
    std::string settings(path, length);
    settings.replace(length - 3, 3, "ini");
    return settings;
}

void loadSettings()
{
    const std::string path = settingsFilePath();
    if (path.empty())
        return;
    std::ifstream file(path);
    if (!file)
        return;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::uint32_t capacity = parseUnsignedDecimal(text).value_or(0);
    if (capacity != 0)
        setCapacity(historyBuffer, capacity);
}

namespace {

// Writing in place would truncate first, replacing a read-only file would
// work on some platforms only: both would break the promise that a file
// that cannot be written stays as it was.
bool writable(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

}  // namespace

// The number goes to a file beside the settings file first, which replaces
// the settings file only once complete.
void saveSettings()
{
    const std::string path = settingsFilePath();
    if (path.empty() || !writable(path))
        return;
    const std::string temporary = path + ".new";
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << getCapacity(historyBuffer);
    file.close();
    if (!file || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        DeleteFileA(temporary.c_str());
}
