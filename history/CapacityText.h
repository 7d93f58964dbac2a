#pragma once

#include <cstddef>
#include <cstdint>

// A capacity written as an unsigned decimal number: white space first, then
// digits up to the first byte that is not one. Text with no digit there, a
// sign, or a value beyond 4294967295 is malformed rather than wrapped into
// some huge capacity; malformed and 0 alike mean "keep the default".
//
// The text may come in pieces of any size, so that a file is read only as
// far as its number goes.
class CapacityText {
public:
    // Takes the next piece; answers how many of its bytes belong to the
    // blanks and the number. Fewer than given: the number has ended, and
    // the byte after it, or the digit that makes it too large, is not taken.
    std::size_t feed(const char* bytes, std::size_t size);

    // The number read so far; 0 when malformed.
    std::uint32_t capacity() const;

private:
    bool takes(char byte);

    enum class Stage { Blanks, Digits, Ended };
    Stage stage_ = Stage::Blanks;
    bool malformed_ = false;
    std::uint32_t value_ = 0;
};

// The capacity a whole typed text gives: the number must be all there is
// but blanks, so "1,000" or "1e6" is malformed rather than 1.
std::uint32_t readTypedCapacity(const char* text, std::size_t length);
