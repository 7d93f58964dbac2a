#pragma once

// Sends the stored lines, as one reply, to the user the host referred to, and
// to no one else; never under historyLock.
void sendHistory(void* user);
