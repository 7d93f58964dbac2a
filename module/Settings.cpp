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
// the file: the loader lock is held meanwhile. False when a read fails,
// midway too: a number cut short would be some other number.
bool readCapacityFrom(HANDLE file, std::uint32_t& capacity)
{
    CapacityText text;
    char piece[READ_PIECE_BYTES];
    DWORD got = 0;
    DWORD taken = 0;
    do {
        if (!ReadFile(file, piece, sizeof piece, &got, nullptr))
            return false;
        taken = static_cast<DWORD>(text.feed(piece, got));
    } while (got != 0 && taken == got);
    capacity = text.capacity();
    return true;
}

// The file's attributes, size and time of last write; false when there is no
// file at path.
bool attributesOf(const char* path, WIN32_FILE_ATTRIBUTE_DATA& file)
{
    return GetFileAttributesExA(path, GetFileExInfoStandard, &file) != FALSE;
}

// A file held open by another process without sharing, as backup and
// antivirus tools do, cannot be opened: it may hold the operator's number,
// and is left as it is. Its size and time are taken before the read, so
// that a write during it counts as a change since the load; no other file
// takes its path while it is open. True for a file read whole with no valid
// number in it.
bool readSettings()
{
    char path[MAX_PATH] = {};
    if (!settingsFilePath(path))
        return false;
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::uint32_t capacity = 0;
    const bool read =
        attributesOf(path, processState.settingsFileAtLoad) && readCapacityFrom(file, capacity);
    CloseHandle(file);
    if (capacity != 0)
        setCapacity(EntryPointBuffer{}, capacity);
    return read && capacity == 0;
}

}  // namespace

void loadSettings()
{
    processState.settingsWithoutNumber = readSettings();
    processState.capacitySetByOperator = false;
}

namespace {

bool writeAndClose(HANDLE file, const CapacityDigits& digits)
{
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, digits.text, digits.length, &written, nullptr);
    return CloseHandle(file) && wrote && written == digits.length;
}

// Whether a write in place may go over this file, which is at the settings
// path: the operator's number goes over any; the capacity that takes the
// place of a file without a number goes only over that file, as the load
// read it, with the same time of last write and size.
bool mayWriteOver(const WIN32_FILE_ATTRIBUTE_DATA& file, bool operatorsNumber)
{
    const WIN32_FILE_ATTRIBUTE_DATA& atLoad = processState.settingsFileAtLoad;
    return operatorsNumber ||
           (file.ftLastWriteTime.dwLowDateTime == atLoad.ftLastWriteTime.dwLowDateTime &&
            file.ftLastWriteTime.dwHighDateTime == atLoad.ftLastWriteTime.dwHighDateTime &&
            file.nFileSizeLow == atLoad.nFileSizeLow && file.nFileSizeHigh == atLoad.nFileSizeHigh);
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
void overwriteNumber(HANDLE file, const WIN32_FILE_ATTRIBUTE_DATA& old,
                     const CapacityDigits& digits)
{
    const DWORD length = digits.length;
    if (old.nFileSizeHigh == 0 && old.nFileSizeLow < length) {
        if (!writeAt(file, old.nFileSizeLow, BLANKS, length - old.nFileSizeLow))
            return;
    }
    const bool longer = old.nFileSizeHigh != 0 || old.nFileSizeLow > length;
    if (writeAt(file, 0, digits.text, longer ? length + 1 : length) && longer &&
        SetFilePointer(file, static_cast<LONG>(length), nullptr, FILE_BEGIN) == length)
        SetEndOfFile(file);
}

// Where the settings file cannot be replaced, it takes the number itself. A
// reader that holds it open does not stop that; no other process may write
// it, or put another file in its place, from the check to the end of the
// write. A file gone meanwhile is made again.
void writeInPlace(const char* path, const CapacityDigits& digits, bool operatorsNumber)
{
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        createWith(path, digits);
        return;
    }
    WIN32_FILE_ATTRIBUTE_DATA now = {};
    if (attributesOf(path, now) && mayWriteOver(now, operatorsNumber))
        overwriteNumber(file, now, digits);
    CloseHandle(file);
}

// The settings file keeps what the operator set on it: ReplaceFileA carries
// its attributes and access list over, and the attributes go onto the new
// file first for platforms whose replace carries nothing. The new file never
// stays under its own name.
void putInPlace(const char* path, const char* replacement, DWORD attributes,
                const CapacityDigits& digits)
{
    SetFileAttributesA(replacement, attributes);
    if (ReplaceFileA(path, replacement, nullptr, 0, nullptr, nullptr))
        return;
    // With no backup name given, 1176 has deleted the settings file, and 1177
    // has left it under a name of Windows' own: nothing is at the settings
    // path, unless another process made a file there meanwhile, as a second
    // hub that found none does: the operator's number goes over that. Any
    // other failure left the settings file where it was, such as one
    // that a reader holds open without sharing its deletion.
    const DWORD error = GetLastError();
    const bool taken =
        error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
    if (taken && MoveFileExA(replacement, path, MOVEFILE_REPLACE_EXISTING))
        return;
    DeleteFileA(replacement);
    writeInPlace(path, digits, true);
}

// The number goes to a file that this call alone creates beside the settings
// file, so no other process writes into it, and replaces the settings file
// only once complete.
void replaceWith(const char* path, DWORD attributes, const CapacityDigits& digits)
{
    char temporary[MAX_PATH] = {};
    const HANDLE replacement = createBeside(path, temporary);
    if (replacement == INVALID_HANDLE_VALUE)
        writeInPlace(path, digits, true);
    else if (writeAndClose(replacement, digits))
        putInPlace(path, temporary, attributes, digits);
    else
        DeleteFileA(temporary);
}

}  // namespace

// A file there at unload that the load did not find is another process's,
// and a number the load found is the operator's, whatever its form: only the
// operator's number in this run goes over either. A read-only file, or a
// folder in the file's place, is left alone: replacing either works on some
// platforms only, and Wine run by root writes into a read-only file.
void saveSettings()
{
    const ProcessState& state = processState;
    char path[MAX_PATH] = {};
    if (!settingsFilePath(path))
        return;
    const CapacityDigits digits = capacityDigits(getCapacity(EntryPointBuffer{}));
    WIN32_FILE_ATTRIBUTE_DATA file = {};
    if (!attributesOf(path, file))
        createWith(path, digits);
    else if ((file.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return;
    else if (state.capacitySetByOperator)
        replaceWith(path, file.dwFileAttributes, digits);
    else if (state.settingsWithoutNumber)
        writeInPlace(path, digits, false);
}
