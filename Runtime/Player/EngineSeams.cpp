/*
 * Connects subsystems by filling the function-pointer entries of their seams with functions of the
 * linked owners, and empties those entries again at shutdown. InstallEngineSeams and
 * UninstallEngineSeams walk the same list in ForEachEntry, the first with Fill, the second with
 * Empty. Where an owner's function does not fit an entry's signature, or needs a manager that may
 * not exist yet, a small adapter above the list converts the arguments and looks the manager up at
 * call time. Entries can therefore be installed before those managers exist: until then such an
 * adapter skips the manager's work or returns a fallback value. The per-frame release of records
 * finalized by scripts also lives here, because the delayed-call adapter runs it.
 */
#include "Runtime/Player/EngineSeams.h"

#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Materials/ProceduralMaterial.h"
#include "Runtime/Materials/SubstanceSystem.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Effects/FlareLayer.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GarbageCollector/BatchDelete.h"
#include "Runtime/GameCenter/GameCenter.h"
#include "Runtime/GameCenter/GameCenterSeams.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GraphicsSettings/GraphicsSettings.h"
#include "Runtime/GarbageCollector/UnloadUnusedAssetsOperation.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Loading/LoadingHooks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Animation/AnimatorSeams.h"
#include "Runtime/Director/Animator/AnimatorSkinningJob.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/ApplicationBindings.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/SceneBindings.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Preload/PreloadManagerHooks.h"
#include "Runtime/Player/SendMessageQueue.h"
#include "Runtime/Player/ShellEvents.h"
#include "Runtime/SceneManager/SceneManagerSeams.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/TextRendering/TextBindings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderFrameParameters.h"
#include "Runtime/Shaders/ShaderStartup.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/WebRequest/CachedDownload.h"

namespace
{
// Fills the entry unless a host or test filled it already.
template<class Entry>
void Fill(Entry& entry, Entry function)
{
    // Entry is deduced from both arguments, so a function whose signature differs from the entry's
    // does not compile. Filling twice changes nothing, since the second pass finds the entry
    // taken.
    if (entry == nullptr)
        entry = function;
}

// Empties the entry when it still holds the function start-up put there.
template<class Entry>
void Empty(Entry& entry, Entry function)
{
    // The address alone tells who filled the entry, so no record of the installation is needed. A
    // test's own recorder in destroyObjectWithChecks, for example, differs from DestroyWithChecks:
    // Fill leaves it in place, and so does this.
    if (entry == function)
        entry = nullptr;
}

// Serves two entries, one in EngineServices and one in DelayedDestroySeams.
void DestroyWithChecks(Object* object)
{
    DestroyObjectWithChecks(object);
}

// The scene manager's entry passes a reference, so it needs its own adapter; the destruction is
// the same as in DestroyWithChecks.
void DestroyObjectInScene(Object& object)
{
    DestroyObjectWithChecks(&object);
}

// The application messages the player sends to every active game object.
void SendApplicationMessage(const char* message, bool hasArgument, bool argument)
{
    // Stays null when the name is none of the three below, which is how an unknown message is
    // recognised.
    MessageIdentifier* identifier = nullptr;
    // Compares the text and not the address, so any copy of the name matches. The message must not
    // be null, because a std::string cannot be built from a null pointer.
    if (std::string(message) == kApplicationQuit.messageName)
        identifier = &kApplicationQuit;
    else if (std::string(message) == kApplicationFocus.messageName)
        identifier = &kApplicationFocus;
    else if (std::string(message) == kApplicationPause.messageName)
        identifier = &kApplicationPause;
    if (identifier == nullptr)
    {
        // The send below dereferences the identifier, so an unknown name has to end here: it is
        // logged and no object receives anything.
        ErrorString(std::string("No application message is named ") + message + ".");
        return;
    }
    MessageData data;
    // The argument counts only together with hasArgument; otherwise its value is ignored and the
    // data goes out as constructed.
    if (hasArgument)
        data.SetBool(argument);
    SendMessageToAllActiveGameObjects(*identifier, data);
}

// This and the next three adapters have no null test, because their getters yield an object and
// not a pointer.
void FixedBehaviourUpdate()
{
    GetFixedBehaviourManager().Update();
}
void BehaviourUpdate()
{
    GetBehaviourManager().Update();
}
void LateBehaviourUpdate()
{
    GetLateBehaviourManager().Update();
}
void UpdateManagerUpdate()
{
    GetUpdateManager().Update();
}
void DelayedCallUpdate(int32_t modeMask)
{
    // Runs before the delayed calls and outside the null test, so finalized records are freed even
    // while no delayed-call manager exists.
    ReleaseObjectsFinalizedByScripts();
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(modeMask);
}

// Created, not queued: the scene manager queues it behind the scene load.
AsyncOperation* CreateUnloadUnusedAssetsOperation(int32_t includeScriptHeap)
{
    // The entry carries the flag as an integer: 0 leaves the script heap out, and any other value,
    // 1 or 2 alike, includes it.
    return new UnloadUnusedAssetsOperation(includeScriptHeap != 0);
}

bool IsStreamLoaded(const std::string& path)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    // Before the persistent manager exists, every path counts as not loaded.
    return manager != nullptr && manager->IsStreamLoaded(path);
}

