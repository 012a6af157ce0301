// The 3D physics tests' engine side (TavixEngine.Tests.TestPhysics3D): a
// time manager and a physics manager over a fresh scene, and one fixed step
// of the manager.
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Time/TimeManager.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
void BeginPhysics3DCalls()
{
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
    {
        TimeManager* time =
            static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->Reset();
        time->SetFixedDeltaTime(0.02f);
    }
    if (GetPhysicsManagerPtr() == nullptr)
    {
        Object* manager = Object::Produce(kClassPhysicsManager, 0, kMemManager, kCreateObjectDefault);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        manager->Reset();
        manager->AwakeFromLoad(0);
    }
}

void StepPhysics3D()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FixedUpdate();
}
}

void RegisterPhysics3DTestCalls()
{
    ScriptingAddInternalCall("TavixEngine.Tests.TestPhysics3D::Begin", reinterpret_cast<const void*>(&BeginPhysics3DCalls));
    ScriptingAddInternalCall("TavixEngine.Tests.TestPhysics3D::Step", reinterpret_cast<const void*>(&StepPhysics3D));
}
