/*
 * Runs managed tween tests on player-loop frames under a clock held in s_Now, and binds fakes in
 * place of some engine natives. The fakes keep what they are given in maps keyed by instance ID
 * and write text lines into s_Calls. SetUpTweenFrames empties the fakes, builds the managers,
 * hooks them into the player loop and runs the warm-up frames. A test then moves time with Step
 * and reads the record with TakeCalls, and TearDownTweenFrames takes the set-up apart again. All
 * of this state is static and unlocked, so it belongs to one thread.
 */
#include "tests/Tween/TweenHost.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
double s_Now;
// True while PlayerLoop runs, so that a Step called by a script inside a frame is refused instead
// of starting a nested loop.
bool s_InFrame;
std::vector<std::string> s_Calls;
// The instance IDs alive when the test's set-up began; teardown uses them to tell the objects
// created since from the older ones.
std::vector<InstanceID> s_Before;
// Shader property names by their ids (the index + 1), as the fake gave them.
std::vector<std::string> s_PropertyNames;
// What the colour fakes were last given, by the receiver's instance ID (and
// for materials the property's id); unset colours answer the defaults below.
std::map<InstanceID, ColorRGBAf> s_TextureColors;
std::map<InstanceID, ColorRGBAf> s_LightColors;
std::map<std::pair<InstanceID, int32_t>, ColorRGBAf> s_MaterialColors;
// The texture each GUI texture was given.
std::map<InstanceID, InstanceID> s_GUITextures;
// The lengths of the clips TweenHost.NewClip made.
std::map<InstanceID, float> s_ClipLengths;
// The screen TweenHost.SetScreen put in, and its size.
bool s_ScreenInstalled;
int32_t s_ScreenWidth;
int32_t s_ScreenHeight;

class TweenHostScreen : public ScreenManager
{
public:
    // The size is read from the statics on each query, so a later SetScreen resizes the screen
    // without a new manager.
    int32_t GetWidth() const override { return s_ScreenWidth; }
    int32_t GetHeight() const override { return s_ScreenHeight; }
    float GetDPI() const override { return 326.0f; }
};

ScreenManager* CreateTweenHostScreen() { return TAVIX_NEW(TweenHostScreen, kMemManager)(); }

ColorRGBAf StoredColor(const std::map<InstanceID, ColorRGBAf>& colors, ScriptingObject* self, ColorRGBAf fallback)
{
    auto found = colors.find(ScriptingObjectGetInstanceID(self));
    return found != colors.end() ? found->second : fallback;
}

double DrivenClock() { return s_Now; }

