// The source and listener tests run inside the engine's start-up with the
// file system (clips open their banks from a scratch folder).
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.fileSystem = true;
    setup.serializationTables = true;
    return RunTestsInEngine(argc, argv, setup);
}
