// The cache tests need the memory manager, the run-time initialisations and
// the file system.
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.level = TestEngineSetup::kRuntime;
    setup.fileSystem = true;
    return RunTestsInEngine(argc, argv, setup);
}