// Loads from bundles by a script's type: the script layer's type test.
bool ObjectFitsScriptingClass(Object& object, void* scriptingClass)
{
    // The entry hands the class over as an untyped pointer and the cast cannot check it, so
    // callers must pass a ScriptingClass.
    return ScriptingObjectFitsClass(&object, static_cast<ScriptingClass*>(scriptingClass));
}

// An empty result also covers the case that there is no bundle manager.
std::string AssetBundleScenePath(const std::string& sceneName)
{
    AssetBundleManager* bundles = GetAssetBundleManager();
    return bundles != nullptr ? bundles->GetStreamedScenePath(sceneName) : std::string();
}

// The destroy batch goes to the batch-deletion thread (every object of the
// batch is alive when it is handed over).
void BatchDeleteDestroyed(Object* const* objects, int32_t count)
{
    // Batch deletion takes instance IDs and not pointers, so the IDs are read here, while the
    // objects can still be dereferenced.
    std::vector<InstanceID> instanceIDs;
    // The count must not be negative: converted to size_t, -1 would become the largest possible
    // size and the reservation would fail.
    instanceIDs.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        instanceIDs.push_back(objects[i]->GetInstanceID());
    BatchDeleteObjects(instanceIDs.data(), count);
}

void RestartFrameTiming()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->RequestFirstStepAfterReset();
}

// The shell took the player away: no cursor stays locked, and none locks
// until that is allowed again.
void ReleaseScreenCursorLock()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetAllowCursorLock(false);
        screen->SetLockCursor(false);
    }
}

int32_t DesiredColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // The -1 means that no player settings exist yet; callers have to keep it apart from a real
    // colour space.
    return settings != nullptr ? settings->GetDesiredColorSpace() : -1;
}

// The render side's steps of the player loop; nothing while the render
// manager does not exist (before the camera class started, after clean-up).
void NotifyInvisibleRenderers()
{
    // Looked up on each call and not kept, so the installed entry never holds a pointer to a scene
    // that has since been destroyed. The other render steps below do the same.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->NotifyBecameInvisible();
}
void RenderOffscreenCameras()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderOffscreenCameras();
}
void RenderCamerasForDisplay(int32_t displayIndex)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderCameras(displayIndex);
}
void ClearSceneIntermediateRenderers()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->GetIntermediateRenderers().Clear(0);
}

