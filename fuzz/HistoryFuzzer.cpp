// Drives the capture filter, the history buffer and the reply with random
// operations and checks each step against a plain model: a deque of the
// texts that must be stored, newest last.
//
// An input is a sequence of operations, one opcode byte and its operands:
//   opcode % 4 is 0 or 1: a raw message. A shape byte, a length (two bytes,
//       little endian, cut to what is left), then that many message bytes.
//       A shape below 0x80 makes the host claim the real length less
//       shape % 4; 0xFF claims the most negative length; any other shape a
//       negative length from -1 to -127.
//   opcode % 4 is 2: a capacity. One byte b below 0xF0 gives b + 1;
//       otherwise the next four bytes (little endian) give any value, and 0
//       is skipped, as every caller refuses it.
//   opcode % 4 is 3: a reply, compared whole with the one the model expects.
//       One byte: its lowest bit keeps a view of this moment open across the
//       next operation, after which its reply must still be this one; the
//       rest says how many bytes short of the reply's size a second block
//       is, into which the reply is written as well. A block of its own
//       size exactly, so that a write past it is caught: short, it must be
//       left untouched; exact, it must hold the reply.

#include "history/ChatLine.h"
#include "history/HistoryBuffer.h"
#include "history/ReplyText.h"
#include "history/HistoryView.h"
#include "testkit/AppendLine.h"
#include "testkit/BufferRules.h"
#include "testkit/ReferenceReply.h"
#include "testkit/ReplyString.h"
#include "testkit/ScopedBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "model mismatch: %s\n", what);
        std::abort();
    }
}

// The time the nth stored line is stamped with: scattered, so that every field
// takes short and long values and the stamps test their padding.
LocalTime moment(std::uint64_t reading)
{
    std::uint64_t h = reading + 0x9E3779B97F4A7C15u;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
    h ^= h >> 31;
    auto field = [&h](unsigned range) {
        const auto value = static_cast<std::uint16_t>(h % range);
        h /= range;
        return value;
    };
    LocalTime time{};
    time.milliseconds = field(1000);
    time.second = field(60);
    time.minute = field(60);
    time.hour = field(24);
    time.day = static_cast<std::uint16_t>(field(31) + 1);
    time.month = static_cast<std::uint16_t>(field(12) + 1);
    // Every year a platform clock gives, of one to five digits.
    time.year = field(30828);
    return time;
}

std::string expectedStamp(const LocalTime& t)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%02u-%02u-%u %02u:%02u:%02u.%03u] ", unsigned{t.day},
                  unsigned{t.month}, unsigned{t.year}, unsigned{t.hour}, unsigned{t.minute},
                  unsigned{t.second}, unsigned{t.milliseconds});
    return stamp;
}

struct Model {
    std::deque<std::string> texts;
    std::uint32_t capacity = DEFAULT_HISTORY_CAPACITY;
    std::uint64_t appended = 0;

    void trim()
    {
        while (texts.size() > capacity)
            texts.pop_front();
    }

    void capture(const std::vector<std::uint8_t>& message, std::int32_t claimed)
    {
        if (claimed < 2 || message[0] != '<')
            return;
        std::string line;
        for (std::int32_t i = 0; i + 1 < claimed && message[i] != 0; ++i)
            line += static_cast<char>(message[i]);
        texts.push_back(expectedStamp(moment(appended++)) + referenceStoredText(line));
        trim();
    }

    std::string reply() const
    {
        return referenceReply(std::vector<std::string>(texts.begin(), texts.end()));
    }
};

