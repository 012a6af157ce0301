#include "Runtime/Player/EngineInitialization.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GarbageCollector/BatchDelete.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Player/EngineSeams.h"
#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/MachTime.h"
#include "Runtime/Utilities/PlatformQueries.h"

const char* const kEngineVersionText = "5.3.2p4 (3df229d35023)";

namespace
{
bool s_EngineGraphicsInitialized = false;
bool s_ShaderLODSetOnce = false;

// Calls a service entry, or notes the step as skipped.
template<class Function, class... Args>
void CallOrNote(Function function, const char* step, Args... args)
{
    if (function != nullptr)
        function(args...);
    else
        NoteSkippedEngineStep(step);
}

void ClearIntermediateRenderersOnExitPlayMode()
{
    if (Seam<PlayerLoopServices>().clearIntermediateRenderers != nullptr)
        Seam<PlayerLoopServices>().clearIntermediateRenderers();
}

bool CarriesHideFlag4(const Object& object)
{
    return (object.GetHideFlags() & 4) != 0;
}

// Destroys under the game-object rules (a host or test may install its own).
void DestroyWithRules(Object* object)
{
    if (Seam<EngineServices>().destroyObjectWithChecks != nullptr)
        Seam<EngineServices>().destroyObjectWithChecks(object);
    else
        DestroyObjectWithChecks(object);
}

// Detach, destruct and free, sending nothing (the object mutex is held).
void DeleteObjectWithoutMessages(Object* object)
{
    Object::DetachBeforeDelete(object);
    Object::DeleteDetachedObject(object);
}

enum PassKind
{
    kDestroyGameObjects,
    kDeleteObjects,
};

// One pass: every live object's ID first (unsorted), then each looked up
// without loading, so objects an earlier step of the pass destroyed are
// skipped.
template<class Predicate>
void CleanupPass(PassKind kind, Predicate selects)
{
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(kClassObject, ids, false);
    for (InstanceID id : ids)
    {
        Object* object = FindLiveObject(id);
        if (object == nullptr || !selects(*object))
            continue;
        if (kind == kDestroyGameObjects)
            DestroyWithRules(object);
        else
            DeleteObjectWithoutMessages(object);
    }
}

bool IsGameObject(const Object& object)
{
    return IsDerivedFrom(object.GetClassID(), kClassGameObject);
}

bool IsGameManager(const Object& object)
{
    return IsDerivedFrom(object.GetClassID(), kClassGameManager);
}
}

int32_t GetRuntimePlatform()
{
    return kRuntimePlatform;
}

bool IsEngineGraphicsInitialized()
{
    return s_EngineGraphicsInitialized;
}

bool InitializeEngineNoGraphics()
{
    EngineServices& services = Seam<EngineServices>();
    SetCurrentThreadAsMain();
    CreateBatchDeleteObjectsThread();
    InstallEngineSeams();

    // Class registration, with the serialization tables the transfers use.
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();

    CreateAsyncReadManager();
    CreateMessageHandler();
    ManagerContext::Initialize();
    CallOrNote(services.createTempRenderTexturePool, "temporary render-texture pool");
    InitializeModules(GetModuleCallbackBlock());
    CallOrNote(services.createScreenManager, "screen manager");
    if (!PlatformInitHook())
        return false;
    InitializeAllClasses();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return true;
    EngineServices& services = Seam<EngineServices>();

    PrintConsoleMessage("Initialize engine version: %s\n", kEngineVersionText);
    if (!GlobalJobQueueExists())
        StartGlobalJobQueue("Tavix Job System", "Worker Thread");
    if (!s_ShaderLODSetOnce)
    {
        s_ShaderLODSetOnce = true;
        CallOrNote(services.setGlobalMaximumShaderLOD, "shader level of detail", int32_t(2147483647));
    }
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    // The built-in resources reserve their instance IDs through the
    // persistent manager; without one every request would fail.
    if (GetPersistentObjectLoader() != nullptr)
        GetBuiltinResourceManager().InitializeResources();
    else
        NoteSkippedEngineStep("built-in resources (no persistent manager)");
    CallOrNote(services.loadDefaultErrorShader, "default error shader");
    // A player whose built-in shaders are missing says so at start-up, not
    // with a frame that silently never arrives.
    if (GetBuiltinResourceManager().IsInitialized())
        ReportMissingPlayerShaders();
    if (HasManagerInContext(ManagerContext::kGraphicsSettings))
        CallOrNote(services.warmUpShaderVariantCollections, "shader variant warm-up");

    GlobalCallbacks::Get().exitPlayMode.Unregister(&ClearIntermediateRenderersOnExitPlayMode);
    GlobalCallbacks::Get().exitPlayMode.Register(&ClearIntermediateRenderersOnExitPlayMode);
    s_EngineGraphicsInitialized = true;
    GlobalCallbacks::Get().initializedEngine.Invoke();
    return true;
}

bool CleanupEngineGraphics()
{
    if (!s_EngineGraphicsInitialized)
        return true;
    EngineServices& services = Seam<EngineServices>();
    if (services.releaseDefaultErrorShader != nullptr)
        services.releaseDefaultErrorShader();
    s_ShaderLODSetOnce = false;
    GetBuiltinResourceManager().DestroyResources();
    s_EngineGraphicsInitialized = false;
    return true;
}

