#pragma once
// The 2D suite's fixture: a time manager (fixed step 0.02) and settings in
// the manager context, a manager, and a fresh world; objects made by a test
// are destroyed and the world emptied again in its tear-down.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

class Physics2DTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Before = LiveInstanceIDs();
        m_Time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->Reset();
        m_Time->SetFixedDeltaTime(0.02f);
        m_Settings = static_cast<Physics2DSettings*>(
            Object::Produce(kClassPhysics2DSettings, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_Settings);
        m_Settings->Reset();
        if (GetPhysics2DManagerPtr() == nullptr)
            SetPhysics2DManager(new Physics2DManager());
        CleanupWorld2D();
        InitializeWorld2D();
        m_Settings->AwakeFromLoad(0);
    }
    void TearDown() override
    {
        DestroyObjectsCreatedSince(m_Before);
        CleanupWorld2D();
        InitializeWorld2D();
    }

    // An active game object with a Transform at the pose and a Rigidbody2D.
    static Rigidbody2D* MakeBody(const char* name, const Vector3f& position,
                                 const Quaternionf& rotation = Quaternionf(0, 0, 0, 1), Transform* parent = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        Transform& transform = go->GetTransform();
        if (parent != nullptr)
            transform.SetParent(parent, Transform::kWorldPositionStays);
        transform.SetPositionAndRotation(position, rotation);
        return static_cast<Rigidbody2D*>(AddComponent(*go, kClassRigidbody2D));
    }
    static void Step() { GetPhysics2DManagerPtr()->FixedUpdate(); }
    // A box fixture through the adapter (user data: none).
    static b2Fixture* AddBox(Rigidbody2D& rigidbody, float hx, float hy, const b2Vec2& centre, float density,
                             bool sensor = false)
    {
        b2PolygonShape box;
        box.SetAsBox(hx, hy, centre, 0.0f);
        b2FixtureDef def;
        def.shape = &box;
        def.density = density;
        def.isSensor = sensor;
        return Box2DAdapter::CreateFixture(rigidbody.GetBody(), def);
    }

    TimeManager* m_Time = nullptr;
    Physics2DSettings* m_Settings = nullptr;
    std::vector<InstanceID> m_Before;
};
