#pragma once

// GoogleTest's Notification, which only its own thread helpers use, is built
// on std::mutex and std::condition_variable; the cross compiler's Win32
// thread model has neither. The build forces this declaration in ahead of
// GoogleTest's headers, with GTEST_HAS_NOTIFICATION_ set, and links the
// definition into gtest. No <windows.h> here: every test sees this header.

namespace testing {
namespace internal {

// One-shot: once notified, every wait returns at once.
class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

private:
    void* event_;
};

}  // namespace internal
}  // namespace testing
