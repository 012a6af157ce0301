/*
 * Runs procedural material generation on one worker thread and brings its results back to the main
 * thread. Requests made on the main thread become commands in m_IncomingList; Update swaps that
 * list with m_WorkerList when the worker is idle, and the worker executes it in order. Results
 * return through m_ResultList under a small lock, and Update executes them with the same
 * ExecuteCommand switch. Generated pixels collect in m_OutputBatches, are uploaded by
 * IntegrateOutputBatches, and end with a GPU fence that the worker waits on. Commands carry
 * private copies of material state and instance IDs, so a material may be destroyed while work for
 * it is queued. Atomic counters for commands, output entries and fences decide whether the system
 * still counts as processing.
 */
#include "Runtime/Materials/SubstanceSystem.h"

#include <algorithm>
#include <unistd.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/ProceduralMaterial.h"
#include "Runtime/Platform/Substance/SubstanceKit.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
SubstanceSystem* s_SubstanceSystem = nullptr;

// Limits the whole batches handled by one IntegrateOutputBatches call, however many textures each
// batch holds.
constexpr size_t kSubstanceBatchesPerFrame = 40;
constexpr size_t kSubstanceListKeepCapacity = 32;

// Commands name materials by instance ID, so this gives null when the object is gone or is of
// another type. Callers test for that before they use the result.
ProceduralMaterial* FindLiveProceduralMaterial(InstanceID instanceID)
{
    return dynamic_object_cast<ProceduralMaterial>(InstanceIDToObject(instanceID));
}

// Valid just for the kinds whose first.pointer holds a state copy, the ones DisposeCommand passes
// to DestroyStateCopy. For a release command the same field holds an engine handle.
ProceduralMaterialState* CommandState(const SubstanceCommand& command)
{
    return static_cast<ProceduralMaterialState*>(command.first.pointer);
}

void DestroyStateCopy(ProceduralMaterialState* state)
{
    if (state != nullptr)
        TAVIX_DELETE(state, kMemSubstance);
}

void* SubstanceKitAllocate(void* system, size_t size, size_t alignment)
{
    return static_cast<SubstanceSystem*>(system)->OnMalloc(size, alignment);
}

void SubstanceKitOutputCompleted(void* system, SubstanceHandle*, uint32_t identifier, const SubstanceKitTexture& texture)
{
    static_cast<SubstanceSystem*>(system)->OnOutputCompleted(identifier, texture);
}
}

SubstanceSystem* GetSubstanceSystem()
{
    return s_SubstanceSystem;
}

void SetSubstanceSystem(SubstanceSystem* system)
{
    s_SubstanceSystem = system;
}

SubstanceSystem* CreateSubstanceSystem()
{
    // A second call returns the existing system and starts no second worker.
    if (s_SubstanceSystem != nullptr)
        return s_SubstanceSystem;
    SubstanceSystem* system = TAVIX_NEW(SubstanceSystem, kMemSubstance)();
    SetSubstanceSystem(system);
    if (!system->StartWorker())
    {
        // The system was installed before its worker started, so a failed start has to clear the
        // pointer again or later calls would reach a deleted object.
        SetSubstanceSystem(nullptr);
        TAVIX_DELETE(system, kMemSubstance);
        return nullptr;
    }
    // Processing is switched on through the result list, so m_ProcessingEnabled becomes 1 when an
    // Update executes this command, not here. Until then the command counts as pending and
    // IsSubstanceSystemProcessing returns true.
    SubstanceCommand enable;
    enable.kind = kSubstanceCommandEnableProcessing;
    system->PostResult(enable, true);
    return system;
}

void DestroySubstanceSystem()
{
    SubstanceSystem* system = s_SubstanceSystem;
    if (system == nullptr)
        return;
    // Installed while it goes: releasing the state copies it still holds
    // reaches it for their linked data.
    TAVIX_DELETE(system, kMemSubstance);
    SetSubstanceSystem(nullptr);
}

void UpdateSubstanceSystemForFrame()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(false);
}

bool IsSubstanceSystemProcessing()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsProcessing();
}

void UpdateSubstanceSystem(bool skipAnimation)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(skipAnimation);
}

