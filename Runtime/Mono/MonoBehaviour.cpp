/*
 * Connects a native behaviour to its managed script instance and turns engine events into calls of
 * the script's methods. RebuildMonoInstance takes a script cache for the class, keeps its method
 * table and connects the wrapper; the event methods then look up a slot in that table and invoke
 * it. AwakeFromLoad and AddToManager drive Awake, OnEnable and the manager lists, and
 * RemoveFromManager undoes the listing. Script code can destroy the behaviour during a call, so
 * methods keep the managed instance in a local and test it with IsAlive before touching members
 * again.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Mono/Coroutine.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(MonoBehaviour, false)

namespace
{
// Awake modes this class looks at.
constexpr int32_t kAnimatedValuesAppliedAwakeMode = 16;

const char kOnGUIWithoutModule[] =
    "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n";

// The supported-messages bits by the message a script method handles.
struct MessageBit
{
    const MessageIdentifier* message;
    uint32_t bit;
};
// Several messages may share a bit, as collision enter and exit do. A script handling
// OnCollisionStay and OnCollisionExit gets 1 | 2 = 3.
const MessageBit kSupportedMessageBits[] = {
    {&kOnCollisionStay, 1},     {&kOnCollisionEnter, 2},     {&kOnCollisionExit, 2},
    {&kOnWillRenderObject, 16}, {&kAnimatorMove, 64},        {&kAnimatorIK, 128},
    {&kOnCollisionEnter2D, 256}, {&kOnCollisionExit2D, 256}, {&kOnCollisionStay2D, 256},
    {&kOnTriggerStay, 512},
};
}

// A new behaviour has no script cache and no method table, so HasMethod answers false for every
// slot until RebuildMonoInstance succeeds.
MonoBehaviour::MonoBehaviour(int32_t memoryLabel, int32_t creationMode)
    : Behaviour(memoryLabel, creationMode), m_ScriptCache(nullptr), m_Methods(nullptr), m_UpdateNode(this),
      m_FixedUpdateNode(this), m_LateUpdateNode(this), m_OnRenderObjectNode(this), m_GUINode(this),
      m_GUIState(nullptr), m_OnGUIDisplayMask(1),
      m_AwakeCalled(false), m_StartCalled(false), m_UseGUILayout(true), m_Destroying(false), m_AudioFilter(nullptr)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // CleanupBeforeDestroy does this too. Repeating it covers an object deleted without that step,
    // whose nodes would otherwise leave the managers pointing at freed memory.
    RemoveFromManagerLists();
    // Records still listed (never stopped) must not point back here.
    while (m_FirstCoroutine != nullptr)
        Coroutine::CleanupCoroutine(m_FirstCoroutine);
    // Made on demand by GetObjectGUIState and owned here, so it must be deleted under the same
    // memory label.
    if (m_GUIState != nullptr)
        TAVIX_DELETE(m_GUIState, kMemBaseObject);
    // Gives back the cache taken in RebuildMonoInstance. It is null here when CleanupBeforeDestroy
    // has already released it.
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
}

void MonoBehaviour::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    RemoveFromManagerLists();
    StopAllCoroutines();
    // The audio module created the filter, so it is handed back to that module rather than deleted
    // here.
    if (m_AudioFilter != nullptr)
    {
        if (IAudio* audio = GetIAudio())
            audio->ReleaseScriptAudioFilter(m_AudioFilter);
        m_AudioFilter = nullptr;
    }
    // The table was obtained from the cache, so the pointer is dropped before the cache is
    // released. HasMethod is false from here on.
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
    {
        MonoScriptCache* cache = m_ScriptCache;
        m_ScriptCache = nullptr;
        cache->Release();
    }
}

// ---- Script calls ----

bool MonoBehaviour::IsAlive(ScriptingObject* instance)
{
    // Takes the managed wrapper and not the behaviour, because the behaviour may already be freed
    // when this is asked. Destruction clears the wrapper's cached pointer, which is what the
    // second test sees.
    return instance != nullptr && ScriptingObjectGetCachedPtr(instance) != nullptr;
}

bool MonoBehaviour::IsDormant() const
{
    // True for a state machine behaviour that is persistent and not shared between animators. Such
    // an object holds data only: the update, enable and disable paths all leave it alone.
    return m_ScriptCache != nullptr && m_ScriptCache->IsStateMachineBehaviour() &&
           !m_ScriptCache->IsSharedBetweenAnimators() && IsPersistent();
}

bool MonoBehaviour::IsEnabledWithoutManagers() const
{
    // Tells which scripts get OnEnable and OnDisable without joining a manager: scriptable
    // objects, and state machine behaviours that are not dormant. An ordinary component script
    // answers false and gets those calls through AddToManager and RemoveFromManager.
    if (m_ScriptCache == nullptr)
        return false;
    if (!m_ScriptCache->IsStateMachineBehaviour())
        return m_ScriptCache->GetScriptKind() == kScriptKindScriptableObject;
    return m_ScriptCache->IsSharedBetweenAnimators() || !IsPersistent();
}

bool MonoBehaviour::IsGameObjectActive() const
{
    const GameObject* go = GetGameObjectPtr();
    // An object without a game object, such as a scriptable object, counts as inactive.
    return go != nullptr && go->IsActive();
}

ScriptingMethod* MonoBehaviour::GetMethod(int32_t slot) const
{
    // A non-null m_Methods implies a non-null m_ScriptCache, since the table is set after the
    // cache and cleared before it. That is why the cache is used below without its own test.
    if (m_Methods == nullptr || GetInstance() == nullptr)
        return nullptr;
    return m_ScriptCache->GetMethod(slot).method;
}

// Once this returns true, m_Methods may be indexed with the slot. It does not say whether a
// managed instance exists.
bool MonoBehaviour::HasMethod(int32_t slot) const { return m_Methods != nullptr && m_Methods[slot].method != nullptr; }

// Searches the class by name on each call, so it also finds methods that have no slot. Any
// parameter count matches, but static methods do not.
ScriptingMethod* MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr)
        return nullptr;
    return ScriptingFindMethodAnyArgs(GetClass(), name, kScriptingMethodInstanceOnly);
}

void MonoBehaviour::CallAwake()
{
    // Set before the call, so a nested path does not run Awake twice, and set even when the script
    // has no Awake. RemoveFromManager and WillDestroyGameObject later rely on it to decide whether
    // OnDisable and OnDestroy are due.
    m_AwakeCalled = true;
    if (!HasMethod(kSlotAwake))
        return;
    // A failed Awake switches the behaviour off, which makes AddToManager stop before OnEnable.
    if (!CallMethod(m_Methods[kSlotAwake].method))
    {
        // The behaviour may be gone: the instance tells.
        ScriptingObject* instance = GetInstance();
        if (IsAlive(instance))
            SetEnabled(false);
    }
}

void MonoBehaviour::CallStartIfNeeded()
{
    if (m_StartCalled)
        return;
    // Set before any script runs, so Main or Start cannot bring about a second start by
    // re-entering this method.
    m_StartCalled = true;
    ScriptingObject* instance = GetInstance();
    // Looked up before Main runs, so the method table need not be read again afterwards.
    ScriptingMethod* start = HasMethod(kSlotCoroutineStart) ? m_Methods[kSlotCoroutineStart].method : nullptr;
    if (HasMethod(kSlotCoroutineMain))
    {
        InvokeMethodOrCoroutine(m_Methods[kSlotCoroutineMain].method, nullptr);
        // Main may have destroyed the behaviour. Only the local instance pointer is consulted, and
        // Start is then skipped.
        if (!IsAlive(instance))
            return;
    }
    if (start != nullptr)
        InvokeMethodOrCoroutine(start, nullptr);
}

// Callback booked by AddToManager. If an update, render or GUI call has started the script in the
// meantime, CallStartIfNeeded does nothing.
void MonoBehaviour::DelayedStartCall(Object* object, void*)
{
    if (MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(object))
        behaviour->CallStartIfNeeded();
}

// Shared body of the three update events. Whichever comes first runs Start just before it, so a
// script whose FixedUpdate precedes its first Update is started from FixedUpdate.
void MonoBehaviour::CallUpdateMethod(int32_t slot)
{
    ScriptingObject* instance = GetInstance();
    if (instance == nullptr || IsDormant())
        return;
    if (!m_StartCalled)
    {
        CallStartIfNeeded();
        if (!IsAlive(instance))
            return;
    }
    const ScriptingMethodEntry& entry = m_Methods[slot];
    // Activity is tested after Start, which may have deactivated the game object. The slot is
    // called through its thunk, and a slot without one is skipped.
    if (entry.thunk != nullptr && IsGameObjectActive())
        ScriptingInvokeNoArgsThunk(entry.thunk, instance, GetInstanceID());
}

void MonoBehaviour::Update() { CallUpdateMethod(kSlotUpdate); }
void MonoBehaviour::FixedUpdate() { CallUpdateMethod(kSlotFixedUpdate); }
void MonoBehaviour::LateUpdate() { CallUpdateMethod(kSlotLateUpdate); }

void MonoBehaviour::CallOnRenderObject()
{
    ScriptingObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    // Rendering can reach the script before any update does, so Start is made up for here.
    // Everything tested afterwards may have been changed by it.
    CallStartIfNeeded();
    if (IsAlive(instance) && HasMethod(kSlotOnRenderObject) && IsGameObjectActive())
        CallMethod(m_Methods[kSlotOnRenderObject].method);
}

// Static, with the behaviour passed in, so a null behaviour is simply ignored. Start runs first if
// it is still due, and the slot is looked up only once the instance has survived it.
void MonoBehaviour::RenderImageFilter(MonoBehaviour* behaviour, Object* source, Object* destination)
{
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr || behaviour->IsDormant())
        return;
    ScriptingObject* instance = behaviour->GetInstance();
    behaviour->CallStartIfNeeded();
    if (!IsAlive(instance) || !behaviour->HasMethod(kSlotOnRenderImage))
        return;
    ScriptingInvocation invocation(behaviour->m_Methods[kSlotOnRenderImage].method);
    invocation.object = instance;
    invocation.objectInstanceID = behaviour->GetInstanceID();
    // Arguments are positional: the source must be added before the destination to match the
    // script method's parameters.
    invocation.Arguments().AddObject(GetOrCreateScriptingWrapper(source));
    invocation.Arguments().AddObject(GetOrCreateScriptingWrapper(destination));
    invocation.Invoke();
}

// Returns false when no GUI code was run, otherwise the module's own answer. The module is asked
// for only after Start, so Start runs even when the module is absent.
bool MonoBehaviour::DoGUI(int32_t layout, int32_t skinMode, int32_t target)
{
    ScriptingObject* instance = GetInstance();
    if (instance == nullptr || !HasMethod(kSlotOnGUI))
        return false;
    CallStartIfNeeded();
    IIMGUI* gui = GetIIMGUI();
    if (gui == nullptr || !IsAlive(instance))
        return false;
    return gui->RunOnGUI(target, &GetObjectGUIState(), layout, skinMode, m_Methods[kSlotOnGUI].method, instance,
                         GetInstanceID());
}

ObjectGUIState& MonoBehaviour::GetObjectGUIState()
{
    // Created at the first GUI event, so scripts without OnGUI do not pay for it. It then lives
    // until the destructor.
    if (m_GUIState == nullptr)
        m_GUIState = TAVIX_NEW(ObjectGUIState, kMemBaseObject)();
    return *m_GUIState;
}

uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return 0;
    uint32_t mask = 0;
    for (const MessageBit& entry : kSupportedMessageBits)
    {
        // Message methods follow the fixed script slots in the cache, so message ID 3 sits at
        // kScriptMethodSlotCount + 3. A negative ID would land among the fixed slots and is
        // skipped.
        if (entry.message->messageID >= 0 &&
            !m_ScriptCache->GetMethod(kScriptMethodSlotCount + entry.message->messageID).IsEmpty())
            mask |= entry.bit;
    }
    return mask;
}

// ---- Lifecycle ----

bool MonoBehaviour::IsScriptUnresolved() const
{
    // A script is referenced but neither an instance nor a class came of it. A behaviour whose
    // class is known but could not be instantiated does not count, so it is not retried on this
    // ground.
    return m_Script.GetInstanceID() != kInstanceIDNone && GetInstance() == nullptr &&
           (m_ScriptCache == nullptr || GetClass() == nullptr);
}

void MonoBehaviour::AwakeFromLoad(int32_t awakeMode)
{
    if (IsScriptUnresolved())
    {
        // Loaded before its script: the script is in memory by now.
        if (MonoScript* script = dynamic_object_cast<MonoScript>(InstanceIDToObject(m_Script.GetInstanceID())))
            RebuildMonoInstance(nullptr, nullptr, script);
        else
            WarnIfScriptMissing();
    }
    GameObject* go = GetGameObjectPtr();
    // The game object's message mask depends on the script's methods, so it is refreshed after the
    // script may have been resolved above.
    if (go != nullptr)
        go->UpdateSupportedMessages();
    ScriptingObject* instance = GetInstance();
    if (instance == nullptr)
    {
        Super::AwakeFromLoad(awakeMode);
        return;
    }
    const bool dormant = IsDormant();
    const bool active = IsGameObjectActive();
    // Reported before any Awake or OnEnable handling below, and only to an active, non-dormant
    // script. It may destroy the behaviour, hence the test that follows.
    if ((awakeMode & kAnimatedValuesAppliedAwakeMode) != 0 && active && !dormant &&
        HasMethod(kSlotOnDidApplyAnimationProperties))
        CallMethod(m_Methods[kSlotOnDidApplyAnimationProperties].method);
    if (!IsAlive(instance))
        return;
    if (!dormant && GetEnabled() && active)
    {
        // Joining the managers runs Awake and OnEnable.
        Super::AwakeFromLoad(awakeMode);
        return;
    }
    // Handles what does not join a manager. A disabled component on an active game object has
    // callAwake true and callEnable false, so it gets Awake alone. A scriptable object has no
    // active game object, so callAwake is false and callEnable true, and it gets Awake and then
    // OnEnable. m_AwakeCalled keeps a later load from repeating either.
    const bool callAwake = !m_AwakeCalled && !dormant && active;
    const bool callEnable = !m_AwakeCalled && IsEnabledWithoutManagers();
    if (callAwake || callEnable)
    {
        CallAwake();
        if (!IsAlive(instance))
            return;
        if (callEnable && HasMethod(kSlotOnEnable))
        {
            CallMethod(m_Methods[kSlotOnEnable].method);
            if (!IsAlive(instance))
                return;
        }
    }
    Super::AwakeFromLoad(awakeMode);
}

void MonoBehaviour::AddToManager()
{
    ScriptingObject* instance = GetInstance();
    if (instance == nullptr || IsDormant())
        return;
    // A script without update methods would otherwise have nothing to trigger its Start. The call
    // is booked under the instance ID, and RemoveFromManager cancels it with the same ID and
    // callback.
    if (HasMethod(kSlotCoroutineStart) || HasMethod(kSlotCoroutineMain))
    {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CallDelayed(&DelayedStartCall, GetInstanceID(), nullptr, nullptr,
                                 DelayedCallManager::kDeferredStartMode, -10.0f, 0.0f);
    }
    // The lists are joined before Awake and OnEnable run, so if either one gets the behaviour
    // removed, RemoveFromManager finds its nodes listed and can unlink them.
    AddToManagerLists();
    if (!m_AwakeCalled)
    {
        CallAwake();
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    if (HasMethod(kSlotOnEnable))
    {
        // Awake may have deactivated the game object, so this is asked afresh. OnEnable may in
        // turn destroy or disable the behaviour, and then no filter must be registered.
        if (IsGameObjectActive())
            CallMethod(m_Methods[kSlotOnEnable].method);
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    EnableImageEffectAndAudioFilter();
}

void MonoBehaviour::AddToManagerLists()
{
    const MonoScript* script = FindLoadedScript();
    // The execution order comes from the script asset, and a behaviour made from a bare class uses
    // 0. It sorts the three update lists only; render and GUI registration do not receive it.
    const int32_t order = script != nullptr ? script->GetExecutionOrder() : 0;
    // A behaviour is listed only for events its script handles, so the managers spend no time on
    // empty calls.
    if (HasMethod(kSlotUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (HasMethod(kSlotFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (HasMethod(kSlotLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (HasMethod(kSlotOnRenderObject))
    {
        if (const RenderObjectSeams& render = Seam<RenderObjectSeams>(); render.addOnRenderObject != nullptr)
            render.addOnRenderObject(m_OnRenderObjectNode);
    }
    if (HasMethod(kSlotOnGUI))
    {
        if (IIMGUI* gui = GetIIMGUI())
        {
            // Taken from the class each time the behaviour joins the GUI list, so it follows a
            // change of script.
            m_OnGUIDisplayMask = gui->GetOnGUIDisplayMask(GetClass());
            gui->AddGUIBehaviour(m_GUINode);
        }
        else
        {
            PrintConsoleMessage("%s", kOnGUIWithoutModule);
        }
    }
}

void MonoBehaviour::RemoveFromManagerLists()
{
    // Runs from RemoveFromManager, CleanupBeforeDestroy and the destructor, so it has to cope with
    // nodes that are in no list.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_OnRenderObjectNode.RemoveFromList();
    // The GUI module is told while the node is still linked. The node is then unlinked in any
    // case, even when the module is absent.
    if (m_GUINode.IsInList())
    {
        if (IIMGUI* gui = GetIIMGUI())
            gui->RemoveGUIBehaviour(m_GUINode);
        m_GUINode.RemoveFromList();
    }
}

void MonoBehaviour::EnableImageEffectAndAudioFilter()
{
    const ImageFilterSeams& filters = Seam<ImageFilterSeams>();
    if (HasMethod(kSlotOnRenderImage) && filters.addImageFilter != nullptr)
    {
        // The attribute classes are optional in the engine assembly: a
        // missing one marks no method.
        ScriptingMethod* method = m_Methods[kSlotOnRenderImage].method;
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        const bool toLDR = core.imageEffectTransformsToLDR != nullptr &&
                           ScriptingMethodHasAttribute(method, core.imageEffectTransformsToLDR);
        const bool opaque =
            core.imageEffectOpaque != nullptr && ScriptingMethodHasAttribute(method, core.imageEffectOpaque);
        filters.addImageFilter(*this, toLDR, opaque);
    }
    // Passing false does more than lift the bypass: it creates the filter the first time, if the
    // script has OnAudioFilterRead and its game object is active.
    SetAudioFilterBypass(false);
}

void* MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // Only creation needs the method and an active game object. A filter that already exists is
    // used whatever the current state.
    if (m_AudioFilter == nullptr && HasMethod(kSlotOnAudioFilterRead) && IsGameObjectActive())
        m_AudioFilter = audio->CreateScriptAudioFilter(this);
    return m_AudioFilter != nullptr ? audio->GetOrCreateScriptAudioFilterDSP(m_AudioFilter) : nullptr;
}

// Lookup only: unlike GetOrCreateAudioFilterDSP it does not create a filter, and it returns null
// when there is none.
void* MonoBehaviour::GetAudioFilterDSP() const
{
    IAudio* audio = GetIAudio();
    return audio != nullptr && m_AudioFilter != nullptr ? audio->GetScriptAudioFilterDSP(m_AudioFilter) : nullptr;
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    IAudio* audio = GetIAudio();
    // Switching the bypass on uses the plain lookup, so disabling a script that has no filter does
    // not create one.
    void* dsp = bypass ? GetAudioFilterDSP() : GetOrCreateAudioFilterDSP();
    if (audio != nullptr && dsp != nullptr)
        audio->SetScriptAudioFilterBypass(dsp, bypass);
}

void MonoBehaviour::RemoveFromManager()
{
    // Comes before every early return, so a behaviour without an instance or a dormant one is
    // unlinked as well.
    RemoveFromManagerLists();
    ScriptingObject* instance = GetInstance();
    const ImageFilterSeams& filters = Seam<ImageFilterSeams>();
    if (instance != nullptr && HasMethod(kSlotOnRenderImage) && filters.removeImageFilter != nullptr)
        filters.removeImageFilter(*this);
    if (instance == nullptr || IsDormant())
        return;
    // OnDisable is owed only to a script that has been awakened. It runs before the engine's
    // internal counterpart, and either may destroy the behaviour, which ends the method.
    if (HasMethod(kSlotOnDisable) && m_AwakeCalled)
    {
        CallMethod(m_Methods[kSlotOnDisable].method);
        if (!IsAlive(instance))
            return;
    }
    if (HasMethod(kSlotOnDisableInternal) && m_AwakeCalled)
    {
        CallMethod(m_Methods[kSlotOnDisableInternal].method);
        if (!IsAlive(instance))
            return;
    }
    // A Start still waiting must not run for a removed behaviour. m_StartCalled is left as it is,
    // so joining again books a new call, which has an effect only if Start has not run yet.
    if (HasMethod(kSlotCoroutineStart) || HasMethod(kSlotCoroutineMain))
    {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CancelCallDelayed(GetInstanceID(), &DelayedStartCall, nullptr, nullptr);
    }
    // The filter is bypassed and kept, so enabling the behaviour again reuses it.
    // CleanupBeforeDestroy is what releases it.
    SetAudioFilterBypass(true);
}

void MonoBehaviour::Deactivate(int32_t operation)
{
    StopAllCoroutines();
    Super::Deactivate(operation);
}

void MonoBehaviour::WillDestroyGameObject()
{
    // Guards against re-entry: OnDisable or OnDestroy called below may itself ask for destruction,
    // and a second pass would run the same methods again.
    if (m_Destroying)
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
        return;
    }
    m_Destroying = true;
    ScriptingObject* instance = GetInstance();
    // A script that never had Awake gets no OnDestroy either.
    if (instance == nullptr || !m_AwakeCalled)
        return;
    // Scriptable objects are in no manager, so their OnDisable has to come from here. For
    // components RemoveFromManager makes that call.
    if (GetScriptType() == kScriptKindScriptableObject)
    {
        if (HasMethod(kSlotOnDisable))
        {
            CallMethod(m_Methods[kSlotOnDisable].method);
            if (!IsAlive(instance))
                return;
        }
        if (HasMethod(kSlotOnDisableInternal))
        {
            CallMethod(m_Methods[kSlotOnDisableInternal].method);
            if (!IsAlive(instance))
                return;
        }
    }
    if (HasMethod(kSlotOnDestroy))
        CallMethod(m_Methods[kSlotOnDestroy].method);
}

// Returns whether the object still exists as far as this call can tell: false once a script method
// has destroyed it, true when there was nothing to call. OnDestroy is not run on this path.
bool MonoBehaviour::WillUnloadScriptObject()
{
    ScriptingObject* instance = GetInstance();
    if (instance == nullptr || FindLoadedScript() == nullptr)
        return true;
    if (IsEnabledWithoutManagers())
    {
        if (HasMethod(kSlotOnDisable))
        {
            CallMethod(m_Methods[kSlotOnDisable].method);
            if (!IsAlive(instance))
                return false;
        }
        if (HasMethod(kSlotOnDisableInternal))
            CallMethod(m_Methods[kSlotOnDisableInternal].method);
    }
    return IsAlive(instance);
}

void MonoBehaviour::SmartReset()
{
    Super::SmartReset();
    // The script's own Reset is called only outside play, and after the base class has reset its
    // part.
    if (GetInstance() == nullptr || IsWorldPlaying())
        return;
    InvokeMethodByName("Reset");
}

const char* MonoBehaviour::GetName() const
{
    // A component goes by its game object's name; m_Name counts only for objects without one.
    // SetName makes the same choice, so the two stay in step.
    if (const GameObject* go = GetGameObjectPtr())
        return go->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* go = GetGameObjectPtr())
    {
        go->SetName(name);
        return;
    }
    m_Name = name != nullptr ? name : "";
}

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Transferred through a copy because SetScript compares the new ID with m_Script. Reading
    // straight into the member would make a changed script look unchanged, and the instance would
    // not be rebuilt.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    if constexpr (TransferFunction::kIsReading)
    {
        // A changed reference rebuilds the instance before the script's own
        // fields are read into it.
        SetScript(script.GetInstanceID(), nullptr, transfer.IsThreadedSerialization());
    }
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
    {
        // Remapping also visits references without changing them, and only a write-back can have
        // altered the ID.
        if (transfer.IsWriteBack())
            SetScript(script.GetInstanceID(), nullptr);
    }
    // Fetched after SetScript, which may have replaced both the instance and the cache. Without
    // them there are no script fields to transfer.
    ScriptingObject* instance = GetInstance();
    if (instance == nullptr || m_ScriptCache == nullptr)
        return;
    const ScriptFieldTransferSeams& fields = Seam<ScriptFieldTransferSeams>();
    // The script's own fields are handled by a hook for each transfer type. A hook that is not set
    // leaves them out, and so does a transfer type not named here.
    if constexpr (std::is_same_v<TransferFunction, BinaryWrite>)
    {
        if (fields.binaryWrite != nullptr)
            fields.binaryWrite(transfer, instance, *m_ScriptCache);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryRead>)
    {
        if (fields.binaryRead != nullptr)
            fields.binaryRead(transfer, instance, *m_ScriptCache);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryReadSwapped>)
    {
        if (fields.binaryReadSwapped != nullptr)
            fields.binaryReadSwapped(transfer, instance, *m_ScriptCache);
    }
    else if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        if (fields.versionedRead != nullptr)
            fields.versionedRead(transfer, instance, *m_ScriptCache);
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        if (fields.typeTreeGenerate != nullptr)
            fields.typeTreeGenerate(transfer, instance, *m_ScriptCache);
    }
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
    {
        if (fields.referenceRemap != nullptr)
            fields.referenceRemap(transfer, instance, *m_ScriptCache);
    }
}

ScriptingClass* MonoBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
}

int32_t MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptKind() : kScriptKindUnknown;
}

void MonoBehaviour::SetScript(InstanceID script, ScriptingObject* instance, bool loadingThread)
{
    // Setting the same script does not rebuild a working instance. It either retries a reference
    // that could not be resolved earlier or, failing that, warns if the class is missing.
    if (script == m_Script.GetInstanceID())
    {
        if (IsScriptUnresolved())
        {
            // Read before its script was in memory: resolved here when the
            // script can be reached, else when the behaviour is awakened.
            Object* resolved = InstanceIDToObjectOrLoadThreaded(script, loadingThread);
            MonoScript* scriptObject = dynamic_object_cast<MonoScript>(resolved);
            if (scriptObject != nullptr && scriptObject->GetClass() == nullptr)
                scriptObject->RebuildClass();
            // A script whose own data is still to be read has no class yet.
            if (scriptObject != nullptr && scriptObject->GetClass() != nullptr)
                SwitchScriptClass(nullptr, instance, scriptObject);
            return;
        }
        WarnIfScriptMissing();
        return;
    }
    // Stored even when the script cannot be found now, so that AwakeFromLoad can see the
    // unresolved reference and try again.
    m_Script.SetInstanceID(script);
    Object* resolved = script == kInstanceIDNone ? nullptr : InstanceIDToObjectOrLoadThreaded(script, loadingThread);
    MonoScript* scriptObject = dynamic_object_cast<MonoScript>(resolved);
    SwitchScriptClass(scriptObject != nullptr ? scriptObject->GetClass() : nullptr, instance, scriptObject);
}

void MonoBehaviour::CopyScriptFrom(const MonoBehaviour& source)
{
    // Never loads: cloning runs under the object mutex, and the source's
    // script is in memory whenever the source took its class from it.
    if (const MonoScript* script = source.FindLoadedScript())
        SetScript(script->GetInstanceID(), nullptr);
    else
        CreateInstanceForClass(source.GetClass(), nullptr);
}

void MonoBehaviour::WarnIfScriptMissing() const
{
    // Silent outside play, and silent as soon as a class is known.
    if (GetClass() != nullptr || !IsWorldPlaying())
        return;
    const GameObject* go = GetGameObjectPtr();
    const char* name = go != nullptr && go->GetName() != nullptr ? go->GetName() : "<null>";
    LogMessage(FormatString("The referenced script on this Behaviour (Game Object '%s') is missing!", name), 0, "",
               __LINE__, kLogScriptingWarning, GetInstanceID());
}

void MonoBehaviour::CreateInstanceForClass(ScriptingClass* klass, ScriptingObject* instance)
{
    if (klass == nullptr)
    {
        WarnIfScriptMissing();
        return;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A class that belongs to a known script goes through SetScript, so the reference is recorded
    // and serialised with the object. A class without one is used directly and m_Script stays as
    // it was.
    MonoScript* script = manager != nullptr ? manager->GetScripts().FindByClass(klass) : nullptr;
    if (script != nullptr)
    {
        if (IsValidScriptKind(script->GetScriptType()))
        {
            SetScript(script->GetInstanceID(), instance);
            return;
        }
        ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from "
                                 "ScriptableObject.",
                                 ScriptingClassGetName(klass)));
    }
    SwitchScriptClass(klass, instance, nullptr);
}

void MonoBehaviour::SwitchScriptClass(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script)
{
    // The old script is taken out of the managers while its method table is still valid, so it
    // gets its OnDisable. The state is asked again afterwards because script code, including the
    // new constructor, has run in between.
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildMonoInstance(klass, instance, script);
    if (wasAdded && IsAddedToManager())
        AddToManager();
}

void MonoBehaviour::ReleaseInstanceAndCache()
{
    // The wrapper is disconnected before the method table and the cache go, so GetInstance no
    // longer offers an object whose methods are being dropped.
    if (GetCachedScriptingObject() != nullptr)
        SetCachedScriptingObject(nullptr);
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
    {
        MonoScriptCache* cache = m_ScriptCache;
        m_ScriptCache = nullptr;
        cache->Release();
    }
}

// Replaces the instance and the cache. The script's class takes precedence over klass, so callers
// may pass null for klass when they have a script. True means an instance is connected, even if
// its constructor threw.
bool MonoBehaviour::RebuildMonoInstance(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script)
{
    ReleaseInstanceAndCache();
    // A script read in the same load as the behaviour is awakened (and its
    // class looked up) only after it: look the class up now.
    if (script != nullptr && script->GetClass() == nullptr)
        script->RebuildClass();
    m_ScriptCache = GetOrCreateScriptCache(script != nullptr ? script->GetClass() : klass, this);
    const int32_t kind = m_ScriptCache->GetScriptKind();
    // The cache is kept but m_Methods stays null, so the class can still be asked for while no
    // slot is ever called.
    if (!IsValidScriptKind(kind))
    {
        if (IsWorldPlaying())
            LogMessage(GetScriptKindMessage(kind, GetScriptFullClassName()), 0, "", __LINE__, kLogScriptingWarning,
                       GetInstanceID());
        return false;
    }
    m_Methods = m_ScriptCache->GetMethods();

    // An instance supplied by the caller is only connected; its constructor is not run here.
    if (instance != nullptr)
    {
        ConnectScriptingWrapper(instance, this);
        return true;
    }
    ScriptingObject* created = ScriptingObjectNew(m_ScriptCache->GetClass());
    if (created == nullptr)
    {
        if (IsWorldPlaying())
            LogMessage(FormatString("The script behaviour '%s' could not be instantiated!",
                                    GetScriptFullClassName().c_str()),
                       0, "", __LINE__, kLogScriptingWarning, GetInstanceID());
        return false;
    }
    // Connected before the constructor runs, so constructor code that uses the object already
    // reaches this behaviour.
    ConnectScriptingWrapper(created, this);
    ScriptingException* exception = nullptr;
    ScriptingObjectRunConstructorWithException(created, &exception);
    // An exception from the constructor is logged and the instance stays in use.
    if (exception != nullptr)
        LogScriptingException(exception, ScriptingObjectGetInstanceID(created), "");
    return true;
}

MonoScript* MonoBehaviour::FindLoadedScript() const
{
    const InstanceID script = m_Script.GetInstanceID();
    if (script == kInstanceIDNone)
        return nullptr;
    // The lookup searches live objects under the object mutex and does not load anything, so a
    // script that is not in memory gives null.
    ObjectMutexLock lock;
    return dynamic_object_cast<MonoScript>(FindLiveObject(script));
}

std::string MonoBehaviour::GetScriptClassName() const
{
    // The script asset's name is preferred; the class is the fallback for behaviours made without
    // a script, and an empty string means neither is known.
    if (const MonoScript* script = FindLoadedScript())
        return script->GetClassNameString();
    if (ScriptingClass* klass = GetClass())
        return ScriptingClassGetName(klass);
    return std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (const MonoScript* script = FindLoadedScript())
        return script->GetScriptFullClassName();
    ScriptingClass* klass = GetClass();
    if (klass == nullptr)
        return std::string();
    const std::string nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    // Namespace "Game" and class "Player" give "Game.Player"; without a namespace the result is
    // just "Player", with no leading dot.
    return nameSpace.empty() ? std::string(name) : nameSpace + "." + name;
}

void ResetAndAwakeCreatedObject(Object& object, bool awake)
{
    // Defaults are set first, then SmartReset, which may call the script's Reset, and awakening
    // comes last so that it sees the finished values. With awake false, the caller has to awaken
    // the object.
    object.Reset();
    object.SmartReset();
    if (awake)
        object.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
