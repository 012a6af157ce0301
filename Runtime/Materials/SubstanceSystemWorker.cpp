// The processing worker's side of the system: linking what waits in the
// link list, generating one state copy at a time, memory budgets.
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/ProceduralMaterial.h"
#include "Runtime/Materials/SubstanceHardwareResources.h"
#include "Runtime/Materials/SubstanceLinking.h"
#include "Runtime/Materials/SubstanceSystem.h"
#include "Runtime/Platform/Substance/SubstanceKit.h"
#include "Runtime/Threads/ProcessorCount.h"

namespace
{
// Null linked data and linked data without a handle give the same null, so callers test only the
// handle.
SubstanceHandle* EngineHandleOf(const SubstanceLinkedData* linkedData)
{
    return linkedData != nullptr ? static_cast<SubstanceHandle*>(linkedData->engineHandle) : nullptr;
}

bool IsConstantOfLinkedGraph(const ProceduralMaterialState& state, const SubstanceInput& input)
{
    return (state.flags & kSubstanceConstantOutputSize) != 0 && IsSubstanceLinkedGraphConstant(input);
}

// Ownership of the state goes with the command. PostResult takes the result lock here;
// ProcessMaterial, which already holds it, posts with false instead.
void PostStateCommand(SubstanceSystem& system, int32_t kind, ProceduralMaterialState* state)
{
    SubstanceCommand command;
    command.kind = kind;
    command.first.pointer = state;
    system.PostResult(command, true);
}
}

// Links the whole list in one PackSubstances call, then answers each state with commands for the
// main thread, which does the applying and queueing. The states are not deleted here because each
// one leaves with its command.
void SubstanceSystem::LinkPending()
{
    if (m_LinkList.empty())
        return;
    PackSubstances(m_LinkList, m_EngineContext);
    bool finish = false;
    const bool playing = IsWorldPlaying();
    for (ProceduralMaterialState* state : m_LinkList)
    {
        const bool requestOnly = IsSubstanceRequestOnlyBehavior(state->loadingBehavior);
        if ((state->flags & kSubstanceBroken) == 0 && state->linkedData != nullptr &&
            state->linkedData->engineHandle != nullptr)
        {
            // The handle learns its material before the material can be queued.
            SubstanceCommand registration;
            registration.kind = kSubstanceCommandRegisterMaterial;
            registration.first.pointer = state->linkedData->engineHandle;
            registration.second.value = state->materialInstanceID;
            PostResult(registration, true);
        }
        // A broken state is only applied, so nothing is generated from it. A request-only one is
        // only applied too while the world is playing, unless it carries
        // kSubstanceGenerateAfterLink; outside play the same state is applied and queued.
        if ((state->flags & kSubstanceBroken) != 0 ||
            ((state->flags & kSubstanceGenerateAfterLink) == 0 && playing && requestOnly))
            PostStateCommand(*this, kSubstanceCommandApplyState, state);
        else
        {
            PostStateCommand(*this, kSubstanceCommandApplyAndQueue, state);
            // One queued state that is not request-only is enough for the single finish command
            // posted after the loop.
            finish = finish || !requestOnly;
        }
    }
    if (finish)
    {
        SubstanceCommand command;
        command.kind = kSubstanceCommandFinishMaterial;
        command.first.ints[0] = m_LinkList.back()->materialInstanceID;
        PostResult(command, true);
    }
    m_LinkList.clear();
    // Reset after the batch's commands are posted: a main thread that reads 0 here finds their
    // results already in the result list.
    m_LinkListLength.store(0);
}