void CountSubstanceLoadOperation()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->CountLoadOperation();
}

void WaitForSubstanceSystem()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->WaitForAll();
}

SubstanceSystem::SubstanceSystem() = default;

SubstanceSystem::~SubstanceSystem()
{
    // The worker must have exited before the lists are emptied, because it uses them without a
    // lock. Quit is set before the signal, so the woken worker sees it; a batch already handed
    // over is still executed first.
    if (m_Worker.IsRunning())
    {
        m_Quit.store(true);
        m_WakeSemaphore.Signal();
        m_Worker.WaitForExit();
    }
    EmptyList(m_IncomingList);
    EmptyList(m_WorkerList);
    EmptyList(m_ResultList);
    for (ProceduralMaterialState* state : m_LinkList)
        DestroyStateCopy(state);
    m_LinkList.clear();
    FreeResults(m_Results);
    for (auto& batch : m_OutputBatches)
        for (auto& entry : batch.second)
            FreeSubstancePixels(entry.second.pixels);
    m_OutputBatches.clear();
    // The context goes last, since emptying the lists above may still release handles made in it.
    if (m_EngineContext != nullptr)
        substanceContextRelease(m_EngineContext);
    m_EngineContext = nullptr;
}

// Creates the engine context first, because the worker may need it as soon as it runs. Returns
// false if either step fails; a context that was already made is then released by the destructor.
bool SubstanceSystem::StartWorker()
{
    SubstanceContextCallbacks callbacks = {this, &SubstanceKitAllocate, &SubstanceKitOutputCompleted};
    const int32_t code = substanceContextInit(&m_EngineContext, callbacks);
    if (code != kSubstanceErrorNone)
    {
        ErrorString(FormatString("Failed to initialize substance engine context (%d)", code).c_str());
        m_EngineContext = nullptr;
        return false;
    }
    m_Worker.SetName("SubstanceWorker");
    return m_Worker.Run(&SubstanceSystem::WorkerMain, this);
}

void* SubstanceSystem::WorkerMain(void* data)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(data);
    for (;;)
    {
        system.m_WakeSemaphore.WaitForSignal();
        // Update sets m_WorkerBusy to 1 before it fills m_WorkerList, and the worker sets it back
        // to 0 after the last command. While it is 1 the list belongs to the worker, which is why
        // no lock guards it.
        if (system.m_WorkerBusy.load() == 1)
        {
            system.ExecuteCommands(system.m_WorkerList);
            system.m_WorkerBusy.store(0);
        }
        if (system.m_Quit.load())
            return nullptr;
    }
}

// --- Commands --------------------------------------------------------------------------

void SubstanceSystem::DisposeCommand(SubstanceCommand& command)
{
    switch (command.kind)
    {
    case kSubstanceCommandFinishLinkBatch:
    case kSubstanceCommandProcessMaterial:
    case kSubstanceCommandAddToLinkList:
    case kSubstanceCommandApplyAndQueue:
    case kSubstanceCommandApplyState:
        DestroyStateCopy(CommandState(command));
        break;
    case kSubstanceCommandOutput:
        FreeSubstancePixels(command.second.record.pixels);
        break;
    case kSubstanceCommandReleaseHandle:
        // Only once the worker has stopped: nothing uses the handle any more.
        substanceHandleRelease(static_cast<SubstanceHandle*>(command.first.pointer));
        break;
    default:
        break;
    }
    command.kind = kSubstanceCommandNothing;
}

void SubstanceSystem::EmptyList(dynamic_array<SubstanceCommand>& list)
{
    for (SubstanceCommand& command : list)
        DisposeCommand(command);
    list.clear_dealloc();
}

void SubstanceSystem::ExecuteCommands(dynamic_array<SubstanceCommand>& list)
{
    // Executing may push onto other lists, never onto this one.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
    {
        ExecuteCommand(list[i]);
        // Lowered after the command has run, so that IsProcessing sees no gap: an output command,
        // for example, has raised m_PendingOutputEntries before it stops counting here.
        m_PendingCommands.fetch_sub(1);
    }
    // A list of 33 commands or more gives its memory back, while one of 32 or fewer keeps it for
    // the next round.
    if (count > kSubstanceListKeepCapacity)
        list.clear_dealloc();
    else
        list.clear();
}

