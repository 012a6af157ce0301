// Stored PhysicsManager and Rigidbody objects: the input's first byte picks
// the read (binary, byte-swapped or versioned under the class's own tree);
// the rest is split between the manager and the body. Both are checked
// (CheckConsistency) and awakened, the body on an active game object in a
// live scene with a box shape, and the manager steps ten times with
// interpolation. Nothing the bytes hold may end the process, and every
// actor pose stays finite (the kit layer refuses what is not).
#include <cmath>
#include <cstdarg>
#include <cstdint>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropPhysicsFuzzConsoleLine(int32_t, const char*, va_list) { return 0; }

TypeTree* s_ManagerTree;
TypeTree* s_BodyTree;

void SetUpPhysicsFuzz()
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
    SetConsoleHook(&DropPhysicsFuzzConsoleLine);
    TimeManager* time =
        static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Reset();
    time->SetFixedDeltaTime(0.02f);
    Object* manager = Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault);
    s_ManagerTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*manager, *s_ManagerTree, 0);
    Object::DestroySingleObject(manager);
    Object* body = Object::Produce(kClassRigidbody, 0, kMemBaseObject, kCreateObjectDefault);
    s_BodyTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*body, *s_BodyTree, 0);
    Object::DestroySingleObject(body);
}

void ExpectFinitePose(const PxRigidActor* actor)
{
    if (actor != nullptr && !actor->getGlobalPose().isFinite())
        __builtin_trap();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUpPhysicsFuzz(), true);
    (void)s_Ready;
    if (size < 2 || !IsPhysXLoaded())
        return 0;
    const int kind = data[0] % 3;
    const size_t split = 1 + (size - 1) * (data[1] % 16) / 16;
    const uint8_t* managerBytes = data + 2;
    const size_t managerSize = split > 2 ? split - 2 : 0;
    const uint8_t* bodyBytes = data + 2 + managerSize;
    const size_t bodySize = size - 2 - managerSize;

    ReleasePhysicsScene();
    CreatePhysicsScene(false);
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->Reset();
    ReadObjectAs(*manager, *s_ManagerTree, managerBytes, managerSize, kind);
    manager->CheckConsistency();
    manager->AwakeFromLoad(kDidLoadFromDisk);

    GameObject* go = CreateGameObjectWithComponents("fuzz", "Transform", nullptr);
    Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*go, kClassRigidbody));
    ReadObjectAs(*body, *s_BodyTree, bodyBytes, bodySize, kind);
    // The stored game object reference is the loader's business: this body
    // stays on the game object it was added to.
    body->SetGameObjectInternal(go);
    body->CheckConsistency();
    body->AwakeFromLoad(kDefaultAwakeFromLoad);
    PxRigidStatic* floor = GetPhysXPhysics()->createRigidStatic(PxTransform(PxVec3(0.0f, -2.0f, 0.0f)));
    floor->createShape(PxBoxGeometry(PxVec3(10.0f, 0.5f, 10.0f)), *GetPhysXDefaultMaterial());
    GetPhysXScene()->addActor(*floor);
    if (body->GetActor() != nullptr)
    {
        PxShape* shape = body->GetActor()->createShape(PxBoxGeometry(PxVec3(0.5f, 0.25f, 0.5f)),
                                                       *GetPhysXDefaultMaterial());
        if (shape != nullptr)
            shape->setLocalPose(PxTransform(PxVec3(0.3f, 0.1f, 0.0f)));
        body->UpdateMassDistribution();
        body->SetVelocity(Vector3f(1.0f, 2.0f, 0.5f));
        body->SetAngularVelocity(Vector3f(0.0f, 3.0f, 0.0f));
        body->AddForce(Vector3f(0.0f, 5.0f, 0.0f), 1);
    }
    for (int i = 0; i < 10; ++i)
    {
        manager->ResetInterpolatedTransforms();
        manager->FixedUpdate();
        manager->Interpolate();
        ExpectFinitePose(body->GetActor());
    }
    DestroyObjectHighLevel(go, true);
    floor->release();
    Object::DestroySingleObject(manager);
    return 0;
}
