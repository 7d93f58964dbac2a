#include "Settings.h"

#include "ProcessState.h"
#include "UnsignedDecimal.h"

#include <windows.h>

#include <fstream>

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

// Reads as far as the number goes and never what follows it, however large
// the file: the loader lock is held meanwhile.
void loadSettings()
{
    const std::string path = settingsFilePath();
    if (path.empty())
        return;
    std::ifstream file(path);
    if (!file)
        return;
    const std::uint32_t capacity = readUnsignedDecimal(file).value_or(0);
    if (capacity != 0)
        setCapacity(historyBuffer, capacity);
}

namespace {

bool writeWhole(const char* file, const std::string& text)
{
    const HANDLE handle =
        CreateFileA(file, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return CloseHandle(handle) && wrote && written == text.size();
}

// The settings file keeps what the operator set on it: ReplaceFileA carries
// its attributes and access list over, and the attributes go onto the new
// file first for platforms whose replace carries nothing. With no settings
// file yet there is nothing to keep, and MoveFileA will not overwrite one
// that another process has put in place meanwhile.
bool putInPlace(const std::string& path, const char* replacement, DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return MoveFileA(replacement, path.c_str()) != FALSE;
    SetFileAttributesA(replacement, attributes);
    if (ReplaceFileA(path.c_str(), replacement, nullptr, 0, nullptr, nullptr))
        return true;
    // This failure has already removed the settings file: the new one takes
    // its place rather than leave none.
    return GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
           MoveFileA(replacement, path.c_str());
}

}  // namespace

// The number goes to a file that this call alone creates beside the settings
// file, so no other process writes into it, and replaces the settings file
// only once complete. A read-only file, or a folder in the file's place, is
// left alone: replacing either works on some platforms only. Nothing between
// creating the temporary file and removing it can throw, so it never stays
// behind.
void saveSettings()
{
    const std::string path = settingsFilePath();
    if (path.empty())
        return;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const DWORD leftAlone = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & leftAlone) != 0)
        return;
    const std::string text = std::to_string(getCapacity(historyBuffer));
    const std::string folder = path.substr(0, path.find_last_of('\\') + 1);
    char temporary[MAX_PATH] = {};
    if (GetTempFileNameA(folder.c_str(), "his", 0, temporary) == 0)
        return;
    if (!writeWhole(temporary, text) || !putInPlace(path, temporary, attributes))
        DeleteFileA(temporary);
}
