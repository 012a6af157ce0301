// Starts the engine as the player does around the stress tests.
#include "CountedObject.h"
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.registerTestClasses = &AddCountedObjectClass;
    return RunTestsInEngine(argc, argv, setup);
}