void checkAgainstModel(ScopedBuffer& buffer, const Model& model)
{
    require(getCapacity(buffer) == model.capacity, "capacity");
    std::string broken;
    const std::vector<std::string> texts = checkedTexts(buffer, broken);
    require(broken.empty(), broken.c_str());
    require(std::equal(texts.begin(), texts.end(), model.texts.begin(), model.texts.end()),
            "stored texts");
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

    bool empty() const { return at_ == end_; }
    std::uint8_t byte() { return empty() ? 0 : *at_++; }
    std::uint32_t word(unsigned bytes)
    {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < bytes; ++i)
            value |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return value;
    }
    std::vector<std::uint8_t> bytes(std::size_t wanted)
    {
        const std::size_t taken = std::min(wanted, static_cast<std::size_t>(end_ - at_));
        std::vector<std::uint8_t> out(at_, at_ + taken);
        at_ += taken;
        return out;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

std::int32_t claimedLength(std::uint8_t shape, std::size_t real)
{
    if (shape == 0xFF)
        return std::numeric_limits<std::int32_t>::min();
    if (shape >= 0x80)
        return -static_cast<std::int32_t>(shape - 0x7F);
    const std::size_t less = std::min<std::size_t>(shape % 4, real);
    return static_cast<std::int32_t>(real - less);
}

// A view kept open across one operation, and the reply it must give.
struct OpenView {
    HistoryView view;
    std::string expected;
    bool open = false;
};

void checkReply(ScopedBuffer& buffer, const Model& model, std::uint8_t shape, OpenView& kept)
{
    const std::string expected = model.reply();
    require(replyString(buffer) == expected, "reply");
    if ((shape & 1) != 0 && !kept.open) {
        openView(buffer, kept.view);
        kept.expected = expected;
        kept.open = true;
    }

    HistoryView view;
    openView(buffer, view);
    const std::size_t room = expected.size() - std::min<std::size_t>(shape >> 1, expected.size());
    const std::unique_ptr<char[]> block(new char[room]);
    std::fill(block.get(), block.get() + room, '#');
    require(writeReply(view, block.get(), room) == expected.size(), "size answered for any room");
    closeView(buffer, view);
    const std::string written(block.get(), room);
    require(room == expected.size() ? written == expected : written == std::string(room, '#'),
            "reply written only into room that holds it");
}

// Chunks are freed as soon as they are released, so that a view reading one
// is caught.
void closeKept(ScopedBuffer& buffer, OpenView& kept)
{
    require(viewReply(kept.view) == kept.expected, "reply of a view kept open");
    closeView(buffer, kept.view);
    kept.open = false;
}

void freeReleased(ScopedBuffer& buffer)
{
    ChunkList released = takeReleased(buffer.pool);
    releaseChunks(released);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    ScopedBuffer buffer;
    Model model;
    OpenView kept;

    while (!input.empty()) {
        const bool viewWasOpen = kept.open;
        switch (input.byte() % 4) {
        case 0:
        case 1: {
            const std::uint8_t shape = input.byte();
            const std::vector<std::uint8_t> message = input.bytes(input.word(2));
            const std::int32_t claimed = claimedLength(shape, message.size());
            // The message lives in a block of exactly its own size, so that
            // any read past its claimed length is caught.
            const auto* raw = reinterpret_cast<const char*>(message.data());
            std::size_t lineLength = 0;
            if (findChatLine(raw, claimed, lineLength))
                require(appendLine(buffer, raw, lineLength, moment(model.appended)), "line stored");
            model.capture(message, claimed);
            break;
        }
        case 2: {
            const std::uint8_t small = input.byte();
            const std::uint32_t capacity = small < 0xF0 ? small + 1u : input.word(4);
            if (capacity == 0)
                break;
            setCapacity(buffer, capacity);
            model.capacity = capacity;
            model.trim();
            break;
        }
        default:
            checkReply(buffer, model, input.byte(), kept);
            break;
        }
        if (viewWasOpen)
            closeKept(buffer, kept);
        freeReleased(buffer);
        checkAgainstModel(buffer, model);
    }
    if (kept.open)
        closeKept(buffer, kept);
    require(replyString(buffer) == model.reply(), "final reply");
    clearHistory(buffer);
    return 0;
}
