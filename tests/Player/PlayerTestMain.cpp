// The player tests run inside the engine's start-up from the main thread,
// with the serialization tables; the start-up tests bring up and take down
// the engine's own stages on top of that.
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.serializationTables = true;
    return RunTestsInEngine(argc, argv, setup);
}
