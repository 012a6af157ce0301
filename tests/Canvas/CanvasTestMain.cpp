#include "tests/Support/TestEngine.h"
#include "tests/Canvas/CanvasTestSupport.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterCanvasTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
