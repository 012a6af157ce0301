// The player tests run inside the engine's start-up from the main thread,
// with the serialization tables; the start-up tests bring up and take down
// the engine's own stages on top of that.
#include "tests/Support/TestEngine.h"

// EngineSeamsTests.cpp
void RegisterEngineSeamsTestClasses();

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterEngineSeamsTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
