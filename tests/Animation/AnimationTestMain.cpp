#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Support/TestEngine.h"

void RegisterAnimationTestClasses()
{
    AddClassRegistration<AnimatedProbe>();
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.serializationTables = true;
    // The player creates the modules before the classes initialise.
    setup.registerClassList = [] {
        RegisterClassList();
        CreateAnimationModule();
    };
    setup.registerTestClasses = &RegisterAnimationTestClasses;
    setup.afterTests = &DestroyAnimationModule;
    return RunTestsInEngine(argc, argv, setup);
}
