/*
 * Links the graphs of a list of material states into one graph and gives the states a shared
 * SubstanceLinkedData with an engine handle on it. PackSubstances drives this: it pushes
 * assemblies, sets output formats and constants state by state, then selects outputs, links once
 * and looks up the inputs in the result. Identifiers changed by the linker arrive through a
 * callback that finds its state in a static, so two runs must not overlap. A state that fails is
 * marked broken and left out, while a failure in a shared step marks the whole batch.
 */
#include "Runtime/Materials/SubstanceLinking.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/ProceduralMaterial.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The state being pushed, for the linker's identifier callback.
ProceduralMaterialState* s_LinkingState = nullptr;

// The callback receives no user pointer, so the target comes from the static; with none set the
// report is dropped.
void OnSubstanceLinkerIdentifier(int32_t kind, uint32_t oldIdentifier, uint32_t newIdentifier)
{
    if (s_LinkingState != nullptr)
        ApplySubstanceLinkedIdentifier(*s_LinkingState, kind, oldIdentifier, newIdentifier);
}

int32_t TruncatedInt(float value)
{
    return std::isfinite(value) && std::fabs(value) < 2.0e9f ? int32_t(value) : 0;
}

void MarkBroken(ProceduralMaterialState& state)
{
    state.flags |= kSubstanceBroken;
}

void MarkAllBroken(std::vector<ProceduralMaterialState*>& states)
{
    for (ProceduralMaterialState* state : states)
        MarkBroken(*state);
}

// The linker objects of one PackSubstances run, released on every way out,
// and the packages' per-batch push records cleared with them.
struct SubstanceLinkerSession
{
    // Refers to the caller's list, which must outlive the session. Release walks it again, so
    // states that were skipped or broken are reset too.
    std::vector<ProceduralMaterialState*>& states;
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* handle = nullptr;

    explicit SubstanceLinkerSession(std::vector<ProceduralMaterialState*>& list) : states(list) {}
    ~SubstanceLinkerSession()
    {
        Release();
        s_LinkingState = nullptr;
    }
    // Can run twice, from PackSubstances and then from the destructor, because the pointers are
    // nulled at the end.
    void Release()
    {
        for (ProceduralMaterialState* state : states)
            if (state->packageData != nullptr)
            {
                // Left set, this would make the next run skip the push into its own, still empty,
                // linker handle.
                state->packageData->pushed = false;
                state->packageData->pushedNames.clear();
            }
        // The handle was made from the context, so it is released first.
        if (handle != nullptr)
            substanceLinkerHandleRelease(handle);
        if (context != nullptr)
            substanceLinkerContextRelease(context);
        handle = nullptr;
        context = nullptr;
    }
};

// Learns the inputs' identifiers of a state that never had them: the
// package's graphs linked alone and described by a temporary handle.
bool LearnInputIdentifiers(ProceduralMaterialState& state, SubstanceContext* engineContext)
{
    const SubstancePackageData* package = state.packageData;
    if (package == nullptr)
        return false;
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    // The chain stops at the first failure; the releases at the end check for null and so cover
    // whatever had been made by then.
    bool ok = substanceLinkerContextInit(&context, kSubstanceLinkerVersion, kSubstanceLinkerPlatform) == 0 &&
              substanceLinkerHandleInit(&linker, context) == 0 &&
              substanceLinkerHandlePushAssemblyMemory(linker, package->assembly.data(), package->assembly.size()) == 0;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    ok = ok && substanceLinkerHandleLink(linker, &bytes, &size) == 0;
    if (ok)
    {
        // The handle wants 8-aligned bytes: a copy in 8-byte words.
        std::vector<uint64_t> aligned((size + 7) / 8);
        // The word count is rounded up, so 20 bytes get 3 words and the copy fits; the handle is
        // still told the exact size.
        std::memcpy(aligned.data(), bytes, size);
        SubstanceHandle* handle = nullptr;
        if (substanceHandleInit(&handle, engineContext, aligned.data(), size, nullptr) == 0)
        {
            for (SubstanceInput& input : state.inputs)
            {
                SubstanceInputDesc desc = {};
                // internalIndex is read here as a position in the package's own graph, which is
                // why that graph is linked alone. PackSubstances later overwrites it with the
                // position in the batch's graph. An input without a description keeps its
                // identifier.
                if (substanceHandleGetInputDesc(handle, input.internalIndex, &desc) == 0)
                    input.internalIdentifier = desc.identifier;
            }
            substanceHandleRelease(handle);
        }
    }
    if (linker != nullptr)
        substanceLinkerHandleRelease(linker);
    if (context != nullptr)
        substanceLinkerContextRelease(context);
    return ok;
}
}

