// The data builder tests run inside the same engine start-up as the builder.
#include <gtest/gtest.h>

#include "tools/DataBuilder/DataBuilderEngine.h"

int main(int argc, char** argv)
{
    InitializeDataBuilderEngine();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    CleanupDataBuilderEngine();
    return result;
}
