// Particle collisions from untrusted bytes: planes from Transforms of any
// pose, particle arrays of any values (NaN, infinities), budgets and
// window starts of any size, collision settings of any value (the stored
// check applied or not), local and world simulation, and world queries
// answered by stand-ins for the 3D and 2D physics modules with decoded hits
// (slots outside the batch, NaN points and normals, counts that lie),
// through the module's update (twice) with collision and death
// sub-emitters queued or fired at once, the post-update and the message
// dispatch. Nothing may touch memory outside the arrays or loop without
// end.
//
// Input: a settings block (see the reads below), the planes, the emitter
// matrix, eight hit records, then the particles' values, zeros once the
// bytes run out. Seeds: particle_fuzz_seeds fuzz/corpus
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropCollisionConsoleLine(int32_t, const char*, va_list) { return 0; }

struct CollisionFuzzReader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    template<class T>
    T Take()
    {
        T value{};
        if (at + sizeof(T) <= size)
            std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    Vector3f TakeVector() { return Vector3f(Take<float>(), Take<float>(), Take<float>()); }
};

struct CollisionFuzzHit
{
    int32_t slot;
    Vector3f point;
    Vector3f normal;
    int32_t collider;
    int32_t target;
};

// The decoded hits, handed out by both stand-ins: at most as many as the
// batch has queries (the interfaces' contract), with the count they claim.
struct CollisionFuzzAnswers
{
    CollisionFuzzHit hits[8];
    int32_t claimed = 0;
};
CollisionFuzzAnswers s_Answers;

class CollisionFuzzRaycast : public IRaycast
{
public:
    int32_t BatchIntersect(const RaycastSegment*, size_t count, RaycastSegmentHit* hits, int32_t, bool, int32_t, int32_t,
                           bool) override
    {
        for (size_t h = 0; h < count && h < 8; ++h)
        {
            const CollisionFuzzHit& hit = s_Answers.hits[h];
            hits[h] = RaycastSegmentHit{hit.slot, hit.point, hit.normal, hit.collider, hit.target};
        }
        return s_Answers.claimed;
    }
};

class CollisionFuzzPhysics2D : public IPhysics2D
{
public:
    int32_t CircleCastBatch(const float*, int32_t requestCount, float* results, int32_t resultCapacity, int32_t,
                            int32_t) override
    {
        for (int32_t h = 0; h < requestCount && h < resultCapacity && h < 8; ++h)
        {
            const CollisionFuzzHit& hit = s_Answers.hits[h];
            float* record = results + size_t(h) * 9;
            std::memcpy(&record[0], &hit.slot, 4);
            record[1] = hit.point.x;
            record[2] = hit.point.y;
            record[3] = hit.point.z;
            record[4] = hit.normal.x;
            record[5] = hit.normal.y;
            record[6] = hit.normal.z;
            std::memcpy(&record[7], &hit.collider, 4);
            std::memcpy(&record[8], &hit.target, 4);
        }
        return s_Answers.claimed;
    }
};

void SetUpCollisionFuzzEngine()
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
    SetConsoleHook(&DropCollisionConsoleLine);
    static CollisionFuzzRaycast s_Raycast;
    static CollisionFuzzPhysics2D s_Physics2D;
    SetIRaycast(&s_Raycast);
    SetIPhysics2D(&s_Physics2D);
}

