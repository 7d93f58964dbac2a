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

// The number goes to a file beside the settings file first, which replaces
// the settings file only once complete: a failed write keeps the old file.
void saveSettings()
{
    const std::string path = settingsFilePath();
    if (path.empty())
        return;
    const std::string temporary = path + ".new";
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << getCapacity(historyBuffer);
    file.close();
    if (!file || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        DeleteFileA(temporary.c_str());
}
