#include "GoogleTestNotification.h"

#include <windows.h>

namespace testing {
namespace internal {

// A manual-reset event stays signalled, as the notification stays given.
Notification::Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

Notification::~Notification()
{
    CloseHandle(event_);
}

void Notification::Notify()
{
    SetEvent(event_);
}

void Notification::WaitForNotification()
{
    WaitForSingleObject(event_, INFINITE);
}

}  // namespace internal
}  // namespace testing
