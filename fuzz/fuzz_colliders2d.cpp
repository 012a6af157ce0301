// 2D colliders under operations decoded from the bytes: game objects with
// box colliders are made, destroyed, enabled and disabled, moved, scaled
// (by 0, NaN or 1e30 as well), re-parented, given or stripped of rigidbodies
// (also retyped between dynamic and kinematic), activated and deactivated,
// turned into triggers, read from stored bytes (binary, byte-swapped or
// versioned) and stepped, between rays (zero-direction ones too), circle
// casts, point overlaps and 3D ray picks. Nothing may end the process.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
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

// Layout of a BoxCollider2D as generated in SetUp, handed to every stored read in operation 10.
TypeTree* s_BoxTree;
const int kPool = 8;

// Runs once per process. Memory comes before anything that allocates, and the classes are
// registered and initialized before the managers and the sample box are produced.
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
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(
        Object::Produce(kClassPhysics2DSettings, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
    settings->Reset();
    // The box serves only to generate the tree and is destroyed at once.
    Object* box = Object::Produce(kClassBoxCollider2D, 0, kMemBaseObject, kCreateObjectDefault);
    s_BoxTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*box, *s_BoxTree, 0);
    Object::DestroySingleObject(box);
}

void Read(Object& object, const uint8_t* data, size_t size, int kind)
{
    ReadObjectAs(object, *s_BoxTree, data, size, kind);
}

// Cursor over the operation bytes. Byte gives 0 once the input has run out, so an operation cut
// off in the middle still gets all its arguments.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Empty() const { return m_At >= m_Size; }
    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    // A value from a small table of awkward ones, or a byte-made one.
    float Value()
    {
        static const float kValues[] = {0.0f, 1.0f, -1.0f, 0.5f, 1e30f, -1e30f, 1e-30f,
                                        std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(), 0.0024f, 100.0f};
        const uint8_t b = Byte();
        // The table has 11 entries and bytes 0 to 21 pick from it, each entry twice: 3 and 14 both
        // give 0.5. The other bytes map to steps of 1/16, from -6.625 for 22 to 7.9375 for 255. An
        // exhausted input yields byte 0 and so 0.0.
        if (b < 2 * sizeof(kValues) / sizeof(kValues[0]))
            return kValues[b % (sizeof(kValues) / sizeof(kValues[0]))];
        return (float(b) - 128.0f) / 16.0f;
    }
    const uint8_t* Rest(size_t& size)
    {
        const size_t n = std::min<size_t>(Byte(), m_Size - std::min(m_At, m_Size));
        const uint8_t* at = m_Data + m_At;
        m_At += n;
        size = n;
        return at;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// The pool holds instance IDs instead of pointers, so an object destroyed by an earlier operation
// is found to be gone here and gives null. ID 0 marks a slot that was never filled.
GameObject* Lookup(InstanceID id) { return id != 0 ? dynamic_object_cast<GameObject>(FindLiveObject(id)) : nullptr; }

// Null for a missing game object as well as for one without a box, so callers test a single
// pointer. BodyOf works the same way for the rigidbody.
BoxCollider2D* BoxOf(GameObject* go)
{
    return go != nullptr ? static_cast<BoxCollider2D*>(go->QueryComponentExactClassID(kClassBoxCollider2D)) : nullptr;
}

Rigidbody2D* BodyOf(GameObject* go)
{
    return go != nullptr ? static_cast<Rigidbody2D*>(go->QueryComponentExactClassID(kClassRigidbody2D)) : nullptr;
}
}

