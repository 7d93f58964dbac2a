#pragma once

#include "history/HistoryBuffer.h"
#include "history/HistoryView.h"

#include <string>

// The history reply for the view, as the module writes it into its block.
std::string viewReply(const HistoryView& view);

// The same for the buffer as it is now, through a view opened and closed.
std::string replyString(LockedBuffer locked);