// Serves both threads: the worker for commands from the incoming list, Update for those from the
// result list. Update holds the result lock meanwhile, so a command run there must not post a
// result with lock set to true, or the main thread would wait for itself.
void SubstanceSystem::ExecuteCommand(SubstanceCommand& command)
{
    switch (command.kind)
    {
    case kSubstanceCommandRegisterMaterial:
    {
        Mutex::AutoLock lock(m_MaterialsByHandleMutex);
        m_MaterialsByHandle[command.first.pointer].insert(command.second.value);
        break;
    }
    case kSubstanceCommandFinishLinkBatch:
        FinishLinkBatch(CommandState(command));
        break;
    case kSubstanceCommandReportError:
    {
        // The material may have been destroyed since the error was posted; the message then says
        // INVALID and is tied to no object. The code is printed unsigned, so -1 appears as
        // 4294967295.
        ProceduralMaterial* material = FindLiveProceduralMaterial(command.first.ints[0]);
        const std::string message = FormatString("%s Material(%s) Error Code (%u)", command.second.text,
                                                 material != nullptr ? material->GetName() : "INVALID",
                                                 uint32_t(command.first.ints[1]));
        ErrorStringObject(message.c_str(), material != nullptr ? material->GetInstanceID() : kInstanceIDNone);
        break;
    }
    case kSubstanceCommandLinkPending:
        LinkPending();
        break;
    case kSubstanceCommandEnableProcessing:
        m_ProcessingEnabled.store(1);
        break;
    case kSubstanceCommandProcessMaterial:
        ProcessMaterial(CommandState(command));
        break;
    case kSubstanceCommandFinishMaterial:
        if (ProceduralMaterial* material = FindLiveProceduralMaterial(command.first.ints[0]))
            QueueSubstance(*material, true);
        break;
    case kSubstanceCommandAddToLinkList:
        m_LinkList.push_back(CommandState(command));
        // The list itself belongs to the worker; its length is mirrored in an atomic so that
        // WaitForAll can read it from another thread.
        m_LinkListLength.store(int32_t(m_LinkList.size()));
        break;
    case kSubstanceCommandApplyAndQueue:
        if (ProceduralMaterial* material = ApplyLinkedState(CommandState(command)))
            QueueSubstance(*material, false);
        break;
    case kSubstanceCommandReleaseHandle:
        substanceHandleRelease(static_cast<SubstanceHandle*>(command.first.pointer));
        break;
    case kSubstanceCommandApplyState:
        ApplyLinkedState(CommandState(command));
        break;
    case kSubstanceCommandOutput:
        // Outputs are grouped by material ID, ints[0], and stored with their texture ID, ints[1].
        // The batch owns the pixels from here on.
        m_OutputBatches[command.first.ints[0]].push_back({command.first.ints[1], command.second.record});
        m_PendingOutputEntries.fetch_add(1);
        break;
    case kSubstanceCommandWaitFence:
        // Without a graphics device there is no fence to wait for, but the count must still fall
        // or IsProcessing would stay true.
        if (IsGfxDevice())
            GetGfxDevice().WaitOnCPUFence(uint32_t(command.first.ints[0]));
        m_FencePending.fetch_sub(1);
        break;
    case kSubstanceCommandGenerationFailed:
        // A failed generation brings no output batch to lower the pending count, so it is lowered
        // here.
        if (ProceduralMaterial* material = FindLiveProceduralMaterial(command.first.ints[0]))
            material->SetPendingGenerationCount(material->GetPendingGenerationCount() - 1);
        break;
    default:
        break;
    }
    // What the command owned has gone to its receiver.
    command.kind = kSubstanceCommandNothing;
}

// Takes no lock, so it belongs on the thread that runs Update, which swaps this list. The count
// rises before the push, to match the decrement in ExecuteCommands.
void SubstanceSystem::PushIncoming(int32_t kind, void* pointer)
{
    SubstanceCommand command;
    command.kind = kind;
    command.first.pointer = pointer;
    m_PendingCommands.fetch_add(1);
    m_IncomingList.push_back(command);
}

