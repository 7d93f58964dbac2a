/*
 * Sizes the reply first, then writes it into a string of that length, with the view open until
 * then.
 */
#include "ReplyString.h"

#include "history/ReplyText.h"

std::string viewReply(const HistoryView& view)
{
    std::string reply(replySize(view), '\0');
    writeReply(view, &reply[0], reply.size());
    return reply;
}

std::string replyString(LockedBuffer locked)
{
    HistoryView view;
    openView(locked, view);
    std::string reply = viewReply(view);
    closeView(locked, view);
    return reply;
}
