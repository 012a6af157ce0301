// The 3D physics tests' engine side (TavixEngine.Tests.TestPhysics3D): the
// module's interface, a time manager and a physics manager, one fixed step
// of the manager, and the collider settings the script API lacks.
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Time/TimeManager.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
// The host starts no modules: the 3D one's interface is published here,
// once, so that collision messages get their Collision.
PhysicsModule s_TestPhysicsModule;

// Each of the three parts is made only when its slot is empty, so a second Begin changes nothing
// and a part the host already has keeps its own settings.
void BeginPhysics3DCalls()
{
    if (GetIPhysics() == nullptr)
        SetIPhysics(&s_TestPhysicsModule);
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
    {
        // The step length of 0.02 seconds, 50 steps to a second, applies only to a time manager
        // made here, and it is set after Reset so that Reset cannot overwrite it.
        TimeManager* time =
            static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->Reset();
        time->SetFixedDeltaTime(0.02f);
    }
    if (GetPhysicsManagerPtr() == nullptr)
    {
        Object* manager = Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault);
        // The manager goes into its context slot before Reset and AwakeFromLoad, so code that
        // these run can already look it up there.
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        manager->Reset();
        manager->AwakeFromLoad(0);
    }
}

// One call is one FixedUpdate of the physics manager alone: no clock is advanced and no script's
// fixed update is run from here. Without a manager the call does nothing.
void StepPhysics3D()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FixedUpdate();
}

// The script API has no BoxCollider: a new one on the game object, as its
// Collider.
ScriptingObject* AddBox3D(ScriptingObject* gameObject, bool trigger, Vector3f* size)
{
    GameObject* go = GetNativeSelf<GameObject>(gameObject);
    if (go == nullptr)
        return nullptr;
    // A component that could not be added comes back as null, which the script receives in place
    // of a wrapper.
    BoxCollider* box = static_cast<BoxCollider*>(AddComponent(*go, kClassBoxCollider));
    if (box == nullptr)
        return nullptr;
    // The size arrives by address, as a C# struct passed by ref does, so the managed declaration
    // must keep it a ref parameter.
    box->SetSize(*size);
    box->SetIsTrigger(trigger);
    return GetOrCreateScriptingWrapper(box);
}

// Asking for the Collider base class lets this and the two helpers below serve a collider of any
// shape. A wrapper with no native collider is ignored.
void SetColliderEnabled3D(ScriptingObject* self, bool enabled)
{
    if (Collider* collider = GetNativeSelf<Collider>(self))
        collider->SetEnabled(enabled);
}

void SetTrigger3D(ScriptingObject* self, bool trigger)
{
    if (Collider* collider = GetNativeSelf<Collider>(self))
        collider->SetIsTrigger(trigger);
}

void RecreateCollider3D(ScriptingObject* self)
{
    if (Collider* collider = GetNativeSelf<Collider>(self))
        collider->Recreate();
}

// The vector is written only when a native body stands behind the wrapper. Otherwise the caller's
// value stays, so a test should start from a value it can tell from a real velocity.
void VelocityOf3D(ScriptingObject* self, Vector3f* velocity)
{
    if (Rigidbody* body = GetNativeSelf<Rigidbody>(self))
        *velocity = body->GetVelocity();
}
}

void RegisterPhysics3DTestCalls()
{
    // The casts drop the function types, so the compiler cannot compare them with the C#
    // declarations. A changed parameter list has to be changed on both sides.
    ScriptingAddInternalCall("TavixEngine.Tests.TestPhysics3D::Begin", reinterpret_cast<const void*>(&BeginPhysics3DCalls));
    ScriptingAddInternalCall("TavixEngine.Tests.TestPhysics3D::Step", reinterpret_cast<const void*>(&StepPhysics3D));
    ScriptingAddInternalCall("TavixEngine.Tests.TestPhysics3D::AddBox", reinterpret_cast<const void*>(&AddBox3D));
    ScriptingAddInternalCall("TavixEngine.Tests.TestPhysics3D::SetEnabled",
                             reinterpret_cast<const void*>(&SetColliderEnabled3D));
    ScriptingAddInternalCall("TavixEngine.Tests.TestPhysics3D::SetTrigger", reinterpret_cast<const void*>(&SetTrigger3D));
    ScriptingAddInternalCall("TavixEngine.Tests.TestPhysics3D::Recreate",
                             reinterpret_cast<const void*>(&RecreateCollider3D));
    ScriptingAddInternalCall("TavixEngine.Tests.TestPhysics3D::VelocityOf", reinterpret_cast<const void*>(&VelocityOf3D));
}
