// Stored ParticleSystem components from untrusted bytes: the first byte
// picks the read (binary, byte-swapped, versioned under the class's own tree
// of version 2, versioned under a version-1 tree); the rest is the
// component. It is checked and awakened on an active game object, as a load
// does, then destroyed with it. Nothing the bytes hold may end the process;
// afterwards the settings are within their checks and the particle
// reservation within its caps (whatever a file asks for, at most 50000
// particles and "maxNumParticles").
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tests/ParticleSystem/LegacyParticleLayout.h"

namespace
{
int DropParticleConsoleLine(int32_t, const char*, va_list) { return 0; }

TypeTree* s_CurrentTree;
TypeTree* s_LegacyTree;

void SetUpParticleFuzzEngine()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropParticleConsoleLine);
    Object* object = Object::Produce(kClassParticleSystem, 0, kMemBaseObject, kCreateObjectDefault);
    s_CurrentTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*object, *s_CurrentTree, 0);
    Object::DestroySingleObject(object);
    LegacyParticleSystem legacy;
    s_LegacyTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(legacy, "ParticleSystem", *s_LegacyTree, 0);
}

void CheckParticleFuzz(bool holds)
{
    if (!holds)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUpParticleFuzzEngine(), true);
    (void)s_Ready;
    if (size < 1)
        return 0;
    const int selector = data[0] % 4;
    const TypeTree& tree = selector == 3 ? *s_LegacyTree : *s_CurrentTree;

    GameObject* go = CreateGameObjectWithComponents("fuzz", "Transform", nullptr);
    ParticleSystem* system =
        static_cast<ParticleSystem*>(Object::Produce(kClassParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    system->Reset();
    ReadObjectAs(*system, tree, data + 1, size - 1, selector >= 2 ? 2 : selector);
    go->AppendComponentEntry(system);
    system->SetGameObjectInternal(go);
    system->CheckConsistency();
    go->UpdateSupportedMessages();
    system->AwakeFromLoad(kDidLoadFromDisk);

    const ParticleSystemMainSettings& settings = system->GetMainSettings();
    CheckParticleFuzz(settings.lengthInSec >= 0.1f && settings.lengthInSec <= 100000.0f);
    CheckParticleFuzz(settings.speed >= 0.0f);
    CheckParticleFuzz(system->GetShapeModule().type >= 0 && system->GetShapeModule().type <= 14);
    CheckParticleFuzz(system->GetInitialModule().maxNumParticles >= 0);
    CheckParticleFuzz(system->GetUVModule().tilesX >= 1 && system->GetUVModule().cycles >= 1.0f);
    const size_t capacity = system->GetParticles().GetCapacity();
    CheckParticleFuzz(capacity <= 50000 && capacity <= size_t(system->GetInitialModule().maxNumParticles));
    (void)system->EstimateMaxParticles();
    (void)system->IsProcedural();

    DestroyObjectHighLevel(go, true);
    return 0;
}
