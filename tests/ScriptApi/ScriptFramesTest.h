#pragma once
// A fixture that runs frames of the real player loop on a clock the test
// drives (time, delayed calls and behaviour managers of their own; rendering
// is a recording hook that logs "Render" unless a derived fixture turns it
// off), for the tests of script calls whose fixtures record into CallLog
// (tests/ScriptApi/Support/*.cs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectUtility.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/Support/ObjectCleanup.h"

namespace script_frames
{
inline double s_Now = 0.0;
inline double FakeClock() { return s_Now; }

inline void AddCall(const char* call)
{
    ScriptingInvocation add(ManagedTestClass("CallLog"), "Add");
    add.Arguments().AddObject(ScriptingStringNew(call));
    add.Invoke();
}

inline std::string TakeCalls()
{
    ScriptingInvocation take(ManagedTestClass("CallLog"), "Take");
    return ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(take.Invoke()));
}

template<class T>
void ProduceManager(int32_t slot)
{
    SetManagerPtrInContext(slot, Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
}

inline void DestroyManager(int32_t slot)
{
    Object* manager = GetManagerFromContext(slot);
    SetManagerPtrInContext(slot, nullptr);
    Object::DestroySingleObject(manager);
}

class ScriptFramesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Before = LiveInstanceIDs();
        TakeCalls();
        s_Now = 100.0;
        SetTimeSinceStartupSource(&FakeClock);
        ProduceManager<TimeManager>(ManagerContext::kTimeManager);
        static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager))->ResetTime(true);
        ProduceManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
        PlayerLoopServices& loop = Seam<PlayerLoopServices>();
        loop.fixedBehaviourUpdate = [] { GetFixedBehaviourManager().Update(); };
        loop.behaviourUpdate = [] { GetBehaviourManager().Update(); };
        loop.lateBehaviourUpdate = [] { GetLateBehaviourManager().Update(); };
        loop.delayedCallUpdate = [](int32_t mask) {
            ReleaseCoroutinesFinalizedByScripts();
            GetDelayedCallManager().Update(mask);
        };
        if (m_RecordRender)
            loop.renderCamerasForDisplay = [](int32_t) { AddCall("Render"); };
        Frame(0.016);
        Frame(0.016);
        TakeCalls();
    }
    void TearDown() override
    {
        DestroyObjectsCreatedSince(m_Before);
        // Handles the scripts dropped free their finished records.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            ScriptingInvocation collect(ManagedTestClass("HandleOutlivesCoroutine"), "Collect");
            collect.Invoke();
            ReleaseCoroutinesFinalizedByScripts();
        }
        Seam<PlayerLoopServices>() = PlayerLoopServices();
        DestroyManager(ManagerContext::kDelayedCallManager);
        DestroyManager(ManagerContext::kTimeManager);
        SetTimeSinceStartupSource(nullptr);
        TakeCalls();
    }

    static void Frame(double seconds)
    {
        s_Now += seconds;
        PlayerLoop();
    }

    // A behaviour of the fixture class on a new active game object.
    static MonoBehaviour* AddBehaviour(const char* className, GameObject** gameObject = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(className, "Transform", nullptr);
        if (gameObject != nullptr)
            *gameObject = go;
        return dynamic_object_cast<MonoBehaviour>(AddComponent(*go, kClassMonoBehaviour, ManagedTestClass(className)));
    }

    // Frames of that length and the calls recorded in them, one entry each.
    static std::vector<std::string> Frames(int count, double seconds)
    {
        std::vector<std::string> frames;
        for (int i = 0; i < count; ++i)
        {
            Frame(seconds);
            frames.push_back(TakeCalls());
        }
        return frames;
    }

    bool m_RecordRender = true;

private:
    std::vector<InstanceID> m_Before;
};
}
using namespace script_frames;
