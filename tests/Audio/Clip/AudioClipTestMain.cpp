// The clip tests run inside the engine's start-up with the file system and
// the serialization tables (clips are read from files).
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.fileSystem = true;
    setup.serializationTables = true;
    return RunTestsInEngine(argc, argv, setup);
}
