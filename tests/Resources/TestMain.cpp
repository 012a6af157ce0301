// The resource tests run inside the engine's start-up with the serialization
// tables and a file system, so the persistent manager can be created where a
// test needs real files.
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.fileSystem = true;
    setup.serializationTables = true;
    return RunTestsInEngine(argc, argv, setup);
}
