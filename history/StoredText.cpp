#include "StoredText.h"

#include <cstdint>
#include <cstring>

namespace {

// A break as it is stored.
constexpr char INDENTED_BREAK[] = "\n  ";
constexpr std::size_t INDENTED_BREAK_SIZE = sizeof INDENTED_BREAK - 1;

// The bytes a rule names: "|", and the first byte of every form below. One
// look in this table tells most bytes of a line, since every chat line pays
// for it, that they are kept.
struct ByteTable {
    bool named[256];
};

constexpr ByteTable namedBytes()
{
    ByteTable table{};
    for (unsigned c = 0; c < 0x20; ++c)
        table.named[c] = c != '\t';
    const unsigned char others[] = {0x7F, TERMINATOR, '[', 0xE2, 0xEF};
    for (const unsigned char c : others)
        table.named[c] = true;
    return table;
}

constexpr ByteTable NAMED_BYTES = namedBytes();

// The first named byte in [at, end), or end.
const char* nextNamed(const char* at, const char* end)
{
    while (at != end && !NAMED_BYTES.named[static_cast<unsigned char>(*at)])
        ++at;
    return at;
}

// The UTF-8 characters stored otherwise: three bytes each, the last in a
// range.
struct Sequence {
    unsigned char lead, second, lowest, highest;
    bool isBreak;  // otherwise a bidi control
};

const Sequence SEQUENCES[] = {
    {0xE2, 0x80, 0xA8, 0xA9, true},  // U+2028, U+2029
    {0xEF, 0xB7, 0x90, 0x91, true},  // U+FDD0, U+FDD1
    {0xE2, 0x80, 0xAA, 0xAE, false},  // U+202A to U+202E
    {0xE2, 0x81, 0xA6, 0xA9, false},  // U+2066 to U+2069
};

// A stamp's shape after its "[": "d" stands for a digit, "y" for a digit or
// none (the year has one to five), any other character for itself. Its
// start, the date as the stamp writes it, is what turns a "[" into "(".
constexpr char STAMP_SHAPE[] = "dd-dd-dyyyy dd:dd:dd.ddd]";
constexpr std::size_t DATE_START_SIZE = 7;

// The longest form any rule writes: ESC's caret and a whole stamp's shape.
constexpr std::size_t LONGEST_FORM = 2 + sizeof STAMP_SHAPE - 1;

// What a run of a line's bytes is stored as: how many bytes of the line it
// stands for (none for bytes kept as they are) and how many it is stored as.
struct Form {
    std::size_t taken;
    std::size_t size;
};

constexpr Form KEEP = {0, 0};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where in [at, end) the stamp's shape stops matching, and how many of its
// characters matched.
const char* pastStampShape(const char* at, const char* end, std::size_t& matched)
{
    const char* shape = STAMP_SHAPE;
    for (; *shape != '\0'; ++shape) {
        const bool digit = at != end && isDigit(*at);
        if (*shape == 'y' && !digit)
            continue;
        if (at == end || !(*shape == 'd' || *shape == 'y' ? digit : *at == *shape))
            break;
        ++at;
    }
    matched = static_cast<std::size_t>(shape - STAMP_SHAPE);
    return at;
}

// The form of a "[" that `after` follows in the line, written with the
// bracket as "(": the date that makes it one, and, when the whole stamp's
// shape follows, the rest of it with its "]" as ")". Counts the bracket in
// the size alone, since ESC's is not a byte of the line.
Form putStampShape(char* out, const char* after, const char* end)
{
    std::size_t matched = 0;
    const char* const past = pastStampShape(after, end, matched);
    if (matched < DATE_START_SIZE)
        return KEEP;
    *out = '(';
    if (STAMP_SHAPE[matched] != '\0')
        return {0, 1};
    const auto middle = static_cast<std::size_t>(past - 1 - after);
    std::memcpy(out + 1, after, middle);
    out[1 + middle] = ')';
    return {middle + 1, middle + 2};
}

Form putBreak(char* out, std::size_t taken)
{
    std::memcpy(out, INDENTED_BREAK, INDENTED_BREAK_SIZE);
    return {taken, INDENTED_BREAK_SIZE};
}

// "^" and the byte with its 0x40 bit flipped: "^@" to "^_", and "^?". The
// "[" of ESC's "^[" reads as a line's own would before a date.
Form putControl(char* out, const char* at, const char* end)
{
    out[0] = '^';
    const Form shape = *at == '\x1b' ? putStampShape(out + 1, at + 1, end) : KEEP;
    if (shape.size != 0)
        return {1 + shape.taken, 1 + shape.size};
    out[1] = static_cast<char>(*at ^ 0x40);
    return {1, 2};
}

Form putOpening(char* out, const char* at, const char* end)
{
    const Form shape = putStampShape(out, at + 1, end);
    return shape.size == 0 ? KEEP : Form{1 + shape.taken, shape.size};
}

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// "<U+" and the code point's four hex digits.
Form putCodePoint(char* out, const char* at)
{
    unsigned codePoint = ((static_cast<unsigned char>(at[0]) & 0x0Fu) << 12) |
                         ((static_cast<unsigned char>(at[1]) & 0x3Fu) << 6) |
                         (static_cast<unsigned char>(at[2]) & 0x3Fu);
    std::memcpy(out, "<U+", 3);
    for (char* digit = out + 6; digit != out + 2; --digit, codePoint >>= 4)
        *digit = HEX_DIGITS[codePoint & 0xFu];
    out[7] = '>';
    return {3, 8};
}

Form putSequence(char* out, const char* at, const char* end)
{
    if (end - at < 3)
        return KEEP;
    const auto second = static_cast<unsigned char>(at[1]);
    const auto third = static_cast<unsigned char>(at[2]);
    for (const Sequence& sequence : SEQUENCES)
        if (static_cast<unsigned char>(at[0]) == sequence.lead && second == sequence.second &&
            third >= sequence.lowest && third <= sequence.highest)
            return sequence.isBreak ? putBreak(out, 3) : putCodePoint(out, at);
    return KEEP;
}

// Writes the form of the bytes at `at`, whose first is named, at out, which
// has room for LONGEST_FORM bytes; writes nothing for bytes kept as they
// are.
Form putForm(char* out, const char* at, const char* end)
{
    const char c = *at;
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r')
        return putBreak(out, c == '\r' && at + 1 != end && at[1] == '\n' ? 2 : 1);
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
        return putControl(out, at, end);
    if (c == '[')
        return putOpening(out, at, end);
    return c == TERMINATOR ? KEEP : putSequence(out, at, end);
}

// The next "|" in [begin, end), or end.
const char* nextTerminator(const char* begin, const char* end)
{
    const void* const found = std::memchr(begin, TERMINATOR, static_cast<std::size_t>(end - begin));
    return found == nullptr ? end : static_cast<const char*>(found);
}

char* copyBytes(char* to, const char* from, const char* end)
{
    std::memcpy(to, from, static_cast<std::size_t>(end - from));
    return to + (end - from);
}

}  // namespace

