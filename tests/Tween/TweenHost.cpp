#include "tests/Tween/TweenHost.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
double s_Now;
bool s_InFrame;
std::vector<std::string> s_Calls;
std::vector<InstanceID> s_Before;
// Shader property names by their ids (the index + 1), as the fake gave them.
std::vector<std::string> s_PropertyNames;

double DrivenClock() { return s_Now; }

template<class T>
void ProduceManager(int32_t slot)
{
    SetManagerPtrInContext(slot, Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
}

void DestroyManager(int32_t slot)
{
    Object* manager = GetManagerFromContext(slot);
    SetManagerPtrInContext(slot, nullptr);
    Object::DestroySingleObject(manager);
}

void Frame(float seconds)
{
    s_Now += double(seconds);
    s_InFrame = true;
    PlayerLoop();
    s_InFrame = false;
}

void Record(std::string call) { s_Calls.push_back(std::move(call)); }

// TavixEngine.Tests.TweenHost
ScriptingBool Step(int32_t frames, float seconds)
{
    if (s_InFrame || frames < 0 || !(seconds >= 0.0f))
    {
        ErrorString(FormatString("TweenHost.Step: %d frames of %g s cannot be run here", frames, double(seconds)));
        return false;
    }
    for (int32_t i = 0; i < frames; ++i)
        Frame(seconds);
    return true;
}

ScriptingString* TakeCalls()
{
    std::string text;
    for (const std::string& call : s_Calls)
        text += call + "\n";
    s_Calls.clear();
    return ScriptingStringNew(text.c_str());
}

// The recorded natives: the receiver is not looked at, only the values.
void MovePosition(void*, const float* position)
{
    Record(FormatString("MovePosition %g %g %g", position[0], position[1], position[2]));
}

void MoveRotation(void*, const float* rotation)
{
    Record(FormatString("MoveRotation %g %g %g %g", rotation[0], rotation[1], rotation[2], rotation[3]));
}

void SetVolume(void*, float value) { Record(FormatString("volume %g", double(value))); }
void SetPitch(void*, float value) { Record(FormatString("pitch %g", double(value))); }

void SetLightColor(void*, const ColorRGBAf* color)
{
    Record(FormatString("Light.color %g %g %g %g", color->r, color->g, color->b, color->a));
}

// A renderer's materials are the ones the test put in TweenHost.materials.
ScriptingArray* RendererMaterials(void*)
{
    ScriptingInvocation materials(ManagedTestClass("TweenHost"), "GetMaterials");
    return reinterpret_cast<ScriptingArray*>(materials.Invoke());
}

int32_t PropertyToID(ScriptingString* name)
{
    const std::string text = name != nullptr ? ScriptingStringToUTF8(name) : std::string();
    for (size_t i = 0; i < s_PropertyNames.size(); ++i)
    {
        if (s_PropertyNames[i] == text)
            return int32_t(i + 1);
    }
    s_PropertyNames.push_back(text);
    return int32_t(s_PropertyNames.size());
}

void SetMaterialColor(ScriptingObject* self, int32_t nameID, const ColorRGBAf* color)
{
    const bool known = nameID >= 1 && size_t(nameID) <= s_PropertyNames.size();
    Record(FormatString("Material %d %s %g %g %g %g", ScriptingObjectGetInstanceID(self),
                        known ? s_PropertyNames[nameID - 1].c_str() : "?", color->r, color->g, color->b, color->a));
}

void SetTextureColor(void*, const ColorRGBAf* color)
{
    Record(FormatString("GUITexture.color %g %g %g %g", color->r, color->g, color->b, color->a));
}
}

void RegisterTweenHost()
{
    ScriptingAddInternalCall("TavixEngine.Tests.TweenHost::Step", reinterpret_cast<const void*>(&Step));
    ScriptingAddInternalCall("TavixEngine.Tests.TweenHost::TakeCalls", reinterpret_cast<const void*>(&TakeCalls));
    ScriptingAddInternalCall("TavixEngine.Rigidbody::INTERNAL_CALL_MovePosition",
                             reinterpret_cast<const void*>(&MovePosition));
    ScriptingAddInternalCall("TavixEngine.Rigidbody::INTERNAL_CALL_MoveRotation",
                             reinterpret_cast<const void*>(&MoveRotation));
    ScriptingAddInternalCall("TavixEngine.AudioSource::set_volume", reinterpret_cast<const void*>(&SetVolume));
    ScriptingAddInternalCall("TavixEngine.AudioSource::set_pitch", reinterpret_cast<const void*>(&SetPitch));
    ScriptingAddInternalCall("TavixEngine.Light::INTERNAL_set_color", reinterpret_cast<const void*>(&SetLightColor));
    ScriptingAddInternalCall("TavixEngine.Renderer::get_materials", reinterpret_cast<const void*>(&RendererMaterials));
    ScriptingAddInternalCall("TavixEngine.Shader::PropertyToID", reinterpret_cast<const void*>(&PropertyToID));
    ScriptingAddInternalCall("TavixEngine.Material::INTERNAL_CALL_SetColor",
                             reinterpret_cast<const void*>(&SetMaterialColor));
    ScriptingAddInternalCall("TavixEngine.GUITexture::INTERNAL_set_color",
                             reinterpret_cast<const void*>(&SetTextureColor));
}

void SetUpTweenFrames()
{
    s_Calls.clear();
    s_Before = LiveInstanceIDs();
    s_Now = 100.0;
    SetTimeSinceStartupSource(&DrivenClock);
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
    // The time manager's first frames set its start; the tests begin after.
    Frame(0.016f);
    Frame(0.016f);
}

void TearDownTweenFrames()
{
    DestroyObjectsCreatedSince(s_Before);
    ReleaseCoroutinesFinalizedByScripts();
    Seam<PlayerLoopServices>() = PlayerLoopServices();
    DestroyManager(ManagerContext::kDelayedCallManager);
    DestroyManager(ManagerContext::kTimeManager);
    SetTimeSinceStartupSource(nullptr);
    s_Calls.clear();
}
