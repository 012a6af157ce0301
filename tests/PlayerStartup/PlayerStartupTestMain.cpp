// Nothing of the engine starts here: each test runs the player's road in a
// child process of its own (re-executed, so the child starts clean).
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
