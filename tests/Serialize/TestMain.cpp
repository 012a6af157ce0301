// The serialization tests run inside the engine's start-up with the suite's
// test classes and a file system.
#include "tests/Support/TestEngine.h"

void RegisterSerializeTestClasses();

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.fileSystem = true;
    setup.registerTestClasses = &RegisterSerializeTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
