#include "ChatCapture.h"

#include "module/LocalClock.h"
#include "module/ProcessState.h"

#include "history/ChatLine.h"
#include "history/HistoryBuffer.h"

// The line is read from the host's message where it is: a long one is
// copied into a chunk of its own before the lock is taken, an ordinary one
// into the newest chunk under the lock. Nothing is allocated under the
// lock: when the newest chunk is full and the stock has none to follow it,
// the lock is let go, a chunk is allocated, and the line is stored again.
// The clock is read under the lock too, so that stamps are in the order
// lines are stored. The message is only read, and nothing keeps a
// reference to it.
void captureChatMessage(const char* message, std::int32_t length)
{
    std::size_t lineLength = 0;
    if (!findChatLine(message, length, lineLength))
        return;
    appendLine(message, lineLength, UnderHistoryLock{}, localTimeNow);
}
