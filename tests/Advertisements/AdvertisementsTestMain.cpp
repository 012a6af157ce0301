/*
 * Runs this binary's tests inside the engine with serialization tables switched on.
 */
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.serializationTables = true;
    return RunTestsInEngine(argc, argv, setup);
}
