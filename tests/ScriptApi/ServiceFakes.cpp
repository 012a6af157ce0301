#include "tests/ScriptApi/ServiceFakes.h"

#include <cstdint>
#include <mutex>
#include <string>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The log is taken by the C# side, recorded by the fakes.
std::mutex s_ServiceLogMutex;
std::string s_ServiceLog;

void RecordServiceCall(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_ServiceLogMutex);
    s_ServiceLog += call;
    s_ServiceLog += '\n';
}

std::string ServiceText(ScriptingString* string)
{
    return string != nullptr ? "\"" + ScriptingStringToUTF8(string) + "\"" : std::string("null");
}

std::string TypeName(ScriptingSystemType* type)
{
    ScriptingClass* klass = type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
    return klass != nullptr ? ScriptingClassGetName(klass) : "null";
}

// TavixEngine.AssetBundle / Resources
ScriptingObject* LoadAsset(ScriptingObject*, ScriptingString* name, ScriptingSystemType* type)
{
    RecordServiceCall("LoadAsset_Internal(" + ServiceText(name) + ", " + TypeName(type) + ")");
    return nullptr;
}

ScriptingArray* LoadAssetWithSubAssets(ScriptingObject*, ScriptingString* name, ScriptingSystemType* type)
{
    RecordServiceCall("LoadAssetWithSubAssets_Internal(" + ServiceText(name) + ", " + TypeName(type) + ")");
    return nullptr;
}

ScriptingObject* LoadResource(ScriptingString* path, ScriptingSystemType* type)
{
    RecordServiceCall("Load(" + ServiceText(path) + ", " + TypeName(type) + ")");
    return nullptr;
}

// TavixEngine.Input
ScriptingBool GetKeyInt(int32_t key)
{
    RecordServiceCall("GetKeyInt(" + std::to_string(key) + ")");
    return key == 32;
}

int32_t GetTouchCount()
{
    RecordServiceCall("get_touchCount()");
    return 0;
}

void GetMousePosition(Vector3f* position)
{
    RecordServiceCall("INTERNAL_get_mousePosition(" + std::to_string(position->x) + ", " + std::to_string(position->y) + ", " +
           std::to_string(position->z) + ")");
    *position = Vector3f(1.0f, 2.0f, 3.0f);
}

// TavixEngine.TouchScreenKeyboard: the five option words as the managed
// record lays them out.
void NewKeyboard(ScriptingObject*, const uint32_t* options, ScriptingString* text, ScriptingString* placeholder)
{
    RecordServiceCall("TouchScreenKeyboard_InternalConstructorHelper(" + std::to_string(options[0]) + ", " +
           std::to_string(options[1]) + ", " + std::to_string(options[2]) + ", " + std::to_string(options[3]) + ", " +
           std::to_string(options[4]) + ", " + ServiceText(text) + ", " + ServiceText(placeholder) + ")");
}

// The C# side's helpers (TavixEngine.Tests.ServiceFakes).
ScriptingString* TakeServiceCalls()
{
    std::string calls;
    {
        std::lock_guard<std::mutex> lock(s_ServiceLogMutex);
        calls.swap(s_ServiceLog);
    }
    return ScriptingStringNew(calls.c_str());
}

// Calls CullingGroup.SendEvents by name, as the engine does, with count
// records {index i, previous state 0, state 0x80 | i}; the class name of the
// exception it threw, or "".
ScriptingString* SendCullingGroupEvents(ScriptingObject* group, int32_t count)
{
    struct EventRecord
    {
        int32_t index;
        uint8_t previousState;
        uint8_t state;
        uint8_t alignment[2];
    };
    static_assert(sizeof(EventRecord) == 8);
    EventRecord records[16] = {};
    for (int32_t i = 0; i < count && i < 16; ++i)
        records[i] = EventRecord{i, 0, uint8_t(0x80 | i), {0, 0}};
    ScriptingInvocation invocation(GetCoreScriptingClasses().sendCullingGroupEvents);
    invocation.logException = false;
    invocation.Arguments().AddObject(group);
    invocation.Arguments().AddIntPtr(reinterpret_cast<intptr_t>(records));
    invocation.Arguments().AddInt(count);
    invocation.Invoke();
    if (invocation.exception == nullptr)
        return ScriptingStringNew("");
    ScriptingClass* klass = ScriptingObjectGetClass(reinterpret_cast<ScriptingObject*>(invocation.exception));
    return ScriptingStringNew(ScriptingClassGetName(klass));
}

struct ServiceFake
{
    const char* name;
    const void* function;
};

const ServiceFake kServiceFakes[] = {
    {"TavixEngine.AssetBundle::LoadAsset_Internal", reinterpret_cast<const void*>(&LoadAsset)},
    {"TavixEngine.AssetBundle::LoadAssetWithSubAssets_Internal", reinterpret_cast<const void*>(&LoadAssetWithSubAssets)},
    {"TavixEngine.Resources::Load", reinterpret_cast<const void*>(&LoadResource)},
    {"TavixEngine.Input::GetKeyInt", reinterpret_cast<const void*>(&GetKeyInt)},
    {"TavixEngine.Input::get_touchCount", reinterpret_cast<const void*>(&GetTouchCount)},
    {"TavixEngine.Input::INTERNAL_get_mousePosition", reinterpret_cast<const void*>(&GetMousePosition)},
    {"TavixEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
     reinterpret_cast<const void*>(&NewKeyboard)},
    {"TavixEngine.Tests.ServiceFakes::TakeCalls", reinterpret_cast<const void*>(&TakeServiceCalls)},
    {"TavixEngine.Tests.ServiceFakes::SendCullingGroupEvents",
     reinterpret_cast<const void*>(&SendCullingGroupEvents)},
};
}

void RegisterServiceFakes()
{
    for (const ServiceFake& fake : kServiceFakes)
        ScriptingAddInternalCall(fake.name, fake.function);
}
