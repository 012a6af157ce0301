#pragma once
// MonoBehaviour (class 114, base Behaviour): the engine object that carries
// one managed script instance, either as a component of a game object or,
// without one, as the native side of a script object (a class deriving
// from ScriptableObject).
//
// The managed instance is the object's cached scripting object: the script
// instance and the managed wrapper of the engine object are one object.
// The script class comes from the MonoScript that "m_Script" names, or
// directly from a managed class when there is no script asset. Calls into
// the script read the method table of the class's shared MonoScriptCache.
//
// Lifecycle: load or creation gives Awake (when the game object is active),
// then joining the managers gives OnEnable and queues the delayed Start;
// Main then Start run once, at the first Update, LateUpdate or FixedUpdate
// call or at the next frame-start, fixed-step or after-Update pass of the
// delayed calls, whichever comes first; Update, FixedUpdate and LateUpdate
// run through the behaviour managers, which hold only behaviours whose
// class has the method. Disabling or deactivating gives OnDisable; destroying
// gives OnDestroy. Awake and Start are attempted once for the object's life.
// A call sequence stops as soon as the script has destroyed its own object.
//
// A behaviour of a StateMachineBehaviour class that is not shared between
// animators and was loaded from a file is dormant: it gets no call at all.
//
// Threads: main thread, except that a loading thread (attached to the
// runtime) sets up and reads behaviours it produces.

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/Mono/ObjectGUIState.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/BaseClasses/TransferKinds.h"
#include "Runtime/Utilities/Seam.h"

class Coroutine;
class MonoScript;
struct MessageData;
class MonoScriptCache;
struct ScriptingMethodEntry;

class MonoBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour, kClassMonoBehaviour)
public:
    MonoBehaviour(int32_t memoryLabel, int32_t creationMode);
    ~MonoBehaviour() override;

    // ---- Lifecycle ----
    void AwakeFromLoad(int32_t awakeMode) override;
    // Leaves every list, releases the script cache.
    void CleanupBeforeDestroy() override;
    // Calls "Reset" of the script while the world is not playing.
    void SmartReset() override;
    // Joins the lists of the methods the class has, then Awake (once),
    // OnEnable; queues the delayed Start.
    void AddToManager() override;
    // Leaves the lists; OnDisable; cancels a pending delayed Start.
    void RemoveFromManager() override;
    void Deactivate(int32_t operation) override;
    // OnDestroy (OnDisable before it for a script object without game
    // object); refused with an error when already started.
    void WillDestroyGameObject() override;
    // Before the unloading of unused assets deletes an unreferenced script
    // object: OnDisable for the kinds that were enabled without managers.
    // True when the behaviour is still alive afterwards.
    bool WillUnloadScriptObject();
    // The per-frame entries of the three managers.
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    // The render manager's, camera's and GUI module's entries.
    void CallOnRenderObject();
    // The behaviour's place in the render manager's OnRenderObject list.
    BehaviourListNode& GetOnRenderObjectNode() { return m_OnRenderObjectNode; }
    // The camera image-filter callback (source and destination are render
    // textures).
    static void RenderImageFilter(MonoBehaviour* behaviour, Object* source, Object* destination);
    bool DoGUI(int32_t layout, int32_t skinMode, int32_t target);
    // Bits of the engine messages the script handles (collisions, rendering,
    // animator) for the game object's mask.
    uint32_t GetSupportedMessages() override;

    // The game object's name, else the behaviour's own.
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsScriptObjectQuery() const override { return true; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Script identity and instance ----
    // The same reference again changes nothing; another one is stored and
    // resolved (on a loading thread through the persistent manager's
    // threaded load), and its script's class (null when the reference is
    // empty, does not resolve, names no script or the script has no class)
    // becomes the behaviour's class, with the given instance or a new one.
    void SetScript(InstanceID script, ScriptingObject* instance, bool loadingThread = false);
    // For a class without a script reference: the script asset of the class
    // when the script manager's set holds one of kind 0 or 1 (SetScript),
    // else the class itself, m_Script unchanged.
    void CreateInstanceForClass(ScriptingClass* klass, ScriptingObject* instance);
    // Drops the current instance and cache, takes the cache of the class
    // (the script's class when a script is given), and, for a class that
    // can have instances, connects the given instance or creates one and runs
    // its parameterless constructor. True when an instance now exists.
    bool RebuildMonoInstance(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script);

    // A copy made by cloning takes the source's script (its instance is
    // built at once; the copied data then finds the reference unchanged):
    // through the source's script asset when it is in memory, else through
    // its class.
    void CopyScriptFrom(const MonoBehaviour& source);

    ScriptingObject* GetInstance() const { return static_cast<ScriptingObject*>(GetCachedScriptingObject()); }
    InstanceID GetScriptReference() const { return m_Script.GetInstanceID(); }
    // Stored without resolving or rebuilding (the loader's wiring).
    void SetScriptReferenceInternal(InstanceID script) { m_Script.SetInstanceID(script); }
    // The cache's class (null without one) and kind (-1 without one).
    ScriptingClass* GetClass() const;
    int32_t GetScriptType() const;
    // The in-memory script's class name, else the cached class's, else "".
    std::string GetScriptClassName() const;
    // The same with its namespace ("Namespace.Class", or "Class").
    std::string GetScriptFullClassName() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // m_Script names a script whose class the behaviour has not taken yet
    // (the loader wires a behaviour to its script only when the script is in
    // memory already).
    bool IsScriptUnresolved() const;
    // While the world plays, a behaviour without a script class warns that
    // its script is missing.
    void WarnIfScriptMissing() const;

    // The method of a slot (MonoScriptCache.h); null without an instance.
    ScriptingMethod* GetMethod(int32_t slot) const;
    // The class's first instance method of that name (any parameters,
    // bases searched); null without an instance.
    ScriptingMethod* FindMethod(const char* name) const;
    // ---- Calls into the script ----
    // A method without arguments, only when it declares none; false when it
    // threw (logged against this behaviour).
    bool CallMethod(ScriptingMethod* method);
    // The parameterless method of that name (bases searched), called; false
    // when the class has none.
    bool InvokeMethodByName(const char* name);
    // Calls the method with the value converted to its parameter (a value
    // that does not fit goes through the managed SetupCoroutine.InvokeMember);
    // the exception is returned, not logged.
    ScriptingObject* InvokeMethodWithValue(ScriptingMethod* method, ScriptingObject* value,
                                           ScriptingException** exception);
    // InvokeMethodWithValue; an exception is logged; a returned enumerator
    // starts as a coroutine, whose record is returned.
    Coroutine* InvokeMethodOrCoroutine(ScriptingMethod* method, ScriptingObject* value);
    // The general engine-message handler of the class and its test.
    static void HandleMessage(void* receiver, int32_t messageID, MessageData& data);
    static bool CanHandleMessage(void* receiver, int32_t messageID, MessageData& data);
    static void InitializeClass();
    static void CleanupClass();

    // ---- Coroutines (Coroutine.h) ----
    // Creates and runs the first step; the record while it still runs, else null.
    Coroutine* StartCoroutineManaged(ScriptingObject* enumerator, ScriptingMethod* startingMethod);
    // StartCoroutine with an enumerator or a method name: the managed handle or null.
    ScriptingObject* StartCoroutineFromScript(ScriptingObject* enumerator);
    ScriptingObject* StartCoroutineByName(const char* name, ScriptingObject* value);
    // Starts the result when the method is declared as returning IEnumerator.
    Coroutine* StartCoroutineIfEnumerator(ScriptingMethod* method, ScriptingObject* result);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObject* enumerator);
    void StopCoroutine(Coroutine* coroutine);
    void StopAllCoroutines();
    // The running coroutines in start order (list links of Coroutine).
    Coroutine* GetFirstCoroutine() const { return m_FirstCoroutine; }
    void AppendCoroutine(Coroutine* coroutine);
    void RemoveCoroutine(Coroutine* coroutine);

    // Main then Start, once.
    void CallStartIfNeeded();
    // The delayed-call callback queued when joining the managers.
    static void DelayedStartCall(Object* object, void* userData);

    // Stale-instance test after a call into the script: the script may have
    // destroyed this behaviour, which clears the wrapper's native pointer.
    static bool IsAlive(ScriptingObject* instance);
    // No call of any kind (see the header comment).
    bool IsDormant() const;
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    // The behaviour's immediate-mode GUI state, made on first request.
    ObjectGUIState& GetObjectGUIState();
    int32_t GetOnGUIDisplayMask() const { return m_OnGUIDisplayMask; }
    // The behaviour's place in the GUI module's list of GUI behaviours.
    BehaviourListNode& GetGUINode() { return m_GUINode; }
    bool IsAwakeCalled() const { return m_AwakeCalled; }
    bool IsStartCalled() const { return m_StartCalled; }
    bool IsDestroying() const { return m_Destroying; }

    // The audio filter's DSP (OnAudioFilterRead): made through the audio
    // module on first need when the class reads audio and the game object is
    // active; null without the module. SetAudioFilterBypass hands the flag
    // to the module (un-bypassing makes the filter when needed).
    void* GetOrCreateAudioFilterDSP();
    void SetAudioFilterBypass(bool bypass);
    // The DSP only when a filter exists already.
    void* GetAudioFilterDSP() const;
    // The audio module's filter object (null: none made).
    void* GetAudioFilter() const { return m_AudioFilter; }

