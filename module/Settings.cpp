#include "Settings.h"

#include "ProcessState.h"

#include "history/CapacityText.h"
#include "history/Decimal.h"

#include <windows.h>

#include <cstddef>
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

// The capacity in plain decimal, as the file holds it, with a blank after it
// for a write over a file's old bytes.
struct CapacityDigits {
    char text[MOST_DECIMAL_DIGITS + 1];
    DWORD length;  // of the digits alone
};

CapacityDigits capacityDigits(std::uint32_t capacity)
{
    CapacityDigits digits = {};
    digits.length = static_cast<DWORD>(writeDecimal(digits.text, capacity) - digits.text);
    digits.text[digits.length] = ' ';
    return digits;
}

// Small pieces: the number is all that is wanted, and it is short.
const DWORD READ_PIECE_BYTES = 16;

// Reads as far as the number goes and never what follows it, however large
// the file: the loader lock is held meanwhile. Unread when a read fails,
// midway too: a number cut short would be some other number. Bare only when
// the file ends right after the digits the save would write for it.
SettingsAtLoad readCapacityFrom(HANDLE file, std::uint32_t& capacity)
{
    CapacityText text;
    char piece[READ_PIECE_BYTES];
    DWORD got = 0;
    DWORD taken = 0;
    std::size_t takenInAll = 0;
    do {
        if (!ReadFile(file, piece, sizeof piece, &got, nullptr))
            return SettingsAtLoad::Unread;
        taken = static_cast<DWORD>(text.feed(piece, got));
        takenInAll += taken;
    } while (got != 0 && taken == got);
    capacity = text.capacity();
    const bool bare = got == 0 && capacity != 0 && takenInAll == capacityDigits(capacity).length;
    return bare ? SettingsAtLoad::Bare : SettingsAtLoad::Rewritable;
}

// A file held open by another process without sharing, as backup and
// antivirus tools do, cannot be opened: that is not a missing file.
SettingsAtLoad readSettings()
{
    char path[MAX_PATH] = {};
    if (!settingsFilePath(path))
        return SettingsAtLoad::NoPath;
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? SettingsAtLoad::Missing
                   : SettingsAtLoad::Unread;
    }
    std::uint32_t capacity = 0;
    const SettingsAtLoad found = readCapacityFrom(file, capacity);
    CloseHandle(file);
    if (found != SettingsAtLoad::Unread && capacity != 0)
        setCapacity(EntryPointBuffer{}, capacity);
    return found;
}

}  // namespace

void loadSettings()
{
    processState.settingsAtLoad = readSettings();
    processState.capacityAtLoad = getCapacity(EntryPointBuffer{});
}

namespace {

bool writeAndClose(HANDLE file, const CapacityDigits& digits)
{
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, digits.text, digits.length, &written, nullptr);
    return CloseHandle(file) && wrote && written == digits.length;
}

// With no settings file there is no old number to protect: the file is made
// where it belongs, whatever the folder's length, and removed again unless
// the number went in whole. It never goes over a file that another process
// made meanwhile, and shares nothing until it is complete.
void createWith(const char* path, const CapacityDigits& digits)
{
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && !writeAndClose(file, digits))
        DeleteFileA(path);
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

// Where the settings file cannot be replaced, it takes the number itself. A
// reader that holds it open does not stop that. Windows gives the size only
// to a handle that may read attributes.
void writeInPlace(const char* path, const CapacityDigits& digits)
{
    const HANDLE file = CreateFileA(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file, &size))
        overwriteNumber(file, size.QuadPart, digits);
    CloseHandle(file);
}

// The settings file keeps what the operator set on it: ReplaceFileA carries
// its attributes and access list over, and the attributes go onto the new
// file first for platforms whose replace carries nothing. The new file goes
// unless it is the only copy of the number left.
void putInPlace(const char* path, const char* replacement, DWORD attributes,
                const CapacityDigits& digits)
{
    SetFileAttributesA(replacement, attributes);
    if (ReplaceFileA(path, replacement, nullptr, 0, nullptr, nullptr))
        return;
    // With no backup name given, 1176 has deleted the settings file, and 1177
    // has left it under a name of Windows' own: either way nothing is at the
    // settings path, and the new file takes its place, or stays where it is.
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        MoveFileA(replacement, path);
        return;
    }
    // Any other failure left the settings file where it was, such as one
    // that a reader holds open without sharing its deletion.
    DeleteFileA(replacement);
    writeInPlace(path, digits);
}

// The number goes to a file that this call alone creates beside the settings
// file, so no other process writes into it, and replaces the settings file
// only once complete. A read-only file, or a folder in the file's place, is
// left alone: replacing either works on some platforms only.
void replaceWith(const char* path, DWORD attributes, const CapacityDigits& digits)
{
    const DWORD leftAlone = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY;
    if ((attributes & leftAlone) != 0)
        return;
    char temporary[MAX_PATH] = {};
    const HANDLE replacement = createBeside(path, temporary);
    if (replacement == INVALID_HANDLE_VALUE)
        writeInPlace(path, digits);
    else if (writeAndClose(replacement, digits))
        putInPlace(path, temporary, attributes, digits);
    else
        DeleteFileA(temporary);
}

}  // namespace

// A file that was missing at load and that another process has made since
// is that process's: an unchanged number does not go over it.
void saveSettings()
{
    const ProcessState& state = processState;
    const std::uint32_t capacity = getCapacity(EntryPointBuffer{});
    const bool changed = capacity != state.capacityAtLoad;
    const bool missing = state.settingsAtLoad == SettingsAtLoad::Missing;
    char path[MAX_PATH] = {};
    if (!(changed || missing || state.settingsAtLoad == SettingsAtLoad::Rewritable) ||
        !settingsFilePath(path))
        return;
    const CapacityDigits digits = capacityDigits(capacity);
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        createWith(path, digits);
    else if (changed || !missing)
        replaceWith(path, attributes, digits);
}
