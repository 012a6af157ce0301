// Stored PhysicsManager and BoxCollider objects: the input's first byte
// picks the read (binary, byte-swapped or versioned under the class's own
// tree); the rest is split between the manager and the box. The box is read
// onto a child of a body that falls between a static floor and a trigger,
// checked and awakened; ten fixed steps follow with their messages, the box
// toggled between solid and trigger, enabled and disabled on the way, and
// the body destroyed at the end. Nothing the bytes hold may end the process,
// and every actor pose stays finite.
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
#include "Runtime/Physics/BoxCollider.h"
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
int DropColliderFuzzConsoleLine(int32_t, const char*, va_list) { return 0; }

TypeTree* s_ColliderFuzzManagerTree;
TypeTree* s_ColliderFuzzBoxTree;

void SetUpColliderFuzz()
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
    SetConsoleHook(&DropColliderFuzzConsoleLine);
    TimeManager* time =
        static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Reset();
    time->SetFixedDeltaTime(0.02f);
    Object* manager = Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault);
    s_ColliderFuzzManagerTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*manager, *s_ColliderFuzzManagerTree, 0);
    Object::DestroySingleObject(manager);
    Object* box = Object::Produce(kClassBoxCollider, 0, kMemBaseObject, kCreateObjectDefault);
    s_ColliderFuzzBoxTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*box, *s_ColliderFuzzBoxTree, 0);
    Object::DestroySingleObject(box);
}

void ExpectFiniteColliderPose(const PxRigidActor* actor)
{
    if (actor != nullptr && !actor->getGlobalPose().isFinite())
        __builtin_trap();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUpColliderFuzz(), true);
    (void)s_Ready;
    if (size < 2 || !IsPhysXLoaded())
        return 0;
    const int kind = data[0] % 3;
    const size_t split = 1 + (size - 1) * (data[1] % 16) / 16;
    const uint8_t* managerBytes = data + 2;
    const size_t managerSize = split > 2 ? split - 2 : 0;
    const uint8_t* boxBytes = data + 2 + managerSize;
    const size_t boxSize = size - 2 - managerSize;

    ReleasePhysicsScene();
    CreatePhysicsScene(false);
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->Reset();
    ReadObjectAs(*manager, *s_ColliderFuzzManagerTree, managerBytes, managerSize, kind);
    manager->CheckConsistency();
    manager->AwakeFromLoad(kDidLoadFromDisk);

    GameObject* floor = CreateGameObjectWithComponents("floor", "Transform", nullptr);
    floor->GetTransform().SetPosition(Vector3f(0.0f, -1.0f, 0.0f));
    BoxCollider* floorBox = static_cast<BoxCollider*>(AddComponent(*floor, kClassBoxCollider));
    floorBox->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    GameObject* zone = CreateGameObjectWithComponents("zone", "Transform", nullptr);
    BoxCollider* zoneBox = static_cast<BoxCollider*>(AddComponent(*zone, kClassBoxCollider));
    zoneBox->SetSize(Vector3f(3.0f, 3.0f, 3.0f));
    zoneBox->SetIsTrigger(true);

    GameObject* root = CreateGameObjectWithComponents("body", "Transform", nullptr);
    root->GetTransform().SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*root, kClassRigidbody));
    GameObject* child = CreateGameObjectWithComponents("child", "Transform", nullptr);
    child->GetTransform().SetParent(&root->GetTransform(), Transform::kWorldPositionStays);
    child->GetTransform().SetLocalScale(Vector3f(1.0f, -2.0f, 0.5f));
    BoxCollider* box = static_cast<BoxCollider*>(AddComponent(*child, kClassBoxCollider));
    ReadObjectAs(*box, *s_ColliderFuzzBoxTree, boxBytes, boxSize, kind);
    // The stored game object reference is the loader's business: this box
    // stays on the game object it was added to.
    box->SetGameObjectInternal(child);
    box->CheckConsistency();
    box->AwakeFromLoad(kDefaultAwakeFromLoad);
    body->SetVelocity(Vector3f(0.5f, -1.0f, 0.0f));
    const uint8_t toggles = size > 2 ? data[size - 1] : 0;
    for (int i = 0; i < 10; ++i)
    {
        if (toggles & (1 << (i % 8)))
            box->SetIsTrigger(!box->GetIsTrigger());
        if (i == 4 && (toggles & 0x80))
            box->SetEnabled(!box->GetEnabled());
        if (i == 6)
            box->SetCenter(Vector3f(0.0f, float(toggles) * 0.01f, 0.0f));
        manager->FixedUpdate();
        ExpectFiniteColliderPose(body->GetActor());
        (void)box->GetBounds();
    }
    DestroyObjectHighLevel(root, true);
    manager->FixedUpdate();
    DestroyObjectHighLevel(zone, true);
    DestroyObjectHighLevel(floor, true);
    manager->FixedUpdate();
    Object::DestroySingleObject(manager);
    return 0;
}
