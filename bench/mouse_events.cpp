// SendMouseEvents.DoSendMouseEvents(1) over two cameras with nothing under
// the pointer, against a C# loop making the same camera, input and ray-cast
// calls (MouseEventsBench.cs), in one run. Goal: within 1.3x of the loop,
// and no bytes allocated per frame after the first ("bytes" counts what the
// managed thread allocated over the measured frames).
//
// The camera, input and ray-cast natives are stand-ins answering constants
// (their own code comes with the camera and physics bindings): each frame
// costs the script side's work and the internal calls it makes.
#include <cstdint>

#include <mono/metadata/object.h>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
const int kFrames = 256;

// A thunk takes the managed method's own arguments plus a trailing exception slot: what the method
// throws comes back there instead of unwinding through native frames. The parameter lists must
// match the C# signatures, as the casts in Run check nothing.
typedef int32_t (*FrameLoop)(int32_t frames, ScriptingException** exception);
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

// Held as GC handles, not raw object pointers: a native static is no place for the address of a
// managed object, so the target is looked up at each use.
ScriptingGCHandle s_Cameras[2];

void UseCameras(ScriptingObject* first, ScriptingObject* second)
{
    s_Cameras[0] = ScriptingGCHandleNew(first);
    s_Cameras[1] = ScriptingGCHandleNew(second);
}

// Must agree with the length of s_Cameras and with the limit in GetAllCameras.
int32_t AllCamerasCount() { return 2; }

// Fills at most as many slots as the array has and returns how many it wrote: length 1 gives 1,
// length 0 gives 0, and length 3 gives 2 with the third slot left as it was.
int32_t GetAllCameras(ScriptingArray* cameras)
{
    const int32_t count = ScriptingArrayLength(cameras) < 2 ? ScriptingArrayLength(cameras) : 2;
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObjectElement(cameras, i, ScriptingGCHandleGetTarget(s_Cameras[i]));
    return count;
}

// The point (50, 50) lies inside the 100 x 100 rectangle that PixelRect answers for either camera,
// so a bounds test on the pointer passes.
void MousePosition(Vector3f* position) { *position = Vector3f(50.0f, 50.0f, 0.0f); }
ScriptingBool MouseButton(int32_t) { return false; }
ScriptingObject* TargetTexture(ScriptingObject*) { return nullptr; }
void PixelRect(ScriptingObject*, Rectf* rect) { *rect = Rectf(0.0f, 0.0f, 100.0f, 100.0f); }
// -1 has all 32 bits set. It serves as both event mask and culling mask, so combining the two with
// a bitwise AND leaves every layer in.
int32_t AllLayers(ScriptingObject*) { return -1; }
int32_t SolidColor(ScriptingObject*) { return 2; }
float NearClip(ScriptingObject*) { return 0.3f; }
float FarClip(ScriptingObject*) { return 1000.0f; }

// Ignores the camera and shoots straight along +z: the constant pointer gives origin (50, 50, -10)
// and direction (0, 0, 1), already of unit length.
void PointToRay(ScriptingObject*, Vector3f* position, Ray* ray)
{
    *ray = Ray(Vector3f(position->x, position->y, -10.0f), Vector3f(0.0f, 0.0f, 1.0f));
}

ScriptingObject* RaycastMiss(ScriptingObject*, Ray*, float, int32_t, int32_t) { return nullptr; }
ScriptingObject* Raycast2DMiss(ScriptingObject*, Ray*, float, int32_t) { return nullptr; }

