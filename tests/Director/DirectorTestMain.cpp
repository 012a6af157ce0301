/*
 * Runs the director tests in the test engine, with their fake player class registered.
 */
#include "tests/Director/DirectorTestSupport.h"
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.registerTestClasses = &RegisterDirectorTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