private:
    void SwitchScriptClass(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script);
    void ReleaseInstanceAndCache();
    // The script of m_Script when it is in memory (never loads).
    MonoScript* FindLoadedScript() const;
    bool HasMethod(int32_t slot) const;
    bool IsGameObjectActive() const;
    // Whether the cache says the class is enabled without managers: a
    // script object (kind 1), a shared state machine behaviour, or an
    // unshared one made at run time.
    bool IsEnabledWithoutManagers() const;
    void CallAwake();
    void CallUpdateMethod(int32_t slot);
    void AddToManagerLists();
    void RemoveFromManagerLists();
    void EnableImageEffectAndAudioFilter();

    PPtr<MonoScript> m_Script;
    Coroutine* m_FirstCoroutine = nullptr;
    Coroutine* m_LastCoroutine = nullptr;
    std::string m_Name;
    MonoScriptCache* m_ScriptCache;
    // The cache's method table while an instance exists.
    const ScriptingMethodEntry* m_Methods;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_OnRenderObjectNode;
    BehaviourListNode m_GUINode;
    ObjectGUIState* m_GUIState;
    int32_t m_OnGUIDisplayMask;
    bool m_AwakeCalled;
    bool m_StartCalled;
    bool m_UseGUILayout;
    bool m_Destroying;
    // The audio module's filter, made on first need.
    void* m_AudioFilter;
};

// The render manager's list of behaviours called after a camera rendered:
// a behaviour whose class has "OnRenderObject" links its node in when it
// joins its managers (the node unlinks itself when it leaves). Null: no
// render manager, the behaviour is in no list.
TAVIX_SEAMS(RenderObjectSeams,
    void (*addOnRenderObject)(BehaviourListNode& node);
)

// A camera's image filters: a behaviour whose class has "OnRenderImage"
// filters the image of the Camera on its game object while it is enabled.
// Filled by the camera area; empty, no camera takes filters.
TAVIX_SEAMS(ImageFilterSeams,
    // Joins the Camera of the behaviour's game object (nothing without one):
    // after opaque geometry or after everything, low range out or not.
    void (*addImageFilter)(MonoBehaviour& behaviour, bool transformsToLDR, bool afterOpaque);
    // Leaves it again.
    void (*removeImageFilter)(MonoBehaviour& behaviour);
)

// The script's own fields in each transfer kind, run after "m_Script" and
// "m_Name" while the behaviour has an instance. Filled by the script-field
// serialization; while an entry is empty that kind moves the two fields only.
TAVIX_SEAMS(ScriptFieldTransferSeams,
    void (*binaryWrite)(BinaryWrite& transfer, ScriptingObject* instance, MonoScriptCache& cache);
    void (*binaryRead)(BinaryRead& transfer, ScriptingObject* instance, MonoScriptCache& cache);
    void (*binaryReadSwapped)(BinaryReadSwapped& transfer, ScriptingObject* instance, MonoScriptCache& cache);
    void (*versionedRead)(VersionedRead& transfer, ScriptingObject* instance, MonoScriptCache& cache);
    void (*typeTreeGenerate)(TypeTreeGenerate& transfer, ScriptingObject* instance, MonoScriptCache& cache);
    void (*referenceRemap)(ReferenceRemap& transfer, ScriptingObject* instance, MonoScriptCache& cache);
)

// A script object made from code: Reset, SmartReset and, when asked,
// AwakeFromLoad with the created-from-code mode.
void ResetAndAwakeCreatedObject(Object& object, bool awake);
