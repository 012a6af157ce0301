// Recording stand-ins for the animator's trigger natives (still stubs), so
// the C# tests see the calls a control's animation transition makes
// (TavixEngine.Tests.AnimatorFakes): each reset and set is written into a
// log, and the controller a test asks for is answered. The script runtime
// binds a call once, so they stay in front for the whole run.
#include <string>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/UI/AnimatorFakes.h"

namespace
{
std::string s_Log;
bool s_HasController = false;

void Record(const char* call, ScriptingString* name)
{
    if (!s_Log.empty())
        s_Log += '|';
    s_Log += call;
    s_Log += ' ';
    s_Log += name != nullptr ? ScriptingStringToUTF8(name) : std::string("null");
}

void ResetTrigger(ScriptingObject*, ScriptingString* name)
{
    Record("reset", name);
}

void SetTrigger(ScriptingObject*, ScriptingString* name)
{
    Record("set", name);
}

// No controller class exists on the script side yet: the animator itself
// stands for its controller, which scripts only compare with null.
ScriptingObject* RuntimeController(ScriptingObject* self)
{
    return s_HasController ? self : nullptr;
}

void Reset(ScriptingBool hasController)
{
    s_Log.clear();
    s_HasController = hasController;
}

ScriptingString* TakeCalls()
{
    std::string calls;
    calls.swap(s_Log);
    return ScriptingStringNew(calls.c_str());
}

struct Fake
{
    const char* name;
    const void* function;
};

const Fake kFakes[] = {
    {"TavixEngine.Animator::ResetTriggerString", reinterpret_cast<const void*>(&ResetTrigger)},
    {"TavixEngine.Animator::SetTriggerString", reinterpret_cast<const void*>(&SetTrigger)},
    {"TavixEngine.Animator::get_runtimeAnimatorController", reinterpret_cast<const void*>(&RuntimeController)},
    {"TavixEngine.Tests.AnimatorFakes::Reset", reinterpret_cast<const void*>(&Reset)},
    {"TavixEngine.Tests.AnimatorFakes::TakeCalls", reinterpret_cast<const void*>(&TakeCalls)},
};
}

void RegisterAnimatorFakes()
{
    for (const Fake& fake : kFakes)
        ScriptingAddInternalCall(fake.name, fake.function);
}