// Pass false for lock just when the caller already holds the result lock; the push is unguarded in
// that case.
void SubstanceSystem::PostResult(const SubstanceCommand& command, bool lock)
{
    m_PendingCommands.fetch_add(1);
    if (!lock)
    {
        m_ResultList.push_back(command);
        return;
    }
    AcquireResultLock();
    m_ResultList.push_back(command);
    ReleaseResultLock();
}

// Blocks until the result lock is taken. The flag is raised before the second try: if Update
// released the lock earlier, that try succeeds, and if it releases later, it finds the flag and
// signals. The semaphore is shared with texture requests and the flag can be left over from a
// successful second try, so a wake-up proves nothing and the loop tries again.
void SubstanceSystem::AcquireResultLock()
{
    for (;;)
    {
        int32_t expected = 0;
        if (m_ResultLock.compare_exchange_strong(expected, 1))
            return;
        m_WaiterFlag.store(1);
        // The holder may have let go before it saw the flag.
        expected = 0;
        if (m_ResultLock.compare_exchange_strong(expected, 1))
            return;
        m_WaitSemaphore.WaitForSignal();
    }
}

// Defers the message to Update, since naming the material means looking up a live object.
void SubstanceSystem::ReportError(const char* text, InstanceID material, int32_t code)
{
    SubstanceCommand command;
    command.kind = kSubstanceCommandReportError;
    command.first.ints[0] = material;
    command.first.ints[1] = code;
    command.second.text = text;
    PostResult(command, true);
}

void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    void* buffer = TAVIX_MALLOC_ALIGNED(kMemSubstance, size, alignment);
    if (buffer == nullptr)
        ErrorString(FormatString("Could not allocate %d bytes in OnMalloc (SubstanceSystem)", int32_t(size)).c_str());
    return buffer;
}

// --- Main thread -----------------------------------------------------------------------

void SubstanceSystem::QueueSubstance(ProceduralMaterial& material, bool finish)
{
    if (material.IsBroken() || !material.CheckFrozen("QueueSubstance"))
        return;
    ProceduralMaterialState& own = material.GetState();
    if (own.linkedData == nullptr || own.linkedData->engineHandle == nullptr)
    {
        // Set before AddToLinkList copies the state, so the request to generate is already
        // recorded when the copy is made.
        if (IsWorldPlaying() && IsSubstanceRequestOnlyBehavior(own.loadingBehavior))
            own.flags |= kSubstanceGenerateAfterLink;
        AddToLinkList(material);
        return;
    }
    int32_t kind = kSubstanceCommandProcessMaterial;
    if (finish)
    {
        ReleaseImageInputs(own.linkedData->engineHandle);
        // One closing command is enough for materials that share the same linked data.
        for (const SubstanceCommand& command : m_IncomingList)
            if (command.kind == kSubstanceCommandFinishLinkBatch && CommandState(command)->linkedData == own.linkedData)
                return;
        kind = kSubstanceCommandFinishLinkBatch;
    }
    else
    {
        for (const SubstanceCommand& command : m_IncomingList)
            if (command.kind == kSubstanceCommandProcessMaterial &&
                CommandState(command)->materialInstanceID == own.materialInstanceID)
            {
                // The command already queued will produce one result for both requests, so the
                // pending count of the merged one is given back.
                material.SetPendingGenerationCount(material.GetPendingGenerationCount() - 1);
                return;
            }
    }
    // The worker gets its own copy, so the live material can change or be destroyed meanwhile. The
    // command owns the copy until it is executed or disposed of.
    ProceduralMaterialState* copy = TAVIX_NEW(ProceduralMaterialState, kMemSubstance)();
    material.PrepareState(*copy);
    PushIncoming(kind, copy);
}

void SubstanceSystem::AddToLinkList(ProceduralMaterial& material)
{
    const ProceduralMaterialState& own = material.GetState();
    if (material.IsBroken() || (own.linkedData != nullptr && own.linkedData->engineHandle != nullptr))
        return;
    for (const SubstanceCommand& command : m_IncomingList)
        if (command.kind == kSubstanceCommandAddToLinkList &&
            CommandState(command)->materialInstanceID == material.GetInstanceID())
            return;
    ProceduralMaterialState* copy = TAVIX_NEW(ProceduralMaterialState, kMemSubstance)();
    material.PrepareState(*copy);
    PushIncoming(kSubstanceCommandAddToLinkList, copy);
    // Update turns the requests counted so far into a single link command queued behind the
    // additions: three materials added in one frame give three additions and one link.
    m_LinkRequests.fetch_add(1);
}