ParticleSystem* MakeCollisionFuzzSystem(const char* name, std::vector<GameObject*>& objects)
{
    GameObject* go = CreateGameObjectWithComponents(name, "Transform", "ParticleSystem", nullptr);
    objects.push_back(go);
    return static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUpCollisionFuzzEngine(), true);
    (void)s_Ready;
    CollisionFuzzReader in{data, size};
    const uint8_t flags = in.Take<uint8_t>();
    std::vector<GameObject*> objects;
    ParticleSystem& system = *MakeCollisionFuzzSystem("fuzz", objects);
    ParticleSystemMainSettings& settings = system.GetMainSettings();
    settings.moveWithTransform = (flags & 4) != 0;
    CollisionModule& c = system.GetCollisionModule();
    c.enabled = true;
    c.type = (flags & 1) != 0 ? kCollisionTypeWorld : kCollisionTypePlanes;
    c.collisionMessages = (flags & 2) != 0;
    c.collidesWithDynamic = (flags & 128) != 0;
    c.collisionMode = in.Take<int8_t>();
    c.quality = in.Take<int32_t>();
    c.maxCollisionShapes = in.Take<int32_t>();
    c.voxelSize = in.Take<float>();
    c.radiusScale = in.Take<float>();
    c.minKillSpeed = in.Take<float>();
    MakeConstantCurve(c.m_Bounce, in.Take<float>());
    MakeConstantCurve(c.m_Dampen, in.Take<float>());
    MakeConstantCurve(c.m_EnergyLossOnCollision, in.Take<float>());
    if (flags & 16)
        c.CheckConsistency();
    const int64_t budget = in.Take<int64_t>();
    const int64_t windowStart = in.Take<int64_t>();
    const float dt = in.Take<float>();

    const uint32_t planeCount = in.Take<uint8_t>() % 7u;
    for (uint32_t k = 0; k < planeCount; ++k)
    {
        GameObject* plane = CreateGameObjectWithComponents("plane", "Transform", nullptr);
        objects.push_back(plane);
        const Vector3f position = in.TakeVector();
        Quaternionf q;
        q.x = in.Take<float>();
        q.y = in.Take<float>();
        q.z = in.Take<float>();
        q.w = in.Take<float>();
        plane->GetTransform().SetPosition(position);
        plane->GetTransform().SetRotation(q);
        c.planes[k] = PPtr<Transform>(&plane->GetTransform());
    }
    Matrix4x4f emitter;
    for (int k = 0; k < 16; ++k)
        emitter.GetPtr()[k] = in.Take<float>();

    for (CollisionFuzzHit& hit : s_Answers.hits)
    {
        hit.slot = in.Take<int32_t>();
        hit.point = in.TakeVector();
        hit.normal = in.TakeVector();
        hit.collider = in.Take<int32_t>();
        hit.target = in.Take<int32_t>();
    }
    s_Answers.claimed = in.Take<int32_t>();

    // Collision and death sub-emitters: bursts at time 0 and a small rate.
    if (flags & 32)
    {
        ParticleSystem& sub = *MakeCollisionFuzzSystem("sub", objects);
        sub.GetEmissionModule().m_BurstCount = 1;
        sub.GetEmissionModule().burstCount[0] = sub.GetEmissionModule().burstMaxCount[0] = 3;
        sub.GetInitialModule().maxNumParticles = 2000;
        SubModule& module = system.GetSubModule();
        module.enabled = true;
        module.subEmitters[2] = PPtr<ParticleSystem>(&sub);
        module.subEmitters[5] = PPtr<ParticleSystem>(&sub);
    }

    ParticleSystemState& state = system.GetState();
    state.preUpdated = (flags & 8) != 0;
    system.PreUpdate(false, 0.02f);
    state.emitterMatrix = emitter;
    if (!InvertMatrix4x4General3D(state.emitterMatrix, state.emitterInverseMatrix))
        state.emitterInverseMatrix.SetIdentity();
    ParticleSystemParticles& p = system.GetParticles();
    const uint32_t count = in.Take<uint16_t>() % 300u;
    p.Resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        p.position[i] = in.TakeVector();
        p.velocity[i] = in.TakeVector();
        p.animatedVelocity[i] = in.TakeVector();
        p.rotation[i] = 0.0f;
        p.size[i] = in.Take<float>();
        p.color[i] = 0xFFFFFFFFu;
        p.randomSeed[i] = i;
        p.agePercent[i] = in.Take<float>();
        p.invStartLifetime[i] = in.Take<float>();
    }
    for (int32_t k = 0; k < p.GetEmitAccumulatorCount(); ++k)
        for (uint32_t i = 0; i < count; ++i)
            p.emitAccumulator[k][i] = 0.0f;

    c.PlanesToLocalSpace(settings, state);
    state.collisionBudget = budget;
    state.collisionWindowStart = windowStart;
    c.Update(settings, state, p, 0, dt);
    c.Update(settings, state, p, (flags & 64) != 0 ? p.GetParticleCount() / 2 : 0, dt);
    system.PostUpdate();
    CollisionModule::SendMessages(p, system.GetGameObject());

    for (GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
    // The frame's end: the temporary allocator starts again.
    GetMemoryManager().FrameMaintenance(false);
    return 0;
}
