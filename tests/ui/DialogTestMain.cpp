#include "DialogTest.h"

#include <gtest/gtest.h>

// GoogleTest ends a run of skipped tests with 0, which CTest would count as
// passed: a run that could not open its dialogs for want of a display ends
// with a code of its own, which CTest reports as skipped.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (result == 0 && DialogTest::skippedForWantOfDisplay)
        return NO_DISPLAY_EXIT_CODE;
    return result;
}
