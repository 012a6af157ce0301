#pragma once
// The one process-wide service behind procedural materials: it links their
// graphs (SubstanceLinking.h), generates their outputs on a worker thread
// through the graph kit (Runtime/Platform/Substance), reads and writes the
// output cache (ProceduralCacheFile.h) and integrates the finished pixels
// into the output textures on the main thread. The two threads talk only
// through lists of fixed-size commands: the main thread hands its list over
// once a frame and executes the worker's results in Update.
//
// GetSubstanceSystem() answers null until CreateSubstanceSystem makes one
// (the player makes none); every caller tests for it. The entry points the
// materials use are virtual so that their tests can record them.
//
// Threads: the incoming list is the main thread's, the worker list the
// worker's, swapped only while the worker is not busy; the result list is
// guarded by the result lock; the counters are atomic. The materials by
// handle are guarded by their own mutex (linked data may be released on
// either thread). Everything else is one side's, as each function says.

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Materials/ProceduralCacheFile.h"
#include "Runtime/Textures/ProceduralTexture.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class ImageReference;
class ProceduralMaterial;
class ProceduralMaterialState;
class SubstanceLinkedData;
struct SubstanceContext;
struct SubstanceHandle;
struct SubstanceKitTexture;

// Command kinds (see ExecuteCommand).
enum SubstanceCommandKind : int32_t
{
    kSubstanceCommandRegisterMaterial = 0,  // main: handle, material ID (second)
    kSubstanceCommandFinishLinkBatch = 1,   // worker: state copy
    kSubstanceCommandReportError = 2,       // main: material ID and code, text (second)
    kSubstanceCommandLinkPending = 3,       // worker
    kSubstanceCommandNothing = 4,           // either
    kSubstanceCommandEnableProcessing = 5,  // main
    kSubstanceCommandProcessMaterial = 6,   // worker: state copy
    kSubstanceCommandFinishMaterial = 7,    // main: material ID
    kSubstanceCommandAddToLinkList = 8,     // worker: state copy
    kSubstanceCommandApplyAndQueue = 9,     // main: state copy
    kSubstanceCommandReleaseHandle = 10,    // worker: engine handle
    kSubstanceCommandApplyState = 11,       // main: state copy
    kSubstanceCommandOutput = 12,           // main: material ID, texture ID, record (second)
    kSubstanceCommandWaitFence = 13,        // worker: fence (first int)
    kSubstanceCommandGenerationFailed = 14, // main: material ID
};

struct SubstanceCommand
{
    int32_t kind = kSubstanceCommandNothing;
    union First
    {
        void* pointer;
        int32_t ints[2];
    } first = {nullptr};
    union Second
    {
        SubstanceGeneratedTexture record;
        void* pointer;
        const char* text;
        int32_t value;
        Second() : record() {}
    } second;
};

// WaitForAll's progress: with target set, 1 when total is 0, else done ×
// scale / total is written there as the link list drains.
struct SubstanceWaitProgress
{
    float* target = nullptr;
    float scale = 1;
    float total = 0;
    float done = 0;
};

class SubstanceSystem
{
public:
    // Makes no thread: CreateSubstanceSystem starts the worker.
    SubstanceSystem();
    virtual ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // --- Main thread ----------------------------------------------------------------
    // A generation (finish false) or the end of a link batch's generations
    // (finish true).
    virtual void QueueSubstance(ProceduralMaterial& material, bool finish);
    virtual void AddToLinkList(ProceduralMaterial& material);
    // Once per instance ID.
    virtual void AddAnimatedMaterial(ProceduralMaterial& material);
    virtual void RemoveAnimatedMaterial(InstanceID material);
    // Forgets the material under the generator handle of its linked data.
    virtual void UnregisterMaterial(void* engineHandle, InstanceID material);
    // Runs until nothing is processing.
    virtual void WaitForAll() { WaitForAll(nullptr); }
    void WaitForAll(SubstanceWaitProgress* progress);
    virtual int32_t GetLoadOperationCount() const { return m_LoadOperationCount; }
    // A load operation started.
    void CountLoadOperation() { ++m_LoadOperationCount; }

    // Once a frame: hands the incoming list over, executes the results and
    // integrates at most 40 finished materials.
    void Update(bool skipAnimation);
    // Commands, output entries or device fences still pending.
    bool IsProcessing() const;
    // 1 one core, 2 half the cores, else all.
    void SetProcessorUsage(int32_t usage) { m_ProcessorUsage = usage; }

    // --- Either thread ----------------------------------------------------------------
    // A linked graph's last reference went: forget its handle's materials,
    // and the active linked data when it is this one.
    virtual void UnregisterLinkedData(SubstanceLinkedData& linkedData);
    // On the main thread while the worker is busy the release is queued.
    virtual void ReleaseEngineHandle(void* engineHandle);
    // Posts command 2 (the text must outlive it: a literal).
    void ReportError(const char* text, InstanceID material, int32_t code);
    void SetCachedOutputs(SubstanceResults& results);
    // Substance label, the given alignment; null (logged) when out of memory.
    void* OnMalloc(size_t size, size_t alignment);

