// The preload tests run inside the engine's start-up, as the player does, so
// that completion callbacks can resolve the objects they are bound to.
#include "Runtime/Preload/PreloadManager.h"
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.afterTests = &ReleasePreloadManager;
    return RunTestsInEngine(argc, argv, setup);
}
