// Starts the engine with the test classes and a file system around the
// threaded loading tests, as the player does.
#include "tests/PersistentManagerTSan/PersistentTestSupport.h"
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.fileSystem = true;
    setup.registerTestClasses = &RegisterPersistentTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
