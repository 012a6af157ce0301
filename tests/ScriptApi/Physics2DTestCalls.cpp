// The 2D physics tests' engine side (TavixEngine.Tests.TestPhysics2D): a
// step of the world, the settings the managed API has no setter for, and
// the few rigidbody and collider settings the tests need.
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Time/TimeManager.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
Physics2DSettings& Settings()
{
    if (GetPhysics2DSettingsPtr() == nullptr)
    {
        Object* settings = Object::Produce(kClassPhysics2DSettings, 0, kMemManager, kCreateObjectDefault);
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
        settings->Reset();
    }
    return GetPhysics2DSettings();
}

// No gravity, no callbacks stopped, queries hitting triggers. The host
// starts no modules: the 2D one's manager is made here, once, and published
// so that collision messages find it.
void BeginPhysics2DCalls()
{
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
    {
        TimeManager* time =
            static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->Reset();
        time->SetFixedDeltaTime(0.02f);
    }
    if (GetPhysics2DManagerPtr() == nullptr)
    {
        Physics2DManager* manager = new Physics2DManager();
        SetPhysics2DManager(manager);
        SetIPhysics2D(manager);
    }
    Physics2DSettings& settings = Settings();
    settings.Reset();
    settings.SetGravity(Vector2f(0.0f, 0.0f));
}

void Step()
{
    if (Physics2DManager* manager = GetPhysics2DManagerPtr())
        manager->FixedUpdate();
}

void SetChangeStopsCallbacks(bool stops) { Settings().SetChangeStopsCallbacks(stops); }
void SetQueriesHitTriggers(bool hit) { Settings().SetQueriesHitTriggers(hit); }

void SetKinematic(ScriptingObject* self, bool kinematic)
{
    if (Rigidbody2D* rigidbody = GetNativeSelf<Rigidbody2D>(self))
        rigidbody->SetIsKinematic(kinematic);
}

void Sleep(ScriptingObject* self)
{
    if (Rigidbody2D* rigidbody = GetNativeSelf<Rigidbody2D>(self))
        if (rigidbody->GetBody() != nullptr)
            rigidbody->GetBody()->SetAwake(false);
}

// The script API has no BoxCollider2D: a new one on the game object, as its
// Collider2D.
ScriptingObject* AddBox(ScriptingObject* gameObject, bool trigger, Vector2f* size)
{
    GameObject* go = GetNativeSelf<GameObject>(gameObject);
    if (go == nullptr)
        return nullptr;
    BoxCollider2D* box = static_cast<BoxCollider2D*>(AddComponent(*go, kClassBoxCollider2D));
    if (box == nullptr)
        return nullptr;
    box->SetIsTrigger(trigger);
    box->SetSize(*size);
    box->AwakeFromLoad(0);
    return GetOrCreateScriptingWrapper(box);
}

struct Helper
{
    const char* name;
    const void* function;
};

const Helper kHelpers[] = {
    {"Begin", reinterpret_cast<const void*>(&BeginPhysics2DCalls)},
    {"Step", reinterpret_cast<const void*>(&Step)},
    {"SetChangeStopsCallbacks", reinterpret_cast<const void*>(&SetChangeStopsCallbacks)},
    {"SetQueriesHitTriggers", reinterpret_cast<const void*>(&SetQueriesHitTriggers)},
    {"SetKinematic", reinterpret_cast<const void*>(&SetKinematic)},
    {"Sleep", reinterpret_cast<const void*>(&Sleep)},
    {"AddBox", reinterpret_cast<const void*>(&AddBox)},
};
}

void BeginPhysics2DTest() { BeginPhysics2DCalls(); }

void RegisterPhysics2DTestCalls()
{
    for (const Helper& helper : kHelpers)
        ScriptingAddInternalCall((std::string("TavixEngine.Tests.TestPhysics2D::") + helper.name).c_str(),
                                 helper.function);
}