StoredTextScan scanStoredText(const char* begin, const char* end)
{
    StoredTextScan scan = {static_cast<std::size_t>(end - begin), 0, false};
    for (const char* at = nextNamed(begin, end); at != end;) {
        char form[LONGEST_FORM];
        const Form stored = putForm(form, at, end);
        scan.terminators += *at == TERMINATOR ? 1 : 0;
        // A form is never shorter than what it stands for.
        if (scan.size > SIZE_MAX - (stored.size - stored.taken))
            return {SIZE_MAX, scan.terminators, true};
        scan.size += stored.size - stored.taken;
        scan.mended = scan.mended || stored.taken != 0;
        at = nextNamed(at + (stored.taken == 0 ? 1 : stored.taken), end);
    }
    return scan;
}

// Runs of kept bytes are copied whole; a form is written where it goes once
// the run before it is.
char* putStoredText(char* at, const char* begin, const char* end)
{
    const char* run = begin;
    for (const char* from = nextNamed(begin, end); from != end;) {
        const Form stored = putForm(at + (from - run), from, end);
        if (stored.taken == 0) {
            from = nextNamed(from + 1, end);
            continue;
        }
        at = copyBytes(at, run, from) + stored.size;
        from += stored.taken;
        run = from;
        from = nextNamed(from, end);
    }
    return copyBytes(at, run, end);
}

std::size_t countTerminators(const char* begin, const char* end)
{
    std::size_t count = 0;
    for (const char* at = nextTerminator(begin, end); at != end; at = nextTerminator(at + 1, end))
        ++count;
    return count;
}

char* putEscaped(char* at, const char* begin, const char* end)
{
    for (const char* terminator = nextTerminator(begin, end); terminator != end;
         terminator = nextTerminator(begin, end)) {
        at = copyBytes(at, begin, terminator);
        std::memcpy(at, ESCAPED_TERMINATOR, ESCAPED_TERMINATOR_SIZE);
        at += ESCAPED_TERMINATOR_SIZE;
        begin = terminator + 1;
    }
    return copyBytes(at, begin, end);
}
