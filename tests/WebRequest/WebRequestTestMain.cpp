// The web request tests run inside the engine's start-up with a file system,
// the serialization tables and the bundle test asset. Requests go to servers
// on 127.0.0.1 inside this process: no proxy of the environment applies.
#include <cstdlib>

#include "tests/AssetBundles/BundleTestSupport.h"
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
    TestEngineSetup setup;
    setup.fileSystem = true;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterBundleTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
