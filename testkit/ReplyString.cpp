/*
 * Sizes a string from a view, then fills it in place.
 */
#include "ReplyString.h"

#include "history/ReplyText.h"

std::string viewReply(const HistoryView& view)
{
    std::string reply(replySize(view), '\0');
    writeReply(view, &reply[0], reply.size());
    return reply;
}

std::string replyString(HistoryBuffer& buffer)
{
    HistoryView view;
    openView(buffer, view);
    // The string owns its bytes, so it outlives the view.
    std::string reply = viewReply(view);
    closeView(buffer, view);
    return reply;
}
