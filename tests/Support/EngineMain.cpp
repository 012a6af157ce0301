// The main of suites that need nothing beyond the engine's usual start-up
// (tavix_add_test ... ENGINE_MAIN).
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    return RunTestsInEngine(argc, argv, TestEngineSetup());
}