// Takes ownership of the state: it is deleted here while processing is disabled, otherwise handed
// to the main thread with the apply command, whether or not the generation succeeded.
void SubstanceSystem::ProcessMaterial(ProceduralMaterialState* state)
{
    if (m_ProcessingEnabled.load() == 0)
    {
        TAVIX_DELETE(state, kMemSubstance);
        return;
    }
    // Frees what an earlier run may have left, so that the map holds this material's textures
    // alone.
    FreeResults(m_Results);
    const bool ok = ComputeMaterial(*state, m_Results);

    // Held until the last command of the group is in the list. The main thread therefore cannot
    // take the state without its outputs, and the state can still be read below although its
    // pointer has been posted.
    AcquireResultLock();
    SubstanceCommand apply;
    apply.kind = kSubstanceCommandApplyState;
    apply.first.pointer = state;
    PostResult(apply, false);
    if (ok)
    {
        for (auto& entry : m_Results)
        {
            SubstanceCommand output;
            output.kind = kSubstanceCommandOutput;
            output.first.ints[0] = state->materialInstanceID;
            output.first.ints[1] = entry.first;
            output.second.record = entry.second;
            PostResult(output, false);
        }
        // The buffers now belong to the posted commands.
        m_Results.clear();
    }
    else
    {
        SubstanceCommand failed;
        failed.kind = kSubstanceCommandGenerationFailed;
        failed.first.ints[0] = state->materialInstanceID;
        PostResult(failed, false);
    }
    // From here on the main thread may consume the state, so nothing below may touch it.
    ReleaseResultLock();
    // After a failure no command carries the pixel buffers, so they are still the worker's to
    // free.
    if (!ok)
        FreeResults(m_Results);
}

// False makes ProcessMaterial post a failed generation. A broken state answers true with no
// results, so it is applied without outputs and without a failure. For generated textures, results
// has to be m_Results, as ProcessMaterial passes it, because OnOutputCompleted writes there and
// WriteToCache reads from it.
bool SubstanceSystem::ComputeMaterial(ProceduralMaterialState& state, SubstanceResults& results)
{
    if ((state.flags & kSubstanceBroken) != 0)
        return true;
    std::set<uint32_t> loaded;
    if (TryLoadFromCache(state, loaded))
    {
        // With every output read from the cache there is nothing left to compute.
        // kSubstanceInputModified stays set, and by that flag ApplyInputs would still push the
        // value in a later generation.
        for (SubstanceInput& input : state.inputs)
            input.flags &= ~kSubstanceInputMustApply;
        state.flags &= ~kSubstanceRegenerateAll;
        return true;
    }
    SubstanceHandle* handle = EngineHandleOf(state.linkedData);
    if (handle == nullptr)
        return false;
    ActivateLinkedData(state.linkedData);

    // Read before it is cleared: the flag asks for one full generation, and the state goes back to
    // the main thread without it.
    const bool full = (state.flags & kSubstanceRegenerateAll) != 0;
    state.flags &= ~kSubstanceRegenerateAll;
    const bool readable = (state.flags & kSubstanceReadable) != 0;
    bool changed = false;
    std::set<uint32_t> toGenerate;
    // Pass 0 pushes real values and the outputs they alter, pass 1 announces the same work as
    // hints. Within a pass the inputs come first, since ApplyInputs fills the set that
    // RequestOutputs filters. The full and readable outputs are added in between so that both
    // passes see them.
    ApplyInputs(state, changed, 0, toGenerate);
    if (full || readable)
        for (const SubstanceTextureOutput& output : state.outputs)
            toGenerate.insert(output.GetOutputIdentifier());
    RequestOutputs(state, changed, 0, toGenerate, loaded);
    ApplyInputs(state, changed, 1, toGenerate);
    RequestOutputs(state, changed, 1, toGenerate, loaded);

    if (!(full || readable || changed))
    {
        // The batch is ended on this way out too, because the passes may already have pushed
        // inputs onto the handle.
        substanceHandleEndBatch(handle);
        return false;
    }
    const int32_t code = substanceHandleCompute(handle, 0);
    if (code != kSubstanceErrorNone)
        ReportError("Failed to start substance computation", state.materialInstanceID, code);
    substanceHandleEndBatch(handle);
    WriteToCache(state, results, loaded);
    return true;
}

