#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "tests/Support/TestEngine.h"

namespace
{
// The build does not register the mesh renderer; the mesh-renderer shape
// needs one.
void RegisterParticleTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(23), &MeshRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterParticleTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
