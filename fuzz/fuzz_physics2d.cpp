// Stored Physics2DSettings and Rigidbody2D objects: the input's first byte
// picks the read (binary, byte-swapped or versioned under the class's own
// tree); the rest is split between a settings object and a rigidbody. Both
// are checked (CheckConsistency) and awakened, the rigidbody on an active
// game object in a live world with a box fixture, and the world steps ten
// times. Nothing the bytes hold may end the process.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

TypeTree* s_SettingsTree;
TypeTree* s_RigidbodyTree;

void SetUp()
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
    SetConsoleHook(&DropConsoleLine);
    TimeManager* time =
        static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Reset();
    if (GetPhysics2DManagerPtr() == nullptr)
        SetPhysics2DManager(new Physics2DManager());
    Object* settings = Object::Produce(kClassPhysics2DSettings, 0, kMemManager, kCreateObjectDefault);
    s_SettingsTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*settings, *s_SettingsTree, 0);
    Object::DestroySingleObject(settings);
    Object* rigidbody = Object::Produce(kClassRigidbody2D, 0, kMemBaseObject, kCreateObjectDefault);
    s_RigidbodyTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*rigidbody, *s_RigidbodyTree, 0);
    Object::DestroySingleObject(rigidbody);
}

void Read(Object& object, const TypeTree& tree, const uint8_t* data, size_t size, int kind)
{
    ReadObjectAs(object, tree, data, size, kind);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int kind = data[0] % 3;
    const size_t split = 1 + (size - 1) * (data[1] % 16) / 16;
    const uint8_t* settingsBytes = data + 2;
    const size_t settingsSize = split > 2 ? split - 2 : 0;
    const uint8_t* bodyBytes = data + 2 + settingsSize;
    const size_t bodySize = size - 2 - settingsSize;

    CleanupWorld2D();
    InitializeWorld2D();
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(
        Object::Produce(kClassPhysics2DSettings, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
    settings->Reset();
    Read(*settings, *s_SettingsTree, settingsBytes, settingsSize, kind);
    settings->CheckConsistency();
    settings->AwakeFromLoad(kDidLoadFromDisk);

    GameObject* go = CreateGameObjectWithComponents("fuzz", "Transform", nullptr);
    Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(*go, kClassRigidbody2D));
    Read(*body, *s_RigidbodyTree, bodyBytes, bodySize, kind);
    // The stored game object reference is the loader's business: this body
    // stays on the game object it was added to.
    body->SetGameObjectInternal(go);
    body->CheckConsistency();
    body->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (body->GetBody() != nullptr)
    {
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.25f, b2Vec2(3.0f, 1.0f), 0.3f);
        b2FixtureDef def;
        def.shape = &box;
        def.density = 2.0f;
        Box2DAdapter::CreateFixture(body->GetBody(), def);
        body->SetVelocity(Vector2f(1.0f, 2.0f));
    }
    for (int i = 0; i < 10; ++i)
    {
        GetPhysics2DManagerPtr()->FixedUpdate();
        GetPhysics2DManagerPtr()->Interpolate();
    }
    DestroyObjectHighLevel(go, true);
    Object::DestroySingleObject(settings);
    return 0;
}
