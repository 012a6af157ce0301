// Recording stand-ins for the 3D physics natives (TavixEngine.Tests.PhysicsFakes
// on the C# side): while a test records, each call writes its arguments into a
// log and answers what the test asked for; otherwise it passes the call to the
// engine's own function, so the same process also sees what an unrecorded call
// does. The script runtime binds a call once, so the stand-ins sit in front for
// the whole run and are switched, never registered again.
#include <atomic>
#include <mutex>
#include <string>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
std::atomic<bool> s_PhysicsRecording{false};
// Guards the log's text: adding a line, clearing it and taking it out all hold this lock.
std::mutex s_PhysicsLogMutex;
// One line per recorded call, in the order in which the calls got the lock.
std::string s_PhysicsLog;
// The return value of the recorded yes-or-no queries. It stays the same from one
// SetPhysicsRecording to the next.
bool s_Result = false;
// Written into every hit record a recorded query gets, so a test sees the
// record travel back to its caller.
constexpr float kHitDistance = 42.0f;

// The line is formatted by the caller before the lock is taken, so the lock covers only the
// append. Each call ends with a newline, the last one too: calls A and B leave "A\nB\n".
void RecordPhysicsCall(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_PhysicsLogMutex);
    s_PhysicsLog += call;
    s_PhysicsLog += '\n';
}

// %g drops trailing zeros and keeps six significant digits, so (1, 0.5, -2) is logged just like
// that, while 1234567 would read 1.23457e+06. Expected strings in tests have to follow this form.
std::string Text(const Vector3f& v)
{
    return FormatString("(%g, %g, %g)", v.x, v.y, v.z);
}

// Only the presence of a receiver is logged, not its identity, so the text does not change from
// run to run.
const char* Receiver(ScriptingObject* self)
{
    return self != nullptr ? "self" : "null";
}

// The distance is written whatever the answer is, also for false, and the record's other fields
// keep what the caller put there.
ScriptingBool Answer(ScriptingRaycastHit* hit)
{
    hit->distance = kHitDistance;
    return s_Result;
}

// The parameters match those of the engine's native one for one, because the same managed
// declaration reaches either of them through this function.
ScriptingBool Raycast(Vector3f* origin, Vector3f* direction, ScriptingRaycastHit* hit, float maxDistance,
                      int32_t layerMask, int32_t query)
{
    if (!s_PhysicsRecording)
        return Physics_INTERNAL_CALL_Internal_Raycast(origin, direction, hit, maxDistance, layerMask, query);
    RecordPhysicsCall(FormatString("Raycast %s %s %g %d %d", Text(*origin).c_str(), Text(*direction).c_str(), maxDistance,
                        layerMask, query));
    return Answer(hit);
}

ScriptingBool CapsuleCast(Vector3f* point1, Vector3f* point2, float radius, Vector3f* direction,
                          ScriptingRaycastHit* hit, float maxDistance, int32_t layerMask, int32_t query)
{
    if (!s_PhysicsRecording)
        return Physics_INTERNAL_CALL_Internal_CapsuleCast(point1, point2, radius, direction, hit, maxDistance,
                                                          layerMask, query);
    // The log's order is the parameter order without the hit record: both points, radius,
    // direction, distance, mask, query. The record is left out since it is output.
    RecordPhysicsCall(FormatString("CapsuleCast %s %s %g %s %g %d %d", Text(*point1).c_str(), Text(*point2).c_str(), radius,
                        Text(*direction).c_str(), maxDistance, layerMask, query));
    return Answer(hit);
}

// A recorded "all" query answers an array of two records.
ScriptingArray* RaycastAll(Vector3f* origin, Vector3f* direction, float maxDistance, int32_t layerMask, int32_t query)
{
    if (!s_PhysicsRecording)
        return Physics_INTERNAL_CALL_RaycastAll(origin, direction, maxDistance, layerMask, query);
    RecordPhysicsCall(FormatString("RaycastAll %s %s %g %d %d", Text(*origin).c_str(), Text(*direction).c_str(), maxDistance,
                        layerMask, query));
    // The element size comes from the native struct, so ScriptingRaycastHit must have the layout
    // of the managed RaycastHit. s_Result plays no part here: the array has two elements either
    // way.
    ScriptingClass* hitClass = FindScriptingClass("TavixEngine.dll", "TavixEngine", "RaycastHit");
    return ScriptingArrayNew(hitClass, int32_t(sizeof(ScriptingRaycastHit)), 2);
}

ScriptingBool ColliderRaycast(ScriptingObject* self, Ray* ray, ScriptingRaycastHit* hit, float maxDistance)
{
    if (!s_PhysicsRecording)
        return Collider_INTERNAL_CALL_Internal_Raycast(self, ray, hit, maxDistance);
    // The "Collider." prefix keeps this line apart from that of Physics.Raycast, and the ray is
    // logged as its two vectors.
    RecordPhysicsCall(FormatString("Collider.Raycast %s %s %s %g", Receiver(self), Text(ray->GetOrigin()).c_str(),
                        Text(ray->GetDirection()).c_str(), maxDistance));
    return Answer(hit);
}