void SubstanceSystem::AddAnimatedMaterial(ProceduralMaterial& material)
{
    const InstanceID id = material.GetInstanceID();
    if (std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), id) == m_AnimatedMaterials.end())
        m_AnimatedMaterials.push_back(id);
}

void SubstanceSystem::RemoveAnimatedMaterial(InstanceID material)
{
    m_AnimatedMaterials.erase(std::remove(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material),
                              m_AnimatedMaterials.end());
}

void SubstanceSystem::UnregisterMaterial(void* engineHandle, InstanceID material)
{
    Mutex::AutoLock lock(m_MaterialsByHandleMutex);
    auto found = m_MaterialsByHandle.find(engineHandle);
    // The entry stays even when its set becomes empty; GetMaterialsUnderHandle gives 0 for both an
    // empty and an absent entry.
    if (found != m_MaterialsByHandle.end())
        found->second.erase(material);
}

size_t SubstanceSystem::GetMaterialsUnderHandle(void* engineHandle)
{
    Mutex::AutoLock lock(m_MaterialsByHandleMutex);
    auto found = m_MaterialsByHandle.find(engineHandle);
    return found != m_MaterialsByHandle.end() ? found->second.size() : 0;
}

void SubstanceSystem::UnregisterLinkedData(SubstanceLinkedData& linkedData)
{
    Mutex::AutoLock lock(m_MaterialsByHandleMutex);
    m_MaterialsByHandle.erase(linkedData.engineHandle);
    SubstanceLinkedData* expected = &linkedData;
    // Clears the active pointer only if it still refers to this linked data; a different one that
    // has become active is left alone.
    m_ActiveLinkedData.compare_exchange_strong(expected, nullptr);
}

void SubstanceSystem::ReleaseEngineHandle(void* engineHandle)
{
    if (engineHandle == nullptr)
        return;
    // The busy worker may be using the handle, so the release is queued and runs after its current
    // list. On the worker itself, or while it is idle, the handle is released at once.
    if (CurrentThread::IsMainThread() && m_WorkerBusy.load() > 0)
    {
        PushIncoming(kSubstanceCommandReleaseHandle, engineHandle);
        return;
    }
    substanceHandleRelease(static_cast<SubstanceHandle*>(engineHandle));
}

void SubstanceSystem::ReleaseImageInputs(void* engineHandle)
{
    // The IDs are copied so that the mutex is not held while materials are looked up and changed.
    std::vector<InstanceID> materials;
    {
        Mutex::AutoLock lock(m_MaterialsByHandleMutex);
        auto found = m_MaterialsByHandle.find(engineHandle);
        if (found != m_MaterialsByHandle.end())
            materials.assign(found->second.begin(), found->second.end());
    }
    for (InstanceID id : materials)
    {
        ProceduralMaterial* material = FindLiveProceduralMaterial(id);
        if (material == nullptr)
            continue;
        ProceduralMaterialState& state = material->GetState();
        for (SubstanceImageInput& input : state.imageInputs)
            input.engineDescriptor = nullptr;
        // The keys are gathered first because SetInputImage may alter the map, which would upset a
        // loop running over it.
        std::vector<int32_t> keys;
        for (const auto& entry : state.inputImages)
            keys.push_back(entry.first);
        for (int32_t key : keys)
            state.SetInputImage(key, nullptr);
    }
}

// Consumes the copy whether or not the material still exists. Null tells the caller that there is
// nothing left to queue.
ProceduralMaterial* SubstanceSystem::ApplyLinkedState(ProceduralMaterialState* state)
{
    ProceduralMaterial* material = FindLiveProceduralMaterial(state->materialInstanceID);
    if (material != nullptr)
        material->ApplyGeneratedState(*state);
    DestroyStateCopy(state);
    return material;
}

