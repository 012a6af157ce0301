#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.fileSystem = true;
    setup.serializationTables = true;
    return RunTestsInEngine(argc, argv, setup);
}
