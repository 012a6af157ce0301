// The bundle tests run inside the engine's start-up (run-time initialisation
// creates the bundle manager) with the serialization tables and the test
// asset class.
#include "tests/AssetBundles/BundleTestSupport.h"
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterBundleTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