bool SubstanceSystem::IsProcessing() const
{
    return m_PendingCommands.load() > 0 || m_PendingOutputEntries.load() > 0 || m_FencePending.load() > 0;
}

// One step of the main thread's side. Results are executed before the lists are swapped, so
// follow-up work they queue can reach the worker in the same call.
void SubstanceSystem::Update(bool skipAnimation)
{
    if (m_LinkRequests.exchange(0) > 0)
        PushIncoming(kSubstanceCommandLinkPending, nullptr);

    int32_t expected = 0;
    // Only tries the lock: if the worker is posting a result, the results wait for the next Update
    // instead of stalling the frame.
    if (m_ResultLock.compare_exchange_strong(expected, 1))
    {
        ExecuteCommands(m_ResultList);
        ReleaseResultLock();
        if (m_WaiterFlag.exchange(0) == 1)
            m_WaitSemaphore.Signal();
    }

    expected = 0;
    // Claiming the busy flag comes before the swap, because m_WorkerList may be touched only while
    // the worker is idle. The worker left it empty, so the swap also leaves an empty incoming
    // list.
    if (!m_IncomingList.empty() && m_WorkerBusy.compare_exchange_strong(expected, 1))
    {
        std::swap(m_IncomingList, m_WorkerList);
        m_WakeSemaphore.Signal();
    }

    // The worker may be blocked in RequestTextureInput, so this runs on each Update, even when no
    // list changed hands.
    ServeTextureInputRequest();

    TimeManager* timeManager = GetTimeManagerPtr();
    // Animation pauses during WaitForAll, where new time values could keep adding work to what is
    // being drained.
    if (!m_Waiting && !skipAnimation && IsWorldPlaying() && timeManager != nullptr)
    {
        const float time = float(timeManager->GetCurTime());
        for (size_t i = 0; i < m_AnimatedMaterials.size();)
        {
            ProceduralMaterial* material = FindLiveProceduralMaterial(m_AnimatedMaterials[i]);
            if (material == nullptr)
            {
                // The next ID moves into this slot, so the index stays where it is.
                m_AnimatedMaterials.erase(m_AnimatedMaterials.begin() + i);
                continue;
            }
            material->AnimateTimeInput(time);
            ++i;
        }
    }

    IntegrateOutputBatches();
}

// Uploads finished textures, batch by batch. With 100 batches waiting and none arriving, three
// calls take 40, 40 and 20, and the fence is queued by the third, when no entries remain.
void SubstanceSystem::IntegrateOutputBatches()
{
    size_t integrated = 0;
    while (!m_OutputBatches.empty() && integrated < kSubstanceBatchesPerFrame)
    {
        auto batch = m_OutputBatches.begin();
        ProceduralMaterial* material = FindLiveProceduralMaterial(batch->first);
        if (material != nullptr)
        {
            for (auto& entry : batch->second)
            {
                ProceduralTexture* texture = dynamic_object_cast<ProceduralTexture>(InstanceIDToObject(entry.first));
                if (texture != nullptr)
                    texture->UploadGeneratedData(entry.second);
                // Freed even when the texture no longer exists, since the batch owns the pixels.
                FreeSubstancePixels(entry.second.pixels);
                entry.second.pixels = nullptr;
                m_PendingOutputEntries.fetch_sub(1);
            }
            ProceduralMaterialState& state = material->GetState();
            // The flag marks a hold on the shared generation counter; clearing it first ensures
            // that the hold is given back once.
            if ((state.flags & kSubstanceHoldsGenerationCounter) != 0)
            {
                state.flags &= ~kSubstanceHoldsGenerationCounter;
                if (state.linkedData != nullptr)
                    state.linkedData->generationCounter.fetch_sub(1);
            }
            material->SetPendingGenerationCount(material->GetPendingGenerationCount() - 1);
        }
        else
        {
            for (auto& entry : batch->second)
                FreeSubstancePixels(entry.second.pixels);
            m_PendingOutputEntries.fetch_sub(int32_t(batch->second.size()));
        }
        m_OutputBatches.erase(batch);
        ++integrated;
    }
    if (integrated > 0 && m_PendingOutputEntries.load() == 0)
    {
        // The worker goes on only once the render thread took the uploads.
        m_FencePending.fetch_add(1);
        const uint32_t fence = IsGfxDevice() ? GetGfxDevice().InsertCPUFence() : 0;
        SubstanceCommand command;
        command.kind = kSubstanceCommandWaitFence;
        command.first.ints[0] = int32_t(fence);
        // Counted by hand because PushIncoming carries a pointer and this command an integer. The
        // swap in this Update is already past, so the worker gets the fence at a later one.
        m_PendingCommands.fetch_add(1);
        m_IncomingList.push_back(command);
    }
}