void RegisterStandIns()
{
    RegisterAllInternalCalls();
    // Names follow Mono's Namespace.Class::Method form. The function pointers lose their types
    // here, so each function's parameters and return type have to be kept in step with the C#
    // extern declaration by hand.
    const struct
    {
        const char* name;
        const void* function;
    } standIns[] = {
        {"TavixBench.MouseEventsBench::UseCameras", reinterpret_cast<const void*>(&UseCameras)},
        {"TavixEngine.Camera::get_allCamerasCount", reinterpret_cast<const void*>(&AllCamerasCount)},
        {"TavixEngine.Camera::GetAllCameras", reinterpret_cast<const void*>(&GetAllCameras)},
        {"TavixEngine.Camera::get_targetTexture", reinterpret_cast<const void*>(&TargetTexture)},
        {"TavixEngine.Camera::INTERNAL_get_pixelRect", reinterpret_cast<const void*>(&PixelRect)},
        {"TavixEngine.Camera::get_eventMask", reinterpret_cast<const void*>(&AllLayers)},
        {"TavixEngine.Camera::get_cullingMask", reinterpret_cast<const void*>(&AllLayers)},
        {"TavixEngine.Camera::get_clearFlags", reinterpret_cast<const void*>(&SolidColor)},
        {"TavixEngine.Camera::get_nearClipPlane", reinterpret_cast<const void*>(&NearClip)},
        {"TavixEngine.Camera::get_farClipPlane", reinterpret_cast<const void*>(&FarClip)},
        {"TavixEngine.Camera::INTERNAL_CALL_ScreenPointToRay", reinterpret_cast<const void*>(&PointToRay)},
        {"TavixEngine.Camera::INTERNAL_CALL_RaycastTry", reinterpret_cast<const void*>(&RaycastMiss)},
        {"TavixEngine.Camera::INTERNAL_CALL_RaycastTry2D", reinterpret_cast<const void*>(&Raycast2DMiss)},
        {"TavixEngine.Input::INTERNAL_get_mousePosition", reinterpret_cast<const void*>(&MousePosition)},
        {"TavixEngine.Input::GetMouseButtonDown", reinterpret_cast<const void*>(&MouseButton)},
        {"TavixEngine.Input::GetMouseButton", reinterpret_cast<const void*>(&MouseButton)},
    };
    for (const auto& standIn : standIns)
        ScriptingAddInternalCall(standIn.name, standIn.function);
}

ScriptingClass* GetBenchClass()
{
    // A function-local static, so the engine starts once however often the benchmark functions are
    // entered.
    static ScriptingClass* s_Class = [] {
        // Set before the start, which is when the engine registers its internal calls.
        Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterStandIns;
        StartScriptBenchEngine({"TavixEngine.dll", "TavixMouseBench.dll"});
        ScriptingClass* klass = FindScriptingClass("TavixMouseBench.dll", "TavixBench", "MouseEventsBench");
        ScriptingInvocation make(ScriptingFindMethod(klass, "Make", 0));
        make.Invoke();
        return klass;
    }();
    return s_Class;
}

// Google Benchmark may enter this several times while it settles on an iteration count, so the
// warm-up and the byte reading are repeated on each entry.
void Run(benchmark::State& state, const char* method)
{
    ScriptingClass* benchClass = GetBenchClass();
    FrameLoop loop =
        reinterpret_cast<FrameLoop>(mono_method_get_unmanaged_thunk(ScriptingFindMethod(benchClass, method, 1)));
    AllocatedBytes allocatedBytes = reinterpret_cast<AllocatedBytes>(
        mono_method_get_unmanaged_thunk(ScriptingFindMethod(benchClass, "AllocatedBytes", 0)));
    ScriptingException* exception = nullptr;
    loop(1, &exception);  // compiled, and the camera array made, before timing
    const int64_t allocatedBefore = allocatedBytes(&exception);
    int64_t count = 0;
    for (auto _ : state)
        count += loop(kFrames, &exception);
    const int64_t allocated = allocatedBytes(&exception) - allocatedBefore;
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations() * kFrames);
    // A total over all timed iterations, not a per-frame figure: 10 iterations cover 2,560 frames,
    // and a loop that allocates nothing still reports 0.
    state.counters["bytes"] = double(allocated);
    // The slot is looked at once, after timing, so no check is added to the measured loop.
    if (exception != nullptr)
        state.SkipWithError("the managed loop threw");
}

void BM_SameCameraCalls_Baseline(benchmark::State& state) { Run(state, "SameCalls"); }
void BM_DoSendMouseEvents(benchmark::State& state) { Run(state, "SendEvents"); }
}

BENCHMARK(BM_SameCameraCalls_Baseline);
BENCHMARK(BM_DoSendMouseEvents);

int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