    // --- Worker -----------------------------------------------------------------------
    void ExecuteCommands(dynamic_array<SubstanceCommand>& list);
    void LinkPending();
    void ProcessMaterial(ProceduralMaterialState* state);
    bool ComputeMaterial(ProceduralMaterialState& state, SubstanceResults& results);
    void ApplyInputs(ProceduralMaterialState& state, bool& changed, int32_t pass, std::set<uint32_t>& toGenerate);
    void RequestOutputs(ProceduralMaterialState& state, bool& changed, int32_t pass, std::set<uint32_t>& toGenerate,
                        const std::set<uint32_t>& loaded);
    void ActivateLinkedData(SubstanceLinkedData* linkedData);
    void SetMemoryBudget(SubstanceLinkedData* linkedData, bool active);
    void FinishLinkBatch(ProceduralMaterialState* state);
    // The worker list's copy of a command appended to the result list.
    void PostResult(const SubstanceCommand& command, bool lock);
    void AcquireResultLock();
    void ReleaseResultLock() { m_ResultLock.store(0); }
    void ReleaseImageInputs(void* engineHandle);
    // Asks the main thread for the texture's pixels in image and waits until
    // Update served the request.
    void RequestTextureInput(InstanceID material, InstanceID texture, ImageReference* image);
    bool TryLoadFromCache(ProceduralMaterialState& state, std::set<uint32_t>& loaded);
    void WriteToCache(ProceduralMaterialState& state, const SubstanceResults& results,
                      const std::set<uint32_t>& loaded);

    // --- Access (tests and the kit's callbacks) -------------------------------------
    SubstanceContext* GetEngineContext() const { return m_EngineContext; }
    const dynamic_array<SubstanceCommand>& GetIncomingList() const { return m_IncomingList; }
    bool IsWorkerBusy() const { return m_WorkerBusy.load() != 0; }
    int32_t GetPendingCommands() const { return m_PendingCommands.load(); }
    int32_t GetPendingOutputEntries() const { return m_PendingOutputEntries.load(); }
    int32_t GetFencePending() const { return m_FencePending.load(); }
    bool IsProcessingEnabled() const { return m_ProcessingEnabled.load() != 0; }
    size_t GetOutputBatchCount() const { return m_OutputBatches.size(); }
    size_t GetMaterialsUnderHandle(void* engineHandle);
    SubstanceLinkedData* GetActiveLinkedData() const { return m_ActiveLinkedData.load(); }
    const std::vector<InstanceID>& GetAnimatedMaterials() const { return m_AnimatedMaterials; }
    // The kit's output callback: the requested output of that identifier
    // gets the texture in the results map.
    void OnOutputCompleted(uint32_t outputIdentifier, const SubstanceKitTexture& texture);

    // Creation (CreateSubstanceSystem): the engine context and the worker.
    bool StartWorker();

private:
    typedef std::vector<std::pair<int32_t, SubstanceGeneratedTexture>> OutputBatch;

    // The texture-input request a worker raises for the main thread.
    struct TextureInputRequest
    {
        InstanceID material = kInstanceIDNone;
        InstanceID texture = kInstanceIDNone;
        ImageReference* image = nullptr;
        std::atomic<int32_t> requested{0};
    };

    static void* WorkerMain(void* system);
    void ExecuteCommand(SubstanceCommand& command);
    void PushIncoming(int32_t kind, void* pointer);
    // Frees what the command owns (state copies, pixel buffers).
    static void DisposeCommand(SubstanceCommand& command);
    void EmptyList(dynamic_array<SubstanceCommand>& list);
    ProceduralMaterial* ApplyLinkedState(ProceduralMaterialState* state);
    void ServeTextureInputRequest();
    void IntegrateOutputBatches();
    void FreeResults(SubstanceResults& results);

    SubstanceContext* m_EngineContext = nullptr;
    int32_t m_LoadOperationCount = 0;
    std::map<uint64_t, SubstanceTextureOutput> m_RequestedOutputs;
    Semaphore m_WakeSemaphore;
    Semaphore m_WaitSemaphore;
    std::atomic<int32_t> m_PendingCommands{0};
    std::atomic<int32_t> m_WorkerBusy{0};
    dynamic_array<SubstanceCommand> m_IncomingList{kMemSubstance};
    dynamic_array<SubstanceCommand> m_WorkerList{kMemSubstance};
    dynamic_array<SubstanceCommand> m_ResultList{kMemSubstance};
    std::atomic<int32_t> m_ResultLock{0};
    std::atomic<int32_t> m_WaiterFlag{0};
    std::atomic<int32_t> m_LinkRequests{0};
    std::vector<ProceduralMaterialState*> m_LinkList;
    SubstanceResults m_Results;
    std::map<InstanceID, OutputBatch> m_OutputBatches;
    std::atomic<int32_t> m_PendingOutputEntries{0};
    std::atomic<int32_t> m_FencePending{0};
    std::atomic<int32_t> m_ProcessingEnabled{0};
    TextureInputRequest m_TextureInputRequest;
    std::vector<InstanceID> m_AnimatedMaterials;
    std::atomic<SubstanceLinkedData*> m_ActiveLinkedData{nullptr};
    int32_t m_ProcessorUsage = 0;
    bool m_Waiting = false;
    std::map<void*, std::set<InstanceID>> m_MaterialsByHandle;

    // The link list's length where the main thread may read it (WaitForAll).
    std::atomic<int32_t> m_LinkListLength{0};
    Mutex m_MaterialsByHandleMutex;
    Thread m_Worker;
    std::atomic<bool> m_Quit{false};
};

SubstanceSystem* GetSubstanceSystem();
// Installs the system (null removes it); the caller keeps ownership.
void SetSubstanceSystem(SubstanceSystem* system);
// Makes the system with its engine context and its worker "SubstanceWorker",
// installs it and posts the command enabling processing; null (logged) when
// the kit or the thread cannot start. DestroySubstanceSystem stops it.
SubstanceSystem* CreateSubstanceSystem();
void DestroySubstanceSystem();

// The system's entries for its callers below (each does nothing without a
// system): the player loop's frame update, the load operations' pending
// work, update and load count, and the wait after a script's resource load.
void UpdateSubstanceSystemForFrame();
bool IsSubstanceSystemProcessing();
void UpdateSubstanceSystem(bool skipAnimation);
void CountSubstanceLoadOperation();
void WaitForSubstanceSystem();
