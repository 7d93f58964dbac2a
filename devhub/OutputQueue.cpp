/*
 * Keeps whole messages in order and remembers how much of the first has gone out. push, consume
 * and clear keep two totals in step with the list: all unsent bytes, and the full sizes of the
 * ordinary messages still queued.
 */
#include "OutputQueue.h"

namespace {

bool isOrdinary(const std::string& message)
{
    return message.size() <= MAX_UNREAD_OUTPUT;
}

}  // namespace

void OutputQueue::push(std::string_view message)
{
    // An empty message would make next() look like an empty queue and block those behind it.
    if (message.empty())
        return;
    messages.emplace_back(message);
    bytes += message.size();
    if (isOrdinary(messages.back()))
        ordinaryBytes += message.size();
}

std::string_view OutputQueue::next() const
{
    if (messages.empty())
        return {};
    return std::string_view(messages.front()).substr(sentOfFirst);
}

void OutputQueue::consume(std::size_t count)
{
    // `count` may not exceed next().size(), and the queue may not be empty. After 60 bytes of a
    // 100-byte message size() has dropped by 60, but unread() still counts all 100 until the last
    // byte goes.
    sentOfFirst += count;
    bytes -= count;
    if (sentOfFirst < messages.front().size())
        return;
    if (isOrdinary(messages.front()))
        ordinaryBytes -= messages.front().size();
    messages.pop_front();
    sentOfFirst = 0;
}

void OutputQueue::clear()
{
    messages.clear();
    sentOfFirst = 0;
    bytes = 0;
    ordinaryBytes = 0;
}
