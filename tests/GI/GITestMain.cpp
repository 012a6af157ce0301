/*
 * Runs the tests in an engine set up with serialization tables and the renderer test classes.
 */
#include "tests/Renderer/RendererTestSupport.h"
#include "tests/Support/TestEngine.h"

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterRendererTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