void CleanupAllObjects()
{
    EngineServices& services = Seam<EngineServices>();
    GlobalCallbacks::Get().beforeObjectCleanup.Invoke();

    // Game objects first, with their messages: those not marked to survive,
    // then every one not loaded from a file.
    CleanupPass(kDestroyGameObjects, [](const Object& object) {
        return IsGameObject(object) && !object.IsPersistent() && !CarriesHideFlag4(object);
    });
    CleanupPass(kDestroyGameObjects, [](const Object& object) {
        return IsGameObject(object) && !object.IsPersistent();
    });
    // The scene's hierarchies went to the batch-deletion thread. Their
    // destructors may still reach the assets, managers and class data the
    // rest of the clean-up deletes on this thread: the thread finishes them
    // first, and every later deletion runs here.
    ShutdownBatchDeleteObjectsThread();

    // Held to the end, in the engine's lock order: the persistent manager's
    // main mutex (detaching the managers from their files takes it) before
    // the object mutex.
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager != nullptr)
        persistentManager->Lock();
    GetObjectMutexLocked();
    if (services.cleanupFontFaces != nullptr)
        services.cleanupFontFaces();
    if (services.destroyAllTempRenderTextures != nullptr)
        services.destroyAllTempRenderTextures();
    if (services.clearPendingTextureLists != nullptr)
        services.clearPendingTextureLists();

    CleanupPass(kDeleteObjects, [](const Object& object) {
        return !IsGameManager(object) && !CarriesHideFlag4(object);
    });
    CleanupPass(kDeleteObjects, [](const Object& object) { return !IsGameManager(object); });

    // The managers, last slot first, detached from their files.
    for (int32_t slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerContext().m_Managers[slot];
        if (manager == nullptr)
            continue;
        if (PersistentObjectLoader* loader = GetPersistentObjectLoader())
            loader->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
        manager->SetIsPersistent(false);
        // Detaching empties every slot that holds it (GameManager's clean-up).
        DeleteObjectWithoutMessages(manager);
        SetManagerPtrInContext(slot, nullptr);
    }

    CleanupPass(kDeleteObjects, [](const Object&) { return true; });

    WaitForScreenshotThread();
    ReleaseObjectMutex();
    if (persistentManager != nullptr)
        persistentManager->Unlock();
}

void CleanupEngine()
{
    EngineServices& services = Seam<EngineServices>();
    if (Seam<PlayerGfxDeviceHooks>().orientationChanged != nullptr)
        Seam<PlayerGfxDeviceHooks>().orientationChanged();

    CleanupAllObjects();
    CleanupAllClasses();
    CleanupModules(GetModuleCallbackBlock());
    if (services.releaseLightingDeviceResources != nullptr)
        services.releaseLightingDeviceResources();
    if (services.destroyTempRenderTexturePool != nullptr)
        services.destroyTempRenderTexturePool();
    CleanupEngineGraphics();
    ShutdownBatchDeleteObjectsThread();

    if (BackgroundJobQueue* background = GetBackgroundJobQueuePtr())
        background->Shutdown();
    if (GlobalJobQueueExists())
        StopGlobalJobQueue();
    DestroyMessageHandler();
    if (services.releaseScreenManager != nullptr)
        services.releaseScreenManager();
    GlobalCallbacks::Get().log.Clear();
    UninstallEngineSeams();
}

void CollectSceneGameObjectIDs(std::vector<InstanceID>& result)
{
    result.clear();
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(kClassGameObject, ids, false);
    for (InstanceID id : ids)
    {
        Object* object = FindLiveObject(id);
        if (object != nullptr && !object->IsPersistent() && !CarriesHideFlag4(*object))
            result.push_back(id);
    }
}

void DestroyWorld()
{
    const uint64_t start = GetMonotonicNanoseconds();

    std::vector<InstanceID> ids;
    CollectSceneGameObjectIDs(ids);
    // Roots first: each takes its whole hierarchy with it.
    for (InstanceID id : ids)
    {
        GameObject* gameObject = dynamic_object_cast<GameObject>(FindLiveObject(id));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->GetTransformPtr();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyWithRules(gameObject);
    }
    for (InstanceID id : ids)
    {
        if (Object* object = FindLiveObject(id))
            DestroyWithRules(object);
    }

    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->UnloadAllScenes();
    GlobalCallbacks::Get().worldDestroyed.Invoke();

    const uint64_t nanoseconds = GetMonotonicNanoseconds() - start;
    const float milliseconds = float(double(nanoseconds) * 1e-9 * 1000.0);
    PrintConsoleMessage("UnloadTime: %f ms\n", double(milliseconds));
}

void CleanupAfterLevelLoad()
{
    EngineServices& services = Seam<EngineServices>();
    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    GlobalCallbacks::Get().afterLevelLoad.Invoke();
    if (loop.collectTempRenderTextures != nullptr)
        loop.collectTempRenderTextures(0);
    if (Seam<PlayerGfxDeviceHooks>().resetCachedState != nullptr)
        Seam<PlayerGfxDeviceHooks>().resetCachedState();
    ClearLogMessagesOnce();
    if (services.scriptGarbageCollect != nullptr)
        services.scriptGarbageCollect();
    if (loop.flushPendingRendererUpdates != nullptr)
        loop.flushPendingRendererUpdates();
    if (Object* physics = GetManagerIfExists(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (loop.delayedCallUpdate != nullptr)
        loop.delayedCallUpdate(kDelayedCallAfterLoadingCompleted);
    // The current level again (the level stays as chosen).
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings();
}
