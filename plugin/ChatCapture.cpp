#include "ChatCapture.h"

#include "module/LocalClock.h"
#include "module/ProcessState.h"

#include "history/ChatLine.h"
#include "history/HistoryBuffer.h"

// The line is read from the host's message where it is: a long one into its
// own chunk before the lock is taken, an ordinary one into the newest chunk
// under the lock, which allocates nothing: a chunk the stock lacks is had
// with the lock let go. The clock is read under the lock too, so that stamps are in
// the order lines are stored. The message is only read, and nothing keeps a
// reference to it.
void captureChatMessage(const char* message, std::int32_t length)
{
    std::size_t lineLength = 0;
    if (!findChatLine(message, length, lineLength))
        return;
    appendLine(processState.historyBuffer, message, lineLength, UnderHistoryLock{}, localTimeNow);
}