// PackSubstances asks this twice, and the answers must agree: an input fixed as a constant before
// linking may be absent from the linked graph without that being an error.
bool IsSubstanceLinkedGraphConstant(const SubstanceInput& input)
{
    return input.name == "$outputsize" || input.name == "$randomseed";
}

// Formats not listed get 0. ARGB32 is among them; its channel order comes from the shuffle
// instead.
uint32_t GetSubstanceLinkerFormatCode(int32_t textureFormat)
{
    switch (textureFormat)
    {
    case kTexFormatDXT1:
        return 1;
    case kTexFormatDXT5:
        return 17;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return 7;
    case kTexFormatETC_RGB4:
        return 11;
    default:
        return 0;
    }
}

SubstanceLinkerShuffle MakeSubstanceOutputShuffle(const SubstanceTextureOutput& output, uint32_t id)
{
    // In R, G, B, A order; ARGB32 outputs put alpha first.
    SubstanceLinkerChannel channels[4];
    // One switch covers the whole shuffle. It stays 1 for usage modes 3 and 4, since both reverse
    // the levels of at least one channel.
    uint32_t levelsUsed = 1;
    if (output.usageMode == 3)
    {
        channels[0] = channels[1] = channels[2] = {id, 1, 1.0f, 0.0f};
        channels[3] = {id, 0, 0.0f, 1.0f};
    }
    else if (output.usageMode == 4)
    {
        // Channels stay in place and the second alone has its levels reversed, 1 to 0.
        channels[0] = {id, 0, 0.0f, 1.0f};
        channels[1] = {id, 1, 1.0f, 0.0f};
        channels[2] = {id, 2, 0.0f, 1.0f};
        channels[3] = {id, 3, 0.0f, 1.0f};
    }
    else
    {
        // The low half of alphaSourceUID is the linked identifier. If it is 0, or no alpha source
        // is set, the alpha comes from the output itself.
        const uint32_t alphaLinked = uint32_t(output.alphaSourceUID);
        const uint32_t source = output.alphaSource != 0 && alphaLinked != 0 ? alphaLinked : id;
        levelsUsed = output.alphaSourceIsInverted ? 1 : 0;
        // The colour channels map straight through (levels read only for an
        // inverted alpha).
        const float b = output.alphaSourceIsInverted ? 1.0f : 0.0f;
        // With an inverted alpha the levels apply to the colour channels as well, so these need
        // the neutral pair 0, 1.
        for (uint32_t c = 0; c < 3; ++c)
            channels[c] = {id, c, 0.0f, b};
        // A grayscale source has its value in channel 0, others are read from channel 3. The pair
        // 1, 0 does the inversion.
        channels[3] = {source, output.alphaSourceIsGrayscale ? 0u : 3u, output.alphaSourceIsInverted ? 1.0f : 0.0f,
                       0.0f};
    }
    SubstanceLinkerShuffle shuffle = {};
    static const int kRGBAOrder[4] = {0, 1, 2, 3};
    static const int kARGBOrder[4] = {3, 0, 1, 2};
    const int* order = output.textureFormat == kTexFormatARGB32 ? kARGBOrder : kRGBAOrder;
    // The order table is indexed by destination: for ARGB32, slot 0 takes channels[3], the alpha,
    // and slot 1 takes channels[0], the red.
    for (int i = 0; i < 4; ++i)
        shuffle.channels[i] = channels[order[i]];
    shuffle.levelsUsed = levelsUsed;
    return shuffle;
}

// Expects the low halves of the output and alpha source UIDs to hold current linker identifiers.
// Stops at the first error and returns its code; outputs handled before that keep their new
// identifiers.
int32_t ShuffleOutputs(SubstanceLinkerHandle* handle, std::vector<SubstanceTextureOutput>& outputs,
                       std::vector<SubstanceInput>& inputs)
{
    for (SubstanceTextureOutput& output : outputs)
    {
        const uint32_t id = uint32_t(output.substanceTextureUID);
        // Kept because PackSubstances later selects the output by this identifier, while
        // substanceTextureUID moves on to the new one.
        output.linkedOutputIdentifier = id;
        const SubstanceLinkerShuffle shuffle = MakeSubstanceOutputShuffle(output, id);
        uint32_t newIdentifier = 0;
        const int32_t code = substanceLinkerHandleSetOutputFormat(
            handle, &newIdentifier, GetSubstanceLinkerFormatCode(output.textureFormat), output.mipmaps, 2, &shuffle);
        if (code != kSubstanceErrorNone)
            return code;
        // Replaces the low 32 bits alone: 0x0000000500000005 with a new identifier of 9 becomes
        // 0x0000000500000009.
        output.substanceTextureUID = (output.substanceTextureUID & ~uint64_t(0xffffffffu)) | newIdentifier;
        // If this output is 3 and its alpha source 7, an input whose set contains 7 gains 3.
        // Packing again adds no duplicates, since the set ignores a repeated insert.
        if (output.alphaSource != 0)
        {
            // The input now alters this output through its alpha.
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(output.GetAlphaSourceIdentifier()) != 0)
                    input.alteredTexturesUID.insert(output.GetOutputIdentifier());
        }
    }
    return kSubstanceErrorNone;
}