// Pass 0 pushes values and collects the altered outputs; pass 1 pushes hints and then clears the
// marks. The marks must survive pass 0, since pass 1 decides by them. An input that is only
// modified sets changed in pass 1, not before.
void SubstanceSystem::ApplyInputs(ProceduralMaterialState& state, bool& changed, int32_t pass,
                                  std::set<uint32_t>& toGenerate)
{
    SubstanceHandle* handle = EngineHandleOf(state.linkedData);
    size_t imageIndex = 0;
    for (SubstanceInput& input : state.inputs)
    {
        // Counted ahead of every continue, because imageInputs is indexed by position among the
        // image inputs, skipped ones included. For a float, an image, a constant image and another
        // image, the last one uses index 2.
        const size_t image = imageIndex;
        if (input.internalType == kSubstanceInternalImage)
            ++imageIndex;
        const bool fixed = IsConstantOfLinkedGraph(state, input);
        // A must-apply mark counts as a change even on a constant input, whose value is still not
        // pushed below.
        if ((input.flags & kSubstanceInputMustApply) != 0)
            changed = true;
        else if (fixed)
            continue;

        if (pass == 1)
        {
            if ((input.flags & (kSubstanceInputModified | kSubstanceInputHint)) != 0)
            {
                if ((input.flags & kSubstanceInputNoHint) == 0)
                {
                    const int32_t code = substanceHandlePushSetInput(handle, kSubstanceInputFlagHint, input.internalIndex,
                                                                     uint32_t(input.internalType), nullptr, nullptr);
                    if (code != kSubstanceErrorNone)
                        ReportError("Failed to apply substance input as hint", state.materialInstanceID, code);
                }
                changed = true;
                input.flags &= ~kSubstanceInputModified;
            }
            if ((input.flags & kSubstanceInputMustApply) != 0)
            {
                changed = true;
                input.flags &= ~kSubstanceInputMustApply;
            }
            continue;
        }

        // An image input is pushed with or without a mark, and its altered outputs then join
        // toGenerate.
        const bool push = (input.flags & (kSubstanceInputMustApply | kSubstanceInputModified)) != 0 ||
                          input.internalType == kSubstanceInternalImage;
        if (!push || fixed)
            continue;
        const int32_t type = input.internalType;
        if (type >= 0 && type <= 3)
        {
            if (substanceHandlePushSetInput(handle, 0, input.internalIndex, uint32_t(type), input.value.scalar,
                                            nullptr) != kSubstanceErrorNone)
                ReportError("Failed to apply substance input", state.materialInstanceID, 0);
        }
        else if (IsSubstanceIntegerType(type))
        {
            int32_t values[4];
            for (int i = 0; i < 4; ++i)
            {
                const float value = input.value.scalar[i];
                // Converting a NaN, an infinity or a value outside the int32_t range is undefined,
                // so those become 0. 3.7 gives 3, -1.5 gives -1, and 3.0e9 gives 0.
                values[i] = std::isfinite(value) && std::fabs(value) < 2.0e9f ? int32_t(value) : 0;
            }
            if (substanceHandlePushSetInput(handle, 0, input.internalIndex, uint32_t(type), values, nullptr) !=
                kSubstanceErrorNone)
                ReportError("Failed to apply substance input", state.materialInstanceID, 0);
        }
        else if (type == kSubstanceInternalImage)
        {
            if (image >= state.imageInputs.size())
                ReportError("Failed to apply substance input image", state.materialInstanceID, 0);
            else if (substanceHandlePushSetInput(handle, 0, input.internalIndex, uint32_t(type),
                                                 state.imageInputs[image].engineDescriptor,
                                                 nullptr) != kSubstanceErrorNone)
                ReportError("Failed to apply substance input", state.materialInstanceID, 0);
        }
        else
            ReportError("Unsupported substance input type", state.materialInstanceID, 0);
        // Reached after a failed push as well: the error is reported and the dependent outputs are
        // requested all the same.
        toGenerate.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

// Narrows toGenerate to outputs that have a texture and did not come from the cache, then pushes
// them to the graph. Pass 0 first adds every textured output without content, which counts as a
// change even when no input moved.
void SubstanceSystem::RequestOutputs(ProceduralMaterialState& state, bool& changed, int32_t pass,
                                     std::set<uint32_t>& toGenerate, const std::set<uint32_t>& loaded)
{
    if (pass == 0)
        for (const SubstanceTextureOutput& output : state.outputs)
            if (output.textureID != kInstanceIDNone && !output.hasContent)
            {
                toGenerate.insert(output.GetOutputIdentifier());
                changed = true;
            }
    // Rebuilt in each pass, so OnOutputCompleted matches against the latest request and not
    // against an earlier material's.
    m_RequestedOutputs.clear();
    std::vector<uint32_t> identifiers;
    for (const SubstanceTextureOutput& output : state.outputs)
    {
        const uint32_t identifier = output.GetOutputIdentifier();
        if (output.textureID == kInstanceIDNone || toGenerate.count(identifier) == 0 || loaded.count(identifier) != 0)
            continue;
        m_RequestedOutputs[output.substanceTextureUID] = output;
        identifiers.push_back(output.linkedOutputIdentifier);
    }
    if (identifiers.empty())
    {
        // Clearing both makes pass 1 request nothing either and lets ComputeMaterial stop before
        // the compute call, unless the generation is full or readable.
        toGenerate.clear();
        changed = false;
        return;
    }
    const int32_t code =
        substanceHandlePushOutputs(EngineHandleOf(state.linkedData), pass == 0 ? 2 : 2 | kSubstanceOutputFlagHint,
                                   identifiers.data(), uint32_t(identifiers.size()), nullptr);
    if (code != kSubstanceErrorNone)
        ReportError("Failed to apply substance texture outputs", state.materialInstanceID, code);
}

// Takes over texture.pixels in every case: the buffer goes into the record of the matching output
// or is freed at the end.
void SubstanceSystem::OnOutputCompleted(uint32_t outputIdentifier, const SubstanceKitTexture& texture)
{
    for (const auto& requested : m_RequestedOutputs)
    {
        // The key is 64 bits wide and only its low half is compared: a key of 0x500000007 matches
        // identifier 7.
        if (uint32_t(requested.first) != outputIdentifier)
            continue;
        SubstanceGeneratedTexture& record = m_Results[requested.second.textureID];
        // If the same texture is completed twice, the later pixels replace the earlier ones, which
        // would otherwise leak.
        FreeSubstancePixels(record.pixels);
        record.pixels = static_cast<const uint8_t*>(texture.pixels);
        record.width = texture.width;
        record.height = texture.height;
        record.formatBytes[0] = texture.formatBytes[0];
        record.formatBytes[1] = texture.formatBytes[1];
        record.mipCount = texture.mipCount;
        return;
    }
    // Nobody asked for it.
    FreeSubstancePixels(static_cast<const uint8_t*>(texture.pixels));
}

// linkedData must not be null; ComputeMaterial has tested its handle before calling. While the
// budgets change, m_ActiveLinkedData reads null, and the new data is published only once its
// budget is raised.
void SubstanceSystem::ActivateLinkedData(SubstanceLinkedData* linkedData)
{
    // Under the handle mutex: the last release of the previous data waits
    // for its budget to be lowered instead of freeing it under us.
    Mutex::AutoLock lock(m_MaterialsByHandleMutex);
    SubstanceLinkedData* previous = m_ActiveLinkedData.exchange(nullptr);
    // Two linked data may share one engine handle. Lowering the budget of the previous one would
    // then act on the very handle raised next.
    if (previous != nullptr && previous != linkedData && previous->engineHandle != linkedData->engineHandle)
        SetMemoryBudget(previous, false);
    SetMemoryBudget(linkedData, true);
    m_ActiveLinkedData.store(linkedData);
}

void SubstanceSystem::SetMemoryBudget(SubstanceLinkedData* linkedData, bool active)
{
    SubstanceHandle* handle = EngineHandleOf(linkedData);
    if (handle == nullptr)
        return;
    int32_t level = active ? linkedData->activeBudgetLevel : linkedData->idleBudgetLevel;
    // An active level above 3 falls back to 0, so 5 becomes 0 while 3 stays; an idle level is used
    // as it stands.
    if (active && level > 3)
        level = 0;
    uint8_t record[kSubstanceHardwareRecordSize];
    FillSubstanceHardwareResources(record, m_ProcessorUsage, GetProcessorCount(), GetSubstanceMemoryBudget(level));
    if (substanceHandleSetHardwareResources(handle, 0, record, nullptr, 0) != kSubstanceErrorNone)
        ErrorString("Failed to set substance memory budget");
    // This compute call is made for the new resources, not for outputs. A failure of either call
    // is logged and leaves the caller running.
    if (substanceHandleCompute(handle, 0) != kSubstanceErrorNone)
        ErrorString("Failed to update substance memory budget");
}

// Lowers the budget first, because the linked data is reached through the state, which this
// function owns and deletes. m_ActiveLinkedData stays as it is; that works because
// ActivateLinkedData raises the budget again even for data that is already active.
void SubstanceSystem::FinishLinkBatch(ProceduralMaterialState* state)
{
    SetMemoryBudget(state->linkedData, false);
    TAVIX_DELETE(state, kMemSubstance);
}