// The temporary render-texture pool's engine steps; nothing without a pool.
void ReleaseAllTempRenderTextures()
{
    if (TempBufferPool* pool = GetTempBufferPool())
        pool->ReleaseAll();
}
void CollectTempRenderTextures(int32_t unusedFrames)
{
    if (TempBufferPool* pool = GetTempBufferPool())
        pool->GarbageCollect(unusedFrames);
}

Mesh* FindMeshByID(int32_t instanceID) { return dynamic_object_cast<Mesh>(InstanceIDToObject(instanceID)); }

BaseRenderer* FindRendererByID(int32_t instanceID)
{
    // The cast is to Renderer, which is narrower than the returned BaseRenderer: a base renderer
    // of another kind cannot be found by ID here.
    return dynamic_object_cast<Renderer>(InstanceIDToObject(instanceID));
}

// The shell's display count, which the player loop's services carry.
int32_t DisplayCount()
{
    // Read when asked and not at installation, so a display count function filled in later still
    // takes effect. Without one the answer is a single display.
    const PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    return loop.getDisplayCount != nullptr ? loop.getDisplayCount() : 1;
}

// The pointer's messages to the objects under it: the managed
// SendMouseEvents, once the script manager has loaded the engine assembly,
// called every frame through the runtime's unmanaged thunk.
void SendScriptMouseEvents(int32_t skipRenderTextureCameras)
{
    // The loop can call this entry before scripts are up, so both conditions are tested before the
    // core classes are asked for.
    if (!IsScriptRuntimeRunning() || GetMonoManagerPtr() == nullptr)
        return;
    ScriptingMethod* method = GetCoreScriptingClasses().doSendMouseEvents;
    if (method == nullptr)
        return;
    // Must match the managed method's parameter list, followed by the exception pointer that the
    // runtime adds to every unmanaged thunk. The reinterpret_cast below hides any mismatch from
    // the compiler.
    typedef void (*SendMouseEventsThunk)(int32_t skipRenderTextureCameras, ScriptingException** exception);
    static ScriptingMethod* s_Method = nullptr;
    static SendMouseEventsThunk s_Thunk = nullptr;
    // The thunk is fetched once per method and reused in later frames. A different method pointer,
    // as after the classes are loaded anew, makes the cached thunk stale and fetches another.
    if (method != s_Method)
    {
        s_Method = method;
        s_Thunk = reinterpret_cast<SendMouseEventsThunk>(ScriptingMethodGetUnmanagedThunk(method));
    }
    // A missing thunk is remembered as well: it is not requested again until the method changes.
    if (s_Thunk == nullptr)
        return;
    // A managed exception comes back through this pointer instead of unwinding native code. It
    // starts as null so that an untouched value means success; an exception is logged and the
    // frame goes on.
    ScriptingException* exception = nullptr;
    s_Thunk(skipRenderTextureCameras, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

// The frame's skinned meshes, before rendering.
void SkinMeshRenderersForFrame()
{
    // Supplies the update kind, for which the loop's parameterless entry has no room.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(kSkinUpdateRender);
}

bool UseScreenSpaceShadows()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // Without graphics settings the answer is false, so screen-space shadows stay off.
    return settings != nullptr && settings->GetUseScreenSpaceShadows();
}

// Every entry start-up fills, with its owner's function: one list for
// installing and emptying.
template<class Visit>
void ForEachEntry(Visit visit)
{
    // The visitor gets the entry by reference, so it can write it, and the function by address. A
    // line added here is both installed and emptied. The function must not be overloaded, because
    // the visitor's deduced parameter could not choose between versions.
    EngineServices& engine = Seam<EngineServices>();
    visit(engine.destroyObjectWithChecks, &DestroyWithChecks);
    visit(engine.sendMessageToAllActiveGameObjects, &SendApplicationMessage);
    visit(engine.setGlobalMaximumShaderLOD, &SetGlobalMaximumShaderLOD);
    visit(engine.setFrameShaderParameters, &SetFrameShaderParameters);
    visit(engine.gpuUnsupportedReason, &GetGpuUnsupportedReason);
    visit(engine.loadDefaultErrorShader, &LoadDefaultErrorShader);
    visit(engine.releaseDefaultErrorShader, &ReleaseDefaultErrorShader);
    visit(engine.warmUpShaderVariantCollections, &WarmUpPreloadedShaderVariantCollections);
    visit(engine.createTempRenderTexturePool, &CreateTempBufferPool);
    visit(engine.destroyTempRenderTexturePool, &DestroyTempBufferPool);
    visit(engine.destroyAllTempRenderTextures, &ReleaseAllTempRenderTextures);
    visit(engine.cleanupFontFaces, &CleanupFontFaces);
    visit(engine.releaseLightingDeviceResources, &ReleaseLightingDeviceResources);

    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    visit(loop.fixedBehaviourUpdate, &FixedBehaviourUpdate);
    visit(loop.behaviourUpdate, &BehaviourUpdate);
    visit(loop.lateBehaviourUpdate, &LateBehaviourUpdate);
    visit(loop.updateManagerUpdate, &UpdateManagerUpdate);
    visit(loop.delayedCallUpdate, &DelayedCallUpdate);
    visit(loop.sendMouseEvents, &SendScriptMouseEvents);
    // Works only because the member is static: the address of a non-static one would be a pointer
    // to member, which no entry here can hold.
    visit(loop.processDirtyShaders, &Shader::ProcessDirtyShaders);
    visit(loop.updateCachedDownloads, &UpdateCachedDownloads);
    visit(loop.advanceDynamicGeometryFrame, &DynamicVBO::AdvanceFrame);
    visit(loop.notifyInvisibleRenderers, &NotifyInvisibleRenderers);
    visit(loop.flushPendingRendererUpdates, &FlushPendingRendererUpdates);
    visit(loop.skinMeshRenderers, &SkinMeshRenderersForFrame);
    visit(loop.renderOffscreenCameras, &RenderOffscreenCameras);
    visit(loop.renderCamerasForDisplay, &RenderCamerasForDisplay);
    visit(loop.clearIntermediateRenderers, &ClearSceneIntermediateRenderers);
    visit(loop.collectTempRenderTextures, &CollectTempRenderTextures);
    visit(loop.deliverApplicationEvents, &TavixDispatchShellEvents);
    visit(loop.deliverSendMessageQueue, &DeliverSendMessageQueue);
    visit(loop.gameCenterInvokeQueuedCallback, &DeliverGameCenterCallback);
    visit(loop.updateProceduralMaterials, &UpdateSubstanceSystemForFrame);
    visit(Seam<GameCenterSeams>().sendApplicationFocus, &SendOnApplicationFocus);

    SceneManagerSeams& scenes = Seam<SceneManagerSeams>();
    visit(scenes.destroyObjectWithChecks, &DestroyObjectInScene);
    visit(scenes.createUnloadUnusedAssetsOperation, &CreateUnloadUnusedAssetsOperation);
    visit(scenes.isStreamLoaded, &IsStreamLoaded);
    visit(scenes.getAssetBundleScenePath, &AssetBundleScenePath);
    visit(Seam<LoadingHooks>().expandPreloadList, &ExpandScenePreloadListFromBundles);

    visit(Seam<GameObjectDestroySeams>().destroyObjectBatch, &BatchDeleteDestroyed);
    // Independent of the EngineServices entry with the same function, so a test can replace one
    // and keep the other.
    visit(Seam<DelayedDestroySeams>().destroyObject, &DestroyWithChecks);
    visit(Seam<AssetBundleScriptingSeams>().objectFitsScriptingClass, &ObjectFitsScriptingClass);
    visit(Seam<PlayerPauseServices>().restartFrameTiming, &RestartFrameTiming);
    visit(Seam<PlayerPauseServices>().releaseCursorLock, &ReleaseScreenCursorLock);
    visit(Seam<ModuleInterfaceSeams>().desiredColorSpace, &DesiredColorSpace);
    visit(Seam<ApplicationSeams>().setTargetFrameRate, &SetTargetFrameRate);
    // Forwards to the loop's getDisplayCount, an entry this list does not fill.
    visit(Seam<CameraSeams>().getDisplayCount, &DisplayCount);
    visit(Seam<CameraSeams>().findMesh, &FindMeshByID);
    visit(Seam<CameraSeams>().findRenderer, &FindRendererByID);
    visit(Seam<CameraSeams>().getUseScreenSpaceShadows, &UseScreenSpaceShadows);
    visit(Seam<CameraSeams>().createShadowCache, &CreateCameraShadowCache);
    visit(Seam<CameraSeams>().destroyShadowCache, &DestroyCameraShadowCache);
    visit(Seam<CameraSeams>().loadRenderPathMaterial, &LoadRenderPathMaterialOfKind);
    visit(Seam<CameraSeams>().renderGUILayer, &RenderGUILayerOfCamera);
    visit(Seam<CameraSeams>().renderFlareLayer, &RenderCameraFlareLayer);

    ProceduralTextureSeams& procedural = Seam<ProceduralTextureSeams>();
    visit(procedural.reloadAllProceduralMaterials, &ReloadAllProceduralMaterials);
    visit(procedural.isMaterialReadable, &IsProceduralMaterialReadable);
    visit(procedural.rebindMaterial, &RebindProceduralMaterial);
    // Preloading steps the procedural system through UpdateSubstanceSystem, while the player loop
    // uses UpdateSubstanceSystemForFrame; a change to the stepping has to consider both callers.
    PreloadManagerHooks& preload = Seam<PreloadManagerHooks>();
    visit(preload.proceduralHasPendingWork, &IsSubstanceSystemProcessing);
    visit(preload.proceduralUpdate, &UpdateSubstanceSystem);
    visit(preload.proceduralAddPendingLoad, &CountSubstanceLoadOperation);
    visit(preload.proceduralWaitForAll, &WaitForSubstanceSystem);

    MeshDrawSeams& meshes = Seam<MeshDrawSeams>();
    visit(meshes.getSubMeshCount, &GetMeshSubMeshCount);
    visit(meshes.getMeshBuffers, &GetMeshDrawBuffers);
    visit(meshes.getSubMeshDrawRange, &GetMeshSubMeshDrawRange);
    visit(Seam<SkinnedMeshRendererFunctions>().getBindPoses, &GetMeshBindPoses);
    visit(Seam<AnimatorSeams>().animatorSkinningJob, &AnimatorSkinningJob);
    // The 2D and 3D box colliders share one bounds function, so a change to it affects both.
    visit(GetBoxCollider2DSeams().getRendererBounds, &GetRendererBoundsForCollider);
    visit(GetBoxColliderSeams().getRendererBounds, &GetRendererBoundsForCollider);
}
}

void InstallEngineSeams()
{
    // The entries have many different types, so the visitor is a generic lambda that is
    // instantiated for each signature.
    ForEachEntry([](auto& entry, auto function) { Fill(entry, function); });
    // Owners above the seam's area fill their own entries.
    InstallShaderServices();
}

void UninstallEngineSeams()
{
    // Using the same list means that no entry filled from it can be forgotten. A later
    // InstallEngineSeams finds the emptied entries null and fills them again.
    ForEachEntry([](auto& entry, auto function) { Empty(entry, function); });
}

void ReleaseObjectsFinalizedByScripts()
{
    // Coroutines, asynchronous operations and text generators each have their own release
    // function; the last call handles the remaining records.
    ReleaseCoroutinesFinalizedByScripts();
    ReleaseAsyncOperationsFinalizedByScripts();
    ReleaseTextGeneratorsFinalizedByScripts();
    RunReleasesQueuedByFinalizers();
}
