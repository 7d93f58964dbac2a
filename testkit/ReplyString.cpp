#include "ReplyString.h"

#include "history/ReplyText.h"

std::string replyString(HistoryBuffer& buffer)
{
    HistoryView view;
    openView(buffer, view);
    std::string reply(replySize(view), '\0');
    writeReply(view, &reply[0], reply.size());
    closeView(buffer, view);
    return reply;
}
