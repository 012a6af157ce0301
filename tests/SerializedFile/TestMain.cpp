// The serialized-file tests run inside the engine's start-up with the
// suite's test classes.
#include "tests/Support/TestEngine.h"

void RegisterSerializedFileTestClasses();

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.registerTestClasses = &RegisterSerializedFileTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