void PackSubstances(std::vector<ProceduralMaterialState*>& states, SubstanceContext* engineContext)
{
    if (states.empty())
        return;
    // Declared before the first linker call, so each return below releases the linker objects and
    // clears the push records.
    SubstanceLinkerSession session(states);
    if (substanceLinkerContextInit(&session.context, kSubstanceLinkerVersion, kSubstanceLinkerPlatform) != 0 ||
        substanceLinkerContextSetCallback(session.context, kSubstanceLinkerCallbackIdentifier,
                                          &OnSubstanceLinkerIdentifier) != 0 ||
        substanceLinkerHandleInit(&session.handle, session.context) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        MarkAllBroken(states);
        return;
    }

    std::vector<ProceduralMaterialState*> batch;
    for (ProceduralMaterialState* state : states)
    {
        if ((state->flags & kSubstanceBroken) != 0 || state->loadingBehavior == kSubstanceLoadBaked)
            continue;
        const InstanceID id = state->materialInstanceID;
        // Has to be set before this state's first call on the shared linker handle, as the
        // identifier callback writes to whatever state is named here.
        s_LinkingState = state;
        // An earlier run may have left linked identifiers in the low half; packing starts again
        // from the graph's own.
        for (SubstanceTextureOutput& output : state->outputs)
            output.substanceTextureUID = (output.substanceTextureUID & ~uint64_t(0xffffffffu)) |
                                         output.GetOutputIdentifier();
        // The first input stands for the rest: an identifier of 0 there means they still have to
        // be learned.
        if (!state->inputs.empty() && state->inputs[0].internalIdentifier == 0 &&
            !LearnInputIdentifiers(*state, engineContext))
        {
            ErrorStringObject("Failed to initialize substance linker", id);
            MarkBroken(*state);
            continue;
        }
        // Must come before the push: the callback may then replace linkedIdentifier, and a later
        // reset would lose that. The alpha sources below follow the same rule.
        for (SubstanceInput& input : state->inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (SubstanceTextureOutput& output : state->outputs)
            output.alphaSourceUID = (output.alphaSourceUID & ~uint64_t(0xffffffffu)) |
                                    output.GetAlphaSourceIdentifier();

        SubstancePackageData* package = state->packageData;
        if (package == nullptr)
        {
            ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", id);
            MarkBroken(*state);
            continue;
        }
        // A second material of one prototype needs an instance of its own.
        if (!package->pushed || package->pushedNames.count(state->prototypeName) != 0)
        {
            // States with the prototype names A, B, A on one package push at the first and third:
            // B finds the assembly pushed and its name unused, while the second A would collide
            // with the first.
            if (substanceLinkerHandlePushAssemblyMemory(session.handle, package->assembly.data(),
                                                        package->assembly.size()) != 0)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", id);
                MarkBroken(*state);
                continue;
            }
        }
        package->pushed = true;
        package->pushedNames.insert(state->prototypeName);

        // Comes after the push, when the callback has had its chance to put the linked identifiers
        // into the outputs.
        const int32_t code = ShuffleOutputs(session.handle, state->outputs, state->inputs);
        if (code != 0)
        {
            ErrorStringObject(FormatString("Failed to pack substance (ShuffleOutputs, %d)", code).c_str(), id);
            MarkBroken(*state);
            continue;
        }
        // Fixes the size and seed inputs in the graph itself. A refused constant ends the loop
        // without marking the state broken, so it still joins the batch.
        if ((state->flags & kSubstanceConstantOutputSize) != 0)
        {
            for (const SubstanceInput& input : state->inputs)
            {
                if (!IsSubstanceLinkedGraphConstant(input))
                    continue;
                const int32_t values[4] = {TruncatedInt(input.value.scalar[0]), TruncatedInt(input.value.scalar[1]),
                                           TruncatedInt(input.value.scalar[2]), TruncatedInt(input.value.scalar[3])};
                if (substanceLinkerHandleSetInputConstant(session.handle, input.linkedIdentifier, values) != 0)
                    break;
            }
        }
        batch.push_back(state);
    }
    // Reports arriving during selection and linking are dropped; the identifiers stay as the loop
    // above left them.
    s_LinkingState = nullptr;

    if (!batch.empty())
    {
        // Starts from an empty selection, so that outputs which arrived with an assembly but are
        // not named below stay out of the link.
        if (substanceLinkerHandleSelectOutputs(session.handle, kSubstanceLinkerSelectNone, 0) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            MarkAllBroken(batch);
            return;
        }
        // Walks backwards because a failing state is erased: removing index 1 of 3 shifts only
        // index 2, which has been visited. The test i-- > 0 also ends cleanly with an unsigned
        // index.
        for (size_t i = batch.size(); i-- > 0;)
        {
            ProceduralMaterialState& state = *batch[i];
            for (const SubstanceTextureOutput& output : state.outputs)
            {
                const int32_t code = substanceLinkerHandleSelectOutputs(session.handle, kSubstanceLinkerSelectOne,
                                                                        output.linkedOutputIdentifier);
                if (code != 0)
                {
                    ErrorStringObject(
                        FormatString("Failed to pack substance (Substance_Linker_Select_Select, %d)", code).c_str(),
                        state.materialInstanceID);
                    MarkBroken(state);
                    batch.erase(batch.begin() + i);
                    break;
                }
            }
        }
    }
    if (batch.empty())
        return;

    SubstanceLinkedData* linked = SubstanceLinkedData::Create(); // the hold
    const InstanceID firstID = batch[0]->materialInstanceID;
    ProceduralMaterialState& first = *batch[0];
    // The package may keep a graph for one prototype only when it was linked alone; a larger
    // batch's graph would contain other materials too.
    const bool ownGraph = batch.size() == 1 && (first.flags & kSubstanceOwnLinkedGraph) != 0;
    SubstancePackageData* package = first.packageData;
    // package cannot be null here, since states without one never entered the batch.
    const bool stored = ownGraph && package->HasLinkedData(first.prototypeName);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // A stored graph makes linking unnecessary; bytes then stays null and is not read below.
    if (!stored && substanceLinkerHandleLink(session.handle, &bytes, &size) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", firstID);
        MarkAllBroken(batch);
        // This is the sole reference so far, so the record is deleted here.
        linked->Release();
        return;
    }
    bool copied = true;
    // StoreLinkedData runs only if nothing is stored yet, so it never replaces bytes that another
    // linked record may point at.
    if (ownGraph && (stored || package->StoreLinkedData(first.prototypeName, bytes, size)))
    {
        size_t storedSize = 0;
        const uint8_t* graph = package->GetLinkedData(first.prototypeName, &storedSize);
        linked->UsePackageData(graph, storedSize);
    }
    else
    {
        // A failed store costs only the reuse: the record takes a private copy and the material is
        // still linked.
        if (ownGraph)
            WarningString(FormatString("Failed to save SBSBIN data for material %s", first.prototypeName.c_str()).c_str());
        copied = linked->CopyData(bytes, size);
    }
    if (!copied)
    {
        ErrorString("Could not allocate memory for Substance linked data");
        MarkAllBroken(batch);
        linked->Release();
        return;
    }
    // The linked bytes have been copied by now, so the linker objects can go before the engine
    // opens the graph.
    session.Release();

    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, engineContext, linked->GetData(), linked->GetDataSize(), nullptr) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", firstID);
        MarkAllBroken(batch);
        linked->Release();
        return;
    }
    // From here on the record's destructor releases the handle, so no later path does so itself.
    linked->engineHandle = handle;

    for (ProceduralMaterialState* state : batch)
    {
        bool error = false;
        for (SubstanceInput& input : state->inputs)
        {
            // 0xffffffff marks an input not found yet. The old index belonged to another graph and
            // must not survive.
            input.internalIndex = 0xffffffffu;
            for (uint32_t index = 0;; ++index)
            {
                SubstanceInputDesc desc = {};
                // The input count is not asked for; the first index without a description ends the
                // search.
                if (substanceHandleGetInputDesc(handle, index, &desc) != 0)
                    break;
                if (desc.identifier == input.linkedIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            }
            // A missing input breaks the state unless it was eligible to be fixed as a constant
            // before linking.
            if (input.internalIndex == 0xffffffffu &&
                !((state->flags & kSubstanceConstantOutputSize) != 0 && IsSubstanceLinkedGraphConstant(input)))
                error = true;
        }
        if (error)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", state->materialInstanceID);
            MarkBroken(*state);
            continue;
        }
        // Takes a reference for this state and releases the linked data it held before.
        state->SetLinkedData(linked);
        // The flag records that this state has raised the counter, so the two must change
        // together; one raise belongs to one state.
        linked->generationCounter.fetch_add(1);
        state->flags |= kSubstanceHoldsGenerationCounter;
    }
    // Drops the creation hold. If no state took a reference, this deletes the record along with
    // its handle.
    linked->Release();
}