// Fills the image the worker is waiting for, on the main thread where the texture can be looked
// up. The worker is released in every case, so a missing or unreadable texture gives an opaque red
// image instead of a stalled generation.
void SubstanceSystem::ServeTextureInputRequest()
{
    TextureInputRequest& request = m_TextureInputRequest;
    if (request.requested.load() != 1)
        return;
    ImageReference& image = *request.image;
    Texture2D* texture = dynamic_object_cast<Texture2D>(InstanceIDToObject(request.texture));
    if (texture != nullptr && texture->ExtractImage(image, 2, 0))
        image.FlipImageY();
    else
    {
        if (texture != nullptr)
        {
            ProceduralMaterial* material = FindLiveProceduralMaterial(request.material);
            const char* name = material != nullptr ? material->GetName() : "";
            const std::string message =
                texture->GetTextureData() == nullptr
                    ? FormatString("ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), try a "
                                   "reimport",
                                   name)
                    : FormatString("ProceduralMaterial(%s): Texture input is compressed in undecompressable format, "
                                   "you should switch it to RAW, then reimport the material",
                                   name);
            ErrorStringObject(message.c_str(), texture->GetInstanceID());
        }
        image.ClearImage(ColorRGBA32(255, 0, 0, 255), kClearImageColor | kClearImageAlpha);
    }
    // The image must be complete by now: once this is 0 the worker may return and its image may go
    // away.
    request.requested.store(0);
    m_WaitSemaphore.Signal();
}

// Blocks until an Update has served the request, so it must not be called on the thread that runs
// Update. The fields are written before requested is set, because that store hands them over. The
// loop repeats because the semaphore also serves the result lock.
void SubstanceSystem::RequestTextureInput(InstanceID material, InstanceID texture, ImageReference* image)
{
    m_TextureInputRequest.material = material;
    m_TextureInputRequest.texture = texture;
    m_TextureInputRequest.image = image;
    m_TextureInputRequest.requested.store(1);
    while (m_TextureInputRequest.requested.load() != 0)
        m_WaitSemaphore.WaitForSignal();
}

// On the main thread this drives Update itself; on another thread it just polls and depends on the
// main thread to keep updating.
void SubstanceSystem::WaitForAll(SubstanceWaitProgress* progress)
{
    m_Waiting = true;
    int32_t count = m_LinkListLength.load();
    if (progress != nullptr)
        progress->total += float(count);
    while (IsProcessing())
    {
        if (CurrentThread::IsMainThread())
            Update(false);
        const int32_t now = m_LinkListLength.load();
        if (progress != nullptr)
        {
            // Progress follows the length of the link list: a fall from 10 to 7 adds 3, and growth
            // subtracts. With a total of 10 and a scale of 0.5, a done value of 3 reports 0.15; a
            // total of 0 reports 1.
            progress->done = std::min(progress->done + float(count - now), progress->total);
            if (progress->target != nullptr)
                *progress->target = progress->total == 0 ? 1.0f : progress->done * progress->scale / progress->total;
        }
        count = now;
        usleep(1000);
    }
    m_Waiting = false;
}

void SubstanceSystem::FreeResults(SubstanceResults& results)
{
    for (auto& entry : results)
        FreeSubstancePixels(entry.second.pixels);
    results.clear();
}

// Takes over the pixels in results and frees the earlier cached ones. The caller is left with an
// empty container and must not free them.
void SubstanceSystem::SetCachedOutputs(SubstanceResults& results)
{
    FreeResults(m_Results);
    m_Results.swap(results);
}
