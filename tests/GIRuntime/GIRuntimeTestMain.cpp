#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "tests/Support/TestEngine.h"

namespace
{
// The build does not register the mesh renderer; the meta pass and the
// debug drawing find their renderers of that class.
void RegisterGIRuntimeTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(23), &MeshRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.fileSystem = true;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterGIRuntimeTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
