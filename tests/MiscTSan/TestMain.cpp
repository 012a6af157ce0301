// The screenshot stress test runs inside the run-time initialisation, as
// the player does (the screenshot thread's owner is a run-time static).
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.level = TestEngineSetup::kRuntime;
    return RunTestsInEngine(argc, argv, setup);
}
