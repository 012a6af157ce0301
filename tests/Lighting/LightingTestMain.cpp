#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    // The field renames of old stored forms.
    setup.serializationTables = true;
    // The player creates the modules before the classes initialise, so the
    // light class registers its animation binding.
    setup.registerClassList = [] {
        RegisterClassList();
        CreateAnimationModule();
    };
    setup.afterTests = &DestroyAnimationModule;
    return RunTestsInEngine(argc, argv, setup);
}
