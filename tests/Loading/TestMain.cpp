// The scene-loading tests run inside the engine's start-up, as the player
// does: run-time initialisation (which makes the runtime scene manager), a
// file system, and the class list with the test listener.
#include "LoadingTestSupport.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "tests/Support/TestEngine.h"

namespace
{
bool s_OwnSceneManager = false;
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.fileSystem = true;
    setup.registerTestClasses = &RegisterLevelListener;
    setup.beforeTests = [] {
        s_OwnSceneManager = GetRuntimeSceneManager() == nullptr;
        if (s_OwnSceneManager)
            CreateRuntimeSceneManager();
    };
    setup.afterTests = [] {
        if (s_OwnSceneManager)
            DestroyRuntimeSceneManager();
    };
    return RunTestsInEngine(argc, argv, setup);
}
