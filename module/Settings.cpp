#include "Settings.h"

#include "ProcessState.h"

#include "history/CapacityText.h"

#include <windows.h>

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

// False when the path is not available or did not fit, since a truncated
// path names some other file.
bool settingsFilePath(char (&path)[MAX_PATH])
{
    const DWORD length = GetModuleFileNameA(processState.moduleInstance, path, MAX_PATH);
    if (length < 3 || length >= MAX_PATH)
        return false;
    std::memcpy(path + length - 3, "ini", 3);
    return true;
}

// Small pieces: the number is all that is wanted, and it is short.
const DWORD READ_PIECE_BYTES = 16;

// Reads as far as the number goes and never what follows it, however large
// the file: the loader lock is held meanwhile. False when a read fails,
// midway too: a number cut short would be some other number.
bool readCapacityFrom(HANDLE file, std::uint32_t& capacity)
{
    CapacityText text;
    char piece[READ_PIECE_BYTES];
    DWORD got = 0;
    do {
        if (!ReadFile(file, piece, sizeof piece, &got, nullptr))
            return false;
    } while (got != 0 && text.feed(piece, got) == got);
    capacity = text.capacity();
    return true;
}

}  // namespace

// A file held open by another process without sharing, as backup and
// antivirus tools do, cannot be opened: that is not a missing file.
void loadSettings()
{
    processState.capacityChosen = false;
    processState.settingsUnreadAtLoad = false;
    char path[MAX_PATH] = {};
    if (!settingsFilePath(path))
        return;
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        processState.settingsUnreadAtLoad =
            error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
        return;
    }
    std::uint32_t capacity = 0;
    processState.settingsUnreadAtLoad = !readCapacityFrom(file, capacity);
    CloseHandle(file);
    if (capacity != 0)
        setCapacity(processState.historyBuffer, capacity);
}

namespace {

// The capacity in plain decimal, as the file holds it, with a blank after it
// for a write over a file's old bytes.
struct CapacityDigits {
    char text[11];
    DWORD length;  // of the digits alone
};

CapacityDigits capacityDigits(std::uint32_t capacity)
{
    CapacityDigits digits = {};
    const std::to_chars_result end =
        std::to_chars(digits.text, digits.text + sizeof digits.text, capacity);
    digits.length = static_cast<DWORD>(end.ptr - digits.text);
    digits.text[digits.length] = ' ';
    return digits;
}

bool writeAndClose(HANDLE file, const CapacityDigits& digits)
{
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, digits.text, digits.length, &written, nullptr);
    return CloseHandle(file) && wrote && written == digits.length;
}

// A new file of this call's own beside the settings file, open for writing,
// its name in temporary; INVALID_HANDLE_VALUE when none could be made: no
// right to create files there, or a folder path too long for
// GetTempFileNameA.
HANDLE createBeside(const char* path, char (&temporary)[MAX_PATH])
{
    const char* const name = std::strrchr(path, '\\');
    if (name == nullptr)
        return INVALID_HANDLE_VALUE;
    char folder[MAX_PATH] = {};
    std::memcpy(folder, path, static_cast<std::size_t>(name + 1 - path));
    if (GetTempFileNameA(folder, "his", 0, temporary) == 0)
        return INVALID_HANDLE_VALUE;
    // Wine's GetTempFileNameA answers a name even where it could make no
    // file, so only the file itself tells.
    const HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        DeleteFileA(temporary);
    return file;
}

// As many blanks as the longest number has digits. A blank ends a number:
// the reader stops at the first byte that is not a digit.
const char BLANKS[] = "          ";

bool writeAt(HANDLE file, DWORD offset, const char* bytes, DWORD count)
{
    DWORD written = 0;
    return SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == offset &&
           WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// No step leaves the file without a whole number, old or new, and each runs
// only once the one before it has succeeded. A file shorter than the number
// first grows to its length with blanks after its own bytes, so a full disk
// or a size limit that stops the growth anywhere leaves the old number. The
// digits then go over bytes the file already has. Over a longer file a
// blank ends them, and the file is cut to the number only once it is
// written.
void overwriteNumber(HANDLE file, LONGLONG size, const CapacityDigits& digits)
{
    const DWORD length = digits.length;
    if (size < length) {
        const DWORD end = static_cast<DWORD>(size);
        if (!writeAt(file, end, BLANKS, length - end))
            return;
    }
    const bool longer = size > length;
    if (writeAt(file, 0, digits.text, longer ? length + 1 : length) && longer &&
        SetFilePointer(file, static_cast<LONG>(length), nullptr, FILE_BEGIN) == length)
        SetEndOfFile(file);
}

// Where no new file can be made beside it, the settings file itself takes
// the number. Windows gives the size only to a handle that may read
// attributes.
void writeInPlace(const char* path, const CapacityDigits& digits)
{
    const HANDLE file = CreateFileA(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file, &size))
        overwriteNumber(file, size.QuadPart, digits);
    CloseHandle(file);
}

// The settings file keeps what the operator set on it: ReplaceFileA carries
// its attributes and access list over, and the attributes go onto the new
// file first for platforms whose replace carries nothing. With no settings
// file yet there is nothing to keep, and MoveFileA will not overwrite one
// that another process has put in place meanwhile. The new file goes unless
// it is the only copy of the number left.
void putInPlace(const char* path, const char* replacement, DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!MoveFileA(replacement, path))
            DeleteFileA(replacement);
        return;
    }
    SetFileAttributesA(replacement, attributes);
    if (ReplaceFileA(path, replacement, nullptr, 0, nullptr, nullptr))
        return;
    // With no backup name given, 1176 has deleted the settings file, and 1177
    // has left it under a name of Windows' own: either way nothing is at the
    // settings path, and the new file takes its place, or stays where it is.
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        MoveFileA(replacement, path);
    else
        DeleteFileA(replacement);
}

}  // namespace

// The number goes to a file that this call alone creates beside the settings
// file, so no other process writes into it, and replaces the settings file
// only once complete. A read-only file, or a folder in the file's place, is
// left alone: replacing either works on some platforms only. So is a file
// that could not be read at load, unless the operator has since chosen the
// number.
void saveSettings()
{
    char path[MAX_PATH] = {};
    const bool operatorsNumberUnread =
        processState.settingsUnreadAtLoad && !processState.capacityChosen;
    if (operatorsNumberUnread || !settingsFilePath(path))
        return;
    const DWORD attributes = GetFileAttributesA(path);
    const DWORD leftAlone = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & leftAlone) != 0)
        return;
    const CapacityDigits digits = capacityDigits(getCapacity(processState.historyBuffer));
    char temporary[MAX_PATH] = {};
    const HANDLE replacement = createBeside(path, temporary);
    if (replacement == INVALID_HANDLE_VALUE) {
        if (attributes != INVALID_FILE_ATTRIBUTES)
            writeInPlace(path, digits);
        return;
    }
    if (writeAndClose(replacement, digits))
        putInPlace(path, temporary, attributes);
    else
        DeleteFileA(temporary);
}