// Byte 0 chooses how stored boxes are read for the whole input. Then come operations, each a code
// byte, a pool slot byte and as many argument bytes as that operation takes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 1)
        return 0;
    // Each input starts with a new world. The settings outlive an input and operation 14 changes
    // them, so they are reset too; otherwise a result would depend on the inputs run before.
    CleanupWorld2D();
    InitializeWorld2D();
    GetPhysics2DSettings().Reset();
    const int kind = data[0] % 3;
    Bytes bytes(data + 1, size - 1);
    InstanceID pool[kPool] = {};
    // Every game object made, also those whose pool slot was taken again:
    // all go before the next input replaces the world.
    std::vector<InstanceID> madeIDs;

    // At most 64 operations run, which bounds the time and the number of objects one input can
    // cost.
    for (int op = 0; op < 64 && !bytes.Empty(); ++op)
    {
        const uint8_t code = bytes.Byte();
        // The slot byte is consumed for every operation, also for those that ignore go, so all
        // operations begin with the same two bytes.
        GameObject* go = Lookup(pool[bytes.Byte() % kPool]);
        // The low four bits choose the operation. The high four are left as a parameter, which
        // operations 0 and 14 use.
        switch (code % 16)
        {
            case 0:
            {
                GameObject* made = CreateGameObjectWithComponents("fuzz", "Transform", nullptr);
                // The position is set before the collider is added, so the box is first created at
                // the fuzzed place, which may be NaN or infinite.
                made->GetTransform().SetPosition(Vector3f(bytes.Value(), bytes.Value(), bytes.Value()));
                AddComponent(*made, kClassBoxCollider2D);
                // Code 0x50 is operation 0 with slot 5; code 0x90 gives 9 % 8, slot 1. An object
                // already in the slot stays alive in the world but can no longer be picked by
                // later operations.
                pool[code / 16 % kPool] = made->GetInstanceID();
                madeIDs.push_back(made->GetInstanceID());
                break;
            }
            case 1:
                // The slot keeps the old ID, which Lookup then resolves to null.
                if (go != nullptr)
                    DestroyObjectHighLevel(go, true);
                break;
            case 2:
                if (BoxCollider2D* box = BoxOf(go))
                    box->SetEnabled(!box->GetEnabled());
                break;
            case 3:
                if (go != nullptr)
                    go->GetTransform().SetPosition(Vector3f(bytes.Value(), bytes.Value(), bytes.Value()));
                break;
            case 4:
                if (go != nullptr)
                    go->GetTransform().SetLocalScale(Vector3f(bytes.Value(), bytes.Value(), bytes.Value()));
                break;
            case 5:
                if (go != nullptr)
                {
                    // An empty slot or a destroyed object detaches go from its parent. Nothing
                    // here rules out go itself or one of its own children as the new parent, so
                    // SetParent has to cope with such requests.
                    GameObject* parent = Lookup(pool[bytes.Byte() % kPool]);
                    go->GetTransform().SetParent(parent != nullptr ? parent->GetTransformPtr() : nullptr,
                                                 Transform::kWorldPositionStays);
                }
                break;
            case 6:
                // Adds a body where there is none and removes the one that is there, so repeated
                // operations move the box between having its own body and having none.
                if (Rigidbody2D* body = BodyOf(go))
                    DestroyObjectHighLevel(body, true);
                else if (go != nullptr)
                    AddComponent(*go, kClassRigidbody2D);
                break;
            case 7:
                if (Rigidbody2D* body = BodyOf(go))
                    body->SetIsKinematic(!body->GetIsKinematic());
                break;
            case 8:
                if (go != nullptr)
                    go->SetActive(!go->IsSelfActive());
                break;
            case 9:
                if (BoxCollider2D* box = BoxOf(go))
                {
                    box->SetIsTrigger(!box->GetIsTrigger());
                    box->AwakeFromLoad(0);
                }
                break;
            case 10:
                if (BoxCollider2D* box = BoxOf(go))
                {
                    size_t stored = 0;
                    const uint8_t* at = bytes.Rest(stored);
                    Read(*box, at, stored, kind);
                    // Reading may have overwritten the box's game object reference with whatever
                    // the bytes held. It is put back before CheckConsistency and AwakeFromLoad,
                    // which run on the box as a component of go.
                    box->SetGameObjectInternal(go);
                    box->CheckConsistency();
                    box->AwakeFromLoad(0);
                }
                break;
            case 11:
                if (Rigidbody2D* body = BodyOf(go))
                    body->SetVelocity(Vector2f(bytes.Value(), bytes.Value()));
                break;
            case 12:
            {
                RaycastHits2D hits;
                const Vector2f origin(bytes.Value(), bytes.Value());
                const Vector2f direction(bytes.Value(), bytes.Value());
                // The four queries share one hit list, and the ray pick reuses the 2D origin and
                // direction with a fuzzed third coordinate. The raycast takes its last two floats
                // from the input, while the circle cast and the point overlap pass an unbounded
                // range.
                Physics2DRaycastAll(origin, direction, bytes.Value(), -1, bytes.Value(), bytes.Value(), hits);
                CircleCast2D(origin, direction, bytes.Value(), -1, hits, 4, bytes.Value(), -INFINITY, INFINITY);
                dynamic_array<Collider2D*> colliders;
                OverlapPoint2D(origin, -1, -INFINITY, INFINITY, colliders);
                GetRayIntersectionAll(Ray(Vector3f(origin.x, origin.y, bytes.Value()),
                                          Vector3f(direction.x, direction.y, bytes.Value())),
                                      bytes.Value(), -1, hits);
                // Resolves each hit left in the list to its game object, so that what a hit refers
                // to is exercised as well.
                for (const RaycastHit2D& hit : hits)
                    GetHitGameObject(hit);
                break;
            }
            case 13:
            {
                // Two requests of 8 floats each, and room for two results of 9 floats each. Only
                // bare pointers and counts are passed, so the array sizes must change together
                // with the counts.
                float requests[16];
                for (float& value : requests)
                    value = bytes.Value();
                float results[9 * 2];
                CircleCastBatch(requests, 2, results, 2, -1, bytes.Byte() % 4);
                break;
            }
            case 14:
                // Bits 4 and 5 of the code are the two switches: 0x0E clears both, 0x1E sets only
                // the first, 0x3E sets both.
                GetPhysics2DSettings().SetChangeStopsCallbacks((code & 16) != 0);
                GetPhysics2DSettings().SetQueriesStartInColliders((code & 32) != 0);
                break;
            // Only code 15 ends up here: one fixed step of the simulation.
            default:
                GetPhysics2DManagerPtr()->FixedUpdate();
                break;
        }
    }
    // Changes made by the last operations are stepped too, even when the input never asked for a
    // step.
    for (int i = 0; i < 2; ++i)
        GetPhysics2DManagerPtr()->FixedUpdate();
    // IDs of objects that are already gone resolve to null and are skipped. Each one still alive
    // is detached from its parent before it is destroyed.
    for (InstanceID id : madeIDs)
        if (GameObject* go = Lookup(id))
        {
            go->GetTransform().SetParent(nullptr);
            DestroyObjectHighLevel(go, true);
        }
    return 0;
}
