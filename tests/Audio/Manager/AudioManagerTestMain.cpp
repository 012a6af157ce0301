// The audio manager's tests run inside the engine's start-up with the
// serialization tables.
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.serializationTables = true;
    return RunTestsInEngine(argc, argv, setup);
}
