#pragma once
// The 3D suite's scene fixture: a time manager (fixed step 0.02) and a
// physics manager in the manager context over a fresh kit scene; objects a
// test made are destroyed in its tear-down, and the scene made fresh again.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

class PhysicsSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Before = LiveInstanceIDs();
        ReleasePhysicsScene();
        CreatePhysicsScene(false);
        m_Time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->Reset();
        m_Time->SetFixedDeltaTime(0.02f);
        m_Manager = static_cast<PhysicsManager*>(
            Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Manager);
        m_Manager->Reset();
        m_Manager->AwakeFromLoad(0);
    }
    void TearDown() override
    {
        DestroyObjectsCreatedSince(m_Before);
        ReleasePhysicsScene();
        CreatePhysicsScene(false);
    }

    // An active game object with a Transform at the pose (under the parent)
    // and a Rigidbody.
    static Rigidbody* MakeBody(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        Transform& transform = go->GetTransform();
        if (parent != nullptr)
            transform.SetParent(parent, Transform::kWorldPositionStays);
        transform.SetPosition(position);
        return static_cast<Rigidbody*>(AddComponent(*go, kClassRigidbody));
    }
    static Transform& TransformOf(Rigidbody& body) { return body.GetGameObject().GetTransform(); }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_Manager->FixedUpdate();
    }

    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Manager = nullptr;
    std::vector<InstanceID> m_Before;
};