void ColliderBounds(ScriptingObject* self, AABB* bounds)
{
    if (!s_PhysicsRecording)
        return Collider_INTERNAL_get_bounds(self, bounds);
    // The bounds answered next are six different numbers, so a test notices a component that is
    // swapped or lost on the way back to C#.
    RecordPhysicsCall(FormatString("Collider.bounds %s", Receiver(self)));
    *bounds = AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, 5.0f, 6.0f));
}

// While recording, the engine's setter is not reached, so the body keeps its old velocity and the
// log line is the only effect. The two Move calls below behave the same way.
void SetVelocity(ScriptingObject* self, Vector3f* velocity)
{
    if (!s_PhysicsRecording)
        return Rigidbody_INTERNAL_set_velocity(self, velocity);
    RecordPhysicsCall(FormatString("Rigidbody.velocity %s %s", Receiver(self), Text(*velocity).c_str()));
}

// Leaves the vector alone: the getter's own zeroing shows.
void GetPosition(ScriptingObject* self, Vector3f* position)
{
    if (!s_PhysicsRecording)
        return Rigidbody_INTERNAL_get_position(self, position);
    RecordPhysicsCall(FormatString("Rigidbody.position %s", Receiver(self)));
}

void MovePosition(ScriptingObject* self, Vector3f* position)
{
    if (!s_PhysicsRecording)
        return Rigidbody_INTERNAL_CALL_MovePosition(self, position);
    RecordPhysicsCall(FormatString("Rigidbody.MovePosition %s %s", Receiver(self), Text(*position).c_str()));
}

void MoveRotation(ScriptingObject* self, Quaternionf* rotation)
{
    if (!s_PhysicsRecording)
        return Rigidbody_INTERNAL_CALL_MoveRotation(self, rotation);
    // The components are logged as x, y, z, w, so the identity rotation reads (0, 0, 0, 1).
    RecordPhysicsCall(FormatString("Rigidbody.MoveRotation %s (%g, %g, %g, %g)", Receiver(self), rotation->x, rotation->y,
                        rotation->z, rotation->w));
}

// The C# side's switches (TavixEngine.Tests.PhysicsFakes).
void SetPhysicsRecording(ScriptingBool recording, ScriptingBool result)
{
    std::lock_guard<std::mutex> lock(s_PhysicsLogMutex);
    // The log is cleared when recording stops as well as when it starts, so a test must take its
    // calls before it switches recording off.
    s_PhysicsLog.clear();
    // The answer is stored before the flag is raised, so a call that sees recording switched on
    // also finds the new answer.
    s_Result = result;
    s_PhysicsRecording = recording;
}

// Taking the calls empties the log but leaves recording on, so a test can look at its calls in
// stages.
ScriptingString* TakePhysicsCalls()
{
    std::string calls;
    {
        // Only the swap happens under the lock. The managed string is made after it is released,
        // so a recording call never waits for a managed allocation.
        std::lock_guard<std::mutex> lock(s_PhysicsLogMutex);
        calls.swap(s_PhysicsLog);
    }
    return ScriptingStringNew(calls.c_str());
}

// One row of the registration table: the managed method's full name, with "::" before the method,
// and the native function bound to it.
struct PhysicsFake
{
    const char* name;
    const void* function;
};

// The first nine rows take over names of the engine's own natives. The last two belong to the test
// class and have no engine function behind them.
const PhysicsFake kPhysicsFakes[] = {
    {"TavixEngine.Physics::INTERNAL_CALL_Internal_Raycast", reinterpret_cast<const void*>(&Raycast)},
    {"TavixEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast", reinterpret_cast<const void*>(&CapsuleCast)},
    {"TavixEngine.Physics::INTERNAL_CALL_RaycastAll", reinterpret_cast<const void*>(&RaycastAll)},
    {"TavixEngine.Collider::INTERNAL_CALL_Internal_Raycast", reinterpret_cast<const void*>(&ColliderRaycast)},
    {"TavixEngine.Collider::INTERNAL_get_bounds", reinterpret_cast<const void*>(&ColliderBounds)},
    {"TavixEngine.Rigidbody::INTERNAL_set_velocity", reinterpret_cast<const void*>(&SetVelocity)},
    {"TavixEngine.Rigidbody::INTERNAL_get_position", reinterpret_cast<const void*>(&GetPosition)},
    {"TavixEngine.Rigidbody::INTERNAL_CALL_MovePosition", reinterpret_cast<const void*>(&MovePosition)},
    {"TavixEngine.Rigidbody::INTERNAL_CALL_MoveRotation", reinterpret_cast<const void*>(&MoveRotation)},
    {"TavixEngine.Tests.PhysicsFakes::SetRecording", reinterpret_cast<const void*>(&SetPhysicsRecording)},
    {"TavixEngine.Tests.PhysicsFakes::TakeCalls", reinterpret_cast<const void*>(&TakePhysicsCalls)},
};
}

// Must run before a script first calls one of these methods, because the binding made by that
// first call is kept.
void RegisterPhysicsFakes()
{
    for (const PhysicsFake& fake : kPhysicsFakes)
        ScriptingAddInternalCall(fake.name, fake.function);
}