template<class T>
void ProduceManager(int32_t slot)
{
    SetManagerPtrInContext(slot, Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
}

void DestroyManager(int32_t slot)
{
    // The slot is emptied before the object is destroyed, so nothing that runs during the
    // destruction can reach the dying manager through the context.
    Object* manager = GetManagerFromContext(slot);
    SetManagerPtrInContext(slot, nullptr);
    Object::DestroySingleObject(manager);
}

void Frame(float seconds)
{
    // The clock moves before the loop runs, so the frame already sees the new time: from 100.0, a
    // frame of 0.5 s runs at 100.5.
    s_Now += double(seconds);
    s_InFrame = true;
    PlayerLoop();
    s_InFrame = false;
}

void Record(std::string call) { s_Calls.push_back(std::move(call)); }

// TavixEngine.Tests.TweenHost
ScriptingBool Step(int32_t frames, float seconds)
{
    // The test is written as !(seconds >= 0) so that NaN is refused along with negative values.
    // Zero seconds is accepted and runs frames with the clock standing still; zero frames succeeds
    // without running one.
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
    // Taking empties the record, so a second take returns just the calls made since the first.
    // With no calls the text is empty.
    s_Calls.clear();
    return ScriptingStringNew(text.c_str());
}

// The recorded natives: the receiver is not looked at, only the values.
void SetLightColor(ScriptingObject* self, const ColorRGBAf* color)
{
    s_LightColors[ScriptingObjectGetInstanceID(self)] = *color;
    Record(FormatString("Light.color %g %g %g %g", color->r, color->g, color->b, color->a));
}

void GetLightColor(ScriptingObject* self, ColorRGBAf* color)
{
    *color = StoredColor(s_LightColors, self, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
}

// A renderer's materials are the ones the test put in TweenHost.materials.
ScriptingArray* RendererMaterials(void*)
{
    // Asks the managed TweenHost for its array through GetMaterials. The renderer argument is
    // ignored, so two renderers in one test answer with the same materials.
    ScriptingInvocation materials(ManagedTestClass("TweenHost"), "GetMaterials");
    return reinterpret_cast<ScriptingArray*>(materials.Invoke());
}

int32_t PropertyToID(ScriptingString* name)
{
    // Ids are given out in order of first request, starting at 1, and a known name gets its old id
    // again. Asking for "_A", "_B", "_A" on an empty list gives 1, 2, 1. A null name is looked up
    // as the empty string.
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
    // The key pairs the material with the property, so two properties of one material keep
    // separate colours.
    s_MaterialColors[{ScriptingObjectGetInstanceID(self), nameID}] = *color;
    // An id outside the list is still stored above, but is written as "?"; the check keeps nameID
    // - 1 inside the vector. With two names known, ids 1 and 2 print their names, and 0 or 3
    // prints "?".
    const bool known = nameID >= 1 && size_t(nameID) <= s_PropertyNames.size();
    Record(FormatString("Material %d %s %g %g %g %g", ScriptingObjectGetInstanceID(self),
                        known ? s_PropertyNames[nameID - 1].c_str() : "?", color->r, color->g, color->b, color->a));
}

void GetMaterialColor(ScriptingObject* self, int32_t nameID, ColorRGBAf* color)
{
    auto found = s_MaterialColors.find({ScriptingObjectGetInstanceID(self), nameID});
    *color = found != s_MaterialColors.end() ? found->second : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void SetTextureColor(ScriptingObject* self, const ColorRGBAf* color)
{
    s_TextureColors[ScriptingObjectGetInstanceID(self)] = *color;
    Record(FormatString("GUITexture.color %g %g %g %g", color->r, color->g, color->b, color->a));
}

void GetTextureColor(ScriptingObject* self, ColorRGBAf* color)
{
    *color = StoredColor(s_TextureColors, self, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
}

void SetGUITexture(ScriptingObject* self, ScriptingObject* texture)
{
    // A null texture is stored as kInstanceIDNone, so clearing the texture replaces the earlier
    // entry and is recorded too.
    const InstanceID id = texture != nullptr ? ScriptingObjectGetInstanceID(texture) : kInstanceIDNone;
    s_GUITextures[ScriptingObjectGetInstanceID(self)] = id;
    Record(FormatString("GUITexture.texture %d", id));
}

ScriptingObject* GUITextureOf(ScriptingObject* guiTexture)
{
    auto found = s_GUITextures.find(ScriptingObjectGetInstanceID(guiTexture));
    // The map holds an ID rather than a pointer, so a texture destroyed since it was set is not
    // found among the live objects and the answer is null.
    Object* texture = found != s_GUITextures.end() ? FindLiveObject(found->second) : nullptr;
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

// A clip object of the engine's own whose length the fake below answers.
ScriptingObject* NewClip(float seconds)
{
    Object* clip = Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    if (clip == nullptr)
        return nullptr;
    // The length lives beside the clip, in the map that ClipLength reads. A clip that did not come
    // from here has no entry and answers 0.
    s_ClipLengths[clip->GetInstanceID()] = seconds;
    return GetOrCreateScriptingWrapper(clip);
}

float ClipLength(ScriptingObject* self)
{
    auto found = s_ClipLengths.find(ScriptingObjectGetInstanceID(self));
    return found != s_ClipLengths.end() ? found->second : 0.0f;
}

void PlayOneShot(ScriptingObject*, ScriptingObject* clip, float volumeScale)
{
    // Nothing is played: the clip's instance ID, or 0 for a null clip, and the volume scale go
    // into the record.
    Record(FormatString("PlayOneShot %d %g", clip != nullptr ? ScriptingObjectGetInstanceID(clip) : 0,
                        double(volumeScale)));
}

ScriptingBool PlaysOnAwake(ScriptingObject* source)
{
    AudioSource* native = GetNativeObjectLenient<AudioSource>(source);
    // A source with no native object behind it answers false.
    return native != nullptr && native->GetPlayOnAwake();
}

void SetScreen(int32_t width, int32_t height)
{
    // The size is stored before the early return, because a repeated call has to change the size
    // even though the screen is already in.
    s_ScreenWidth = width;
    s_ScreenHeight = height;
    if (s_ScreenInstalled || GetScreenManagerPtr() != nullptr)
        return;
    // The factory is set just around InitScreenManager and taken out again, so a later
    // initialisation does not build this screen by accident. The flag then tells teardown that the
    // screen manager is the host's to release.
    SetScreenManagerFactory(&CreateTweenHostScreen);
    InitScreenManager();
    SetScreenManagerFactory(nullptr);
    s_ScreenInstalled = true;
}
}

void RegisterTweenHost()
{
    // The casts drop the function types, so the compiler cannot check these bindings: a changed
    // parameter list must be changed in the managed declaration as well.
    ScriptingAddInternalCall("TavixEngine.Tests.TweenHost::Step", reinterpret_cast<const void*>(&Step));
    ScriptingAddInternalCall("TavixEngine.Tests.TweenHost::TakeCalls", reinterpret_cast<const void*>(&TakeCalls));
    ScriptingAddInternalCall("TavixEngine.Tests.TweenHost::GUITextureOf", reinterpret_cast<const void*>(&GUITextureOf));
    ScriptingAddInternalCall("TavixEngine.Tests.TweenHost::NewClip", reinterpret_cast<const void*>(&NewClip));
    ScriptingAddInternalCall("TavixEngine.Tests.TweenHost::PlaysOnAwake", reinterpret_cast<const void*>(&PlaysOnAwake));
    ScriptingAddInternalCall("TavixEngine.Tests.TweenHost::SetScreen", reinterpret_cast<const void*>(&SetScreen));
    ScriptingAddInternalCall("TavixEngine.AudioClip::get_length", reinterpret_cast<const void*>(&ClipLength));
    ScriptingAddInternalCall("TavixEngine.AudioSource::PlayOneShot", reinterpret_cast<const void*>(&PlayOneShot));
    ScriptingAddInternalCall("TavixEngine.Light::INTERNAL_set_color", reinterpret_cast<const void*>(&SetLightColor));
    ScriptingAddInternalCall("TavixEngine.Light::INTERNAL_get_color", reinterpret_cast<const void*>(&GetLightColor));
    ScriptingAddInternalCall("TavixEngine.Renderer::get_materials", reinterpret_cast<const void*>(&RendererMaterials));
    ScriptingAddInternalCall("TavixEngine.Shader::PropertyToID", reinterpret_cast<const void*>(&PropertyToID));
    ScriptingAddInternalCall("TavixEngine.Material::INTERNAL_CALL_SetColor",
                             reinterpret_cast<const void*>(&SetMaterialColor));
    ScriptingAddInternalCall("TavixEngine.Material::INTERNAL_CALL_GetColor",
                             reinterpret_cast<const void*>(&GetMaterialColor));
    ScriptingAddInternalCall("TavixEngine.GUITexture::INTERNAL_set_color",
                             reinterpret_cast<const void*>(&SetTextureColor));
    ScriptingAddInternalCall("TavixEngine.GUITexture::INTERNAL_get_color",
                             reinterpret_cast<const void*>(&GetTextureColor));
    ScriptingAddInternalCall("TavixEngine.GUITexture::set_texture", reinterpret_cast<const void*>(&SetGUITexture));
}

// The property names are left alone here: scripts may keep an id in a static field across tests,
// and it has to go on meaning the same name.
static void ClearTweenHostFakes()
{
    s_Calls.clear();
    s_TextureColors.clear();
    s_LightColors.clear();
    s_MaterialColors.clear();
    s_GUITextures.clear();
    s_ClipLengths.clear();
}

void SetUpTweenFrames()
{
    ClearTweenHostFakes();
    s_Before = LiveInstanceIDs();
    s_Now = 100.0;
    // The driven clock goes in before the time manager is made and reset, so that no time from
    // another source gets into its start.
    SetTimeSinceStartupSource(&DrivenClock);
    ProduceManager<TimeManager>(ManagerContext::kTimeManager);
    static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager))->ResetTime(true);
    ProduceManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
    // Bodies of a fresh scene, stepped by the physics hooks of each frame.
    ReleasePhysicsScene();
    CreatePhysicsScene(false);
    ProduceManager<PhysicsManager>(ManagerContext::kPhysicsManager);
    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    // The hooks look their manager up on each call and capture nothing, so they hold no pointer
    // that could outlive a manager.
    loop.fixedBehaviourUpdate = [] { GetFixedBehaviourManager().Update(); };
    loop.behaviourUpdate = [] { GetBehaviourManager().Update(); };
    loop.lateBehaviourUpdate = [] { GetLateBehaviourManager().Update(); };
    loop.delayedCallUpdate = [](int32_t mask) {
        ReleaseCoroutinesFinalizedByScripts();
        GetDelayedCallManager().Update(mask);
    };
    // The time manager's first frames set its start; the tests begin after.
    Frame(0.016f);
    // With both warm-up frames run, the clock stands at about 100.032 when the test begins.
    Frame(0.016f);
}

void TearDownTweenFrames()
{
    // The test's objects go first, while the managers and loop hooks they may be registered with
    // still exist.
    DestroyObjectsCreatedSince(s_Before);
    // No further frame will run the delayed-call hook that normally does this, so coroutines
    // finalised up to now are released here.
    ReleaseCoroutinesFinalizedByScripts();
    // A default-constructed table drops the hooks before the managers behind them are destroyed.
    // The managers then go in the reverse of the order they were made.
    Seam<PlayerLoopServices>() = PlayerLoopServices();
    DestroyManager(ManagerContext::kPhysicsManager);
    DestroyManager(ManagerContext::kDelayedCallManager);
    DestroyManager(ManagerContext::kTimeManager);
    SetTimeSinceStartupSource(nullptr);
    // A screen manager that was there before SetScreen is not the host's, so it is left in place.
    if (s_ScreenInstalled)
        ReleaseScreenManager();
    s_ScreenInstalled = false;
    ClearTweenHostFakes();
}
