// The UI-capture mode's rules that its reports cannot show: which folder values
// stay inside uishots/, and how long a window size is waited for.
#include <gtest/gtest.h>

#include "selftest/UiShot.h"

namespace {

TEST(UiShotFolder, ValuesThatLeaveTheCaptureFolderAreRefused) {
    struct Case {
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {"layout", true},
        {"", true},
        {"run1/inspector", true},
        {"a..b", true},
        {"..hidden", true},
        {"./here", true},
        {"/tmp/shots", false},
        {"/", false},
        {"..", false},
        {"../settings", false},
        {"run/../../data", false},
        {"run/..", false},
        {"run//../x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uishotFolderValueProblem(c.value).empty(), c.accepted) << "'" << c.value << "'";
    }
}

TEST(UiShotSizeWait, GivesUpOnlyAfterTheBoundAndForgetsAReachedSize) {
    using V = UiShotSizeWait::Verdict;
    const UiShotSize target{1440, 810};
    UiShotSizeWait wait;
    EXPECT_EQ(wait.check({1440, 810}, target, 0.0), V::Reached);
    // The wait starts at the first wrong size, not at the start of the run.
    EXPECT_EQ(wait.check({800, 600}, target, 100.0), V::Waiting);
    EXPECT_EQ(wait.check({1440, 800}, target, 100.0 + kUiShotSizeWaitSeconds), V::Waiting);
    EXPECT_EQ(wait.check({1440, 800}, target, 100.1 + kUiShotSizeWaitSeconds), V::GaveUp);

    // Reaching the size ends a wait; the next pass waits afresh.
    UiShotSizeWait next;
    EXPECT_EQ(next.check({1024, 768}, target, 5.0), V::Waiting);
    EXPECT_EQ(next.check({1440, 810}, target, 9.0), V::Reached);
    EXPECT_EQ(next.check({1440, 810}, {1600, 1000}, 14.0), V::Waiting);
    EXPECT_EQ(next.check({1440, 810}, {1600, 1000}, 20.0), V::Waiting);
    EXPECT_EQ(next.check({1440, 810}, {1600, 1000}, 24.5), V::GaveUp);
}

}  // namespace
