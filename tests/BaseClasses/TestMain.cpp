// The object-core tests run inside the start-up sequence of the player
// (tests/Support/TestEngine.h), with one class of a test-only area.
#include "TestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "tests/Support/TestEngine.h"

InstanceID gInitialInstanceIDCounter;

// AreaRegistrationTests.cpp
void RegisterTestAreaClasses();

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.registerTestClasses = &RegisterTestAreaClasses;
    setup.beforeTests = [] { gInitialInstanceIDCounter = GetLowestInstanceIDCounter(); };
    return RunTestsInEngine(argc, argv, setup);
}
