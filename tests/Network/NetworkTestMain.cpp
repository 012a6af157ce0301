// The networking tests run inside the engine's start-up (the build's
// classes, the manager context) from the main thread.
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.serializationTables = true;
    return RunTestsInEngine(argc, argv, setup);
}
