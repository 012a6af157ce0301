// The bundle tests run inside the engine's start-up (run-time initialisation
// creates the bundle manager) with the serialization tables.
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.serializationTables = true;
    return RunTestsInEngine(argc, argv, setup);
}
