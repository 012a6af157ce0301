/*
 * Each test built on PhysXLayerTest gets a world of its own: SetUp creates foundation, physics,
 * material and scene in that order, and TearDown releases actors, scene, physics and foundation.
 * Tests place bodies with the Add helpers, advance time with Step, then read what m_Callback,
 * m_Errors and m_Dispatcher gathered. These recorders only append, so a test clears the vector it
 * is about to inspect. Because tasks run inside the submitting call, the recorded order does not
 * depend on thread timing.
 */
#pragma once
// The layer suite's fixture: a foundation whose allocator and error
// callback record what they see, a physics object, and a scene whose
// dispatcher runs tasks at once on the submitting thread, recording their
// names. A recording event callback keeps every report as plain values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"

// The texts are copied into strings, so a record stays readable after reportError has returned.
struct LayerErrorRecord
{
    PxErrorCode::Enum code;
    std::string message;
    std::string file;
    int line;
};

class LayerTestAllocator : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++allocations;
        largest = std::max(largest, size);
        // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes become 32
        // while 32 stays 32. The largest field keeps the size as requested, before this rounding.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* ptr) override { std::free(ptr); }
    int allocations = 0;
    size_t largest = 0;
};

class LayerTestErrors : public PxErrorCallback
{
public:
    void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) override
    {
        records.push_back({code, message, file, line});
    }
    int Count(PxErrorCode::Enum code) const
    {
        int count = 0;
        for (const LayerErrorRecord& r : records)
            count += r.code == code;
        return count;
    }
    std::vector<LayerErrorRecord> records;
};

class LayerInlineDispatcher : public PxCpuDispatcher
{
public:
    void submitTask(PxBaseTask& task) override
    {
        // Recorded before the run, so a task submitted from within run or release is listed after
        // the one that led to it.
        names.push_back(task.getName());
        task.run();
        // Releasing comes after the run because it drops the task's hold on its continuation,
        // which may then be submitted from inside this very call.
        task.release();
    }
    uint32_t getWorkerCount() const override { return 0; }
    std::vector<std::string> names;
};

struct LayerReport
{
    bool trigger;
    uint32_t events;  // trigger: status
    uint32_t flags;
    uint32_t headerFlags;
    // For a trigger report, index 0 is the trigger shape and index 1 the other one. The pointers
    // may outlive their shapes, so compare them but do not dereference them.
    const PxShape* shapes[2];
    uint32_t points;
};

class LayerRecordingCallback : public PxSimulationEventCallback
{
public:
    void onConstraintBreak(PxConstraintInfo*, uint32_t) override {}
    void onWake(PxActor**, uint32_t) override {}
    void onSleep(PxActor**, uint32_t) override {}
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            reports.push_back({false, uint32_t(uint16_t(pairs[i].events)), uint32_t(uint16_t(pairs[i].flags)),
                               uint32_t(uint16_t(header.flags)), {pairs[i].shapes[0], pairs[i].shapes[1]},
                               pairs[i].contactCount});
    }
    void onTrigger(PxTriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            reports.push_back({true, uint32_t(pairs[i].status), uint32_t(uint8_t(pairs[i].flags)), 0,
                               {pairs[i].triggerShape, pairs[i].otherShape}, 0});
    }
    std::vector<LayerReport> reports;
};

// Reports every touch of every pair (with contact points); solves solids.
inline PxFilterFlags LayerReportAllShader(PxFilterObjectAttributes a0, PxFilterData, PxFilterObjectAttributes a1,
                                          PxFilterData, PxPairFlags& flags, const void*, uint32_t)
{
    uint16_t bits = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    // A pair with a trigger on either side keeps just the found and lost bits: it is neither
    // solved nor reported as persisting, and it asks for no contact points.
    if (!PxFilterObjectIsTrigger(a0) && !PxFilterObjectIsTrigger(a1))
        bits |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT |
                PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_CONTACT_POINTS;
    flags = PxPairFlags(bits);
    return PxFilterFlags();
}

class PhysXLayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Foundation = PxCreateFoundation(PX_PHYSICS_VERSION, m_Allocator, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = PxCreatePhysics(PX_PHYSICS_VERSION, *m_Foundation, PxTolerancesScale());
        ASSERT_NE(m_Physics, nullptr);
        m_Material = m_Physics->createMaterial(0.6f, 0.6f, 0.0f);
        MakeScene(&LayerReportAllShader);
    }
    void TearDown() override
    {
        // Actors go first, while the scene and physics object they belong to still exist; the
        // foundation, on which all else was built, goes last.
        for (PxActor* actor : m_Actors)
            actor->release();
        m_Actors.clear();
        if (m_Scene != nullptr)
            m_Scene->release();
        m_Physics->release();
        m_Foundation->release();
    }

    // SetUp already calls this with the report-all shader. The result overwrites m_Scene, so a
    // test that wants another shader has to release the present scene first.
    void MakeScene(PxSimulationFilterShader shader)
    {
        PxSceneDesc desc{PxTolerancesScale()};
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = shader;
        desc.cpuDispatcher = &m_Dispatcher;
        desc.simulationEventCallback = &m_Callback;
        m_Scene = m_Physics->createScene(desc);
        ASSERT_NE(m_Scene, nullptr);
    }

    PxRigidStatic* AddStaticBox(const PxVec3& position, const PxVec3& half, bool trigger = false)
    {
        PxRigidStatic* actor = m_Physics->createRigidStatic(PxTransform(position));
        actor->createShape(PxBoxGeometry(half), *m_Material, Flags(trigger));
        m_Scene->addActor(*actor);
        m_Actors.push_back(actor);
        return actor;
    }
    PxRigidDynamic* AddDynamicBox(const PxVec3& position, const PxVec3& half, bool trigger = false,
                                  bool kinematic = false)
    {
        PxRigidDynamic* actor = m_Physics->createRigidDynamic(PxTransform(position));
        actor->createShape(PxBoxGeometry(half), *m_Material, Flags(trigger));
        if (kinematic)
            actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
        // The mass is computed from the attached shapes, so this has to follow createShape. The
        // 1.0 is the total mass whatever the box's size, not a density.
        PxRigidBodyExt::setMassAndUpdateInertia(*actor, 1.0f);
        m_Scene->addActor(*actor);
        m_Actors.push_back(actor);
        return actor;
    }
    // A shape is either a trigger or a simulation shape, never both; scene queries see it in both
    // cases.
    static PxShapeFlags Flags(bool trigger)
    {
        return trigger ? PxShapeFlags(uint8_t(PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE))
                       : PxShapeFlags(uint8_t(PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE));
    }
    // Every simulate is paired with a fetch, since the scene refuses a new step while one is
    // pending. The default of 0.02 s makes 50 steps one second. A failed assertion here leaves
    // Step but not the calling test.
    void Step(int count = 1, float dt = 0.02f)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE(m_Scene->simulate(dt));
            ASSERT_TRUE(m_Scene->fetchResults(true));
        }
    }
    PxShape* FirstShape(PxRigidActor& actor)
    {
        // Stays null if getShapes has nothing to write.
        PxShape* shape = nullptr;
        actor.getShapes(&shape, 1);
        return shape;
    }

    LayerTestAllocator m_Allocator;
    LayerTestErrors m_Errors;
    LayerInlineDispatcher m_Dispatcher;
    LayerRecordingCallback m_Callback;
    PxFoundation* m_Foundation = nullptr;
    PxPhysics* m_Physics = nullptr;
    PxScene* m_Scene = nullptr;
    PxMaterial* m_Material = nullptr;
    // Everything listed here is released by TearDown. A test that releases an actor itself must
    // erase it from this list first, or it would be released twice.
    std::vector<PxActor*> m_Actors;
};
