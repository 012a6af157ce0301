// The stand-in linker: pushed assemblies become graph instances whose
// identifiers are kept unless they clash with one pushed before (then they
// are renumbered and the context's callback told); shuffles make new outputs
// over the pushed ones; Link writes the linked graph text.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Platform/Substance/SubstanceKit.h"
#include "Runtime/Platform/Substance/SubstanceKitGraph.h"
#include "Runtime/Platform/Substance/SubstanceKitHooks.h"

// Handles keep a pointer to their context and read the callback at each clash, so the context has
// to outlive them and a callback set late still takes effect.
struct SubstanceLinkerContext
{
    SubstanceLinkerIdentifierCallback identifierCallback = nullptr;
};

// Collects everything pushed until Link. Instances and outputs are only ever appended, which keeps
// the indices in selected valid.
struct SubstanceLinkerHandle
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceKitLinkedGraph graph; // every pushed instance, every shuffled output
    // Identifiers taken so far. Inputs, pushed outputs and shuffled outputs share this one set, so
    // a number names a single thing in the whole linked graph.
    std::set<uint32_t> used;
    uint32_t nextIdentifier = 1;
    // Being an ordered set, it drops repeated selections and links outputs in the order they were
    // made, not the order they were selected.
    std::set<uint32_t> selected; // indices of graph.outputs
    // Owns the bytes that Link returns.
    std::string linked;

    // Returns wanted if it is free, otherwise a fresh number, and reports the change. If 5 is
    // claimed twice in a new handle, the first call returns 5 and the second returns 6 and calls
    // back with 5 and 6. A wanted of 0 asks for a fresh number and is not reported.
    uint32_t Claim(uint32_t wanted, int32_t kind)
    {
        if (wanted != 0 && used.insert(wanted).second)
        {
            // Keeps fresh numbers above those claimed. For the largest 32-bit value wanted + 1
            // wraps to 0, and max then leaves the counter as it was.
            nextIdentifier = std::max(nextIdentifier, wanted + 1);
            return wanted;
        }
        // Zero is skipped because it means "none" and the parser refuses it; the counter can reach
        // it by wrapping.
        while (used.count(nextIdentifier) != 0 || nextIdentifier == 0)
            ++nextIdentifier;
        const uint32_t given = nextIdentifier++;
        used.insert(given);
        if (context->identifierCallback != nullptr && wanted != 0)
            context->identifierCallback(kind, wanted, given);
        return given;
    }

    // Looks only at sources of pushed instances, so an output made by a shuffle cannot serve as
    // the source of another shuffle.
    bool IsPushedOutput(uint32_t identifier) const
    {
        for (const SubstanceKitGraph& instance : graph.instances)
            for (const SubstanceKitSource& source : instance.sources)
                if (source.identifier == identifier)
                    return true;
        return false;
    }
};

int32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t platform)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallLinkerContextInit))
        return failure;
    // Version and platform must match the kit's own constants exactly; nothing is allocated
    // otherwise.
    if (context == nullptr || version != kSubstanceLinkerVersion || platform != kSubstanceLinkerPlatform)
        return kSubstanceErrorInvalidArgument;
    *context = TAVIX_NEW(SubstanceLinkerContext, kMemSubstance)();
    return kSubstanceErrorNone;
}

int32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t slot,
                                          SubstanceLinkerIdentifierCallback callback)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallLinkerSetCallback))
        return failure;
    if (context == nullptr || slot != kSubstanceLinkerCallbackIdentifier)
        return kSubstanceErrorInvalidArgument;
    // Replaces the previous callback. Null is allowed and turns reporting off, as Claim tests for
    // it.
    context->identifierCallback = callback;
    return kSubstanceErrorNone;
}

int32_t substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    TAVIX_DELETE(context, kMemSubstance);
    return kSubstanceErrorNone;
}

int32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallLinkerHandleInit))
        return failure;
    if (handle == nullptr || context == nullptr)
        return kSubstanceErrorInvalidArgument;
    *handle = TAVIX_NEW(SubstanceLinkerHandle, kMemSubstance)();
    (*handle)->context = context;
    return kSubstanceErrorNone;
}

int32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    TAVIX_DELETE(handle, kMemSubstance);
    return kSubstanceErrorNone;
}

int32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallPushAssembly))
        return failure;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    // Parsed into a local list first, so bad text leaves the handle and its identifiers unchanged.
    std::vector<SubstanceKitGraph> graphs;
    if (!ParseSubstanceKitAssembly(bytes, size, graphs))
        return kSubstanceErrorBadGraph;
    for (SubstanceKitGraph& graph : graphs)
    {
        // Outputs claim before inputs, so within a graph an output keeps a number that both use.
        // With output 3 and input 3 in a new handle, the output stays 3 and the input becomes 4,
        // which the callback reports.
        for (SubstanceKitSource& source : graph.sources)
            source.identifier = handle->Claim(source.identifier, kSubstanceLinkerOutputIdentifier);
        for (SubstanceKitInput& input : graph.inputs)
            input.identifier = handle->Claim(input.identifier, kSubstanceLinkerInputIdentifier);
        handle->graph.instances.push_back(graph);
    }
    return kSubstanceErrorNone;
}

int32_t substanceLinkerHandleSetOutputFormat(SubstanceLinkerHandle* handle, uint32_t* newIdentifier,
                                             uint32_t formatCode, int32_t mipSetting, uint32_t mode,
                                             const SubstanceLinkerShuffle* shuffle)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallSetOutputFormat))
        return failure;
    if (handle == nullptr || newIdentifier == nullptr || shuffle == nullptr || mode != 2 || mipSetting < 0 ||
        mipSetting > 32)
        return kSubstanceErrorInvalidArgument;
    // Every channel is checked before an identifier is claimed, so a refused call uses up no
    // number and adds no output.
    for (const SubstanceLinkerChannel& channel : shuffle->channels)
        if (!handle->IsPushedOutput(channel.sourceIdentifier) || channel.sourceChannel > 3)
            return kSubstanceErrorUnknownIdentifier;
    SubstanceKitLinkedOutput output;
    output.identifier = handle->Claim(0, kSubstanceLinkerOutputIdentifier);
    // The base is the source that feeds the most channels. Sources 10, 10, 10, 12 give 10. The
    // strict comparison keeps the earlier one on a tie, so 10, 12, 12, 10 also gives 10. The base
    // matters later: outputs are selected and queued by it, and its instance sets the rendered
    // size.
    int32_t bestCount = 0;
    for (const SubstanceLinkerChannel& channel : shuffle->channels)
    {
        int32_t count = 0;
        for (const SubstanceLinkerChannel& other : shuffle->channels)
            count += other.sourceIdentifier == channel.sourceIdentifier ? 1 : 0;
        if (count > bestCount)
        {
            bestCount = count;
            output.base = channel.sourceIdentifier;
        }
    }
    output.formatCode = formatCode;
    output.mipSetting = mipSetting;
    output.shuffle = *shuffle;
    handle->graph.outputs.push_back(output);
    *newIdentifier = output.identifier;
    return kSubstanceErrorNone;
}

int32_t substanceLinkerHandleSetInputConstant(SubstanceLinkerHandle* handle, uint32_t inputIdentifier,
                                              const int32_t values[4])
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallSetInputConstant))
        return failure;
    if (handle == nullptr || values == nullptr)
        return kSubstanceErrorInvalidArgument;
    // Expects the identifier as it stands after any renumbering. Claim makes it unique, so the
    // first match is the only one.
    for (SubstanceKitGraph& instance : handle->graph.instances)
        for (SubstanceKitInput& input : instance.inputs)
            if (input.identifier == inputIdentifier)
            {
                for (int i = 0; i < 4; ++i)
                    input.values[i] = float(values[i]);
                // The flag travels in the linked text and makes the engine ignore later values
                // pushed for this input, while still reporting success.
                input.constant = true;
                return kSubstanceErrorNone;
            }
    return kSubstanceErrorUnknownIdentifier;
}

int32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t identifier)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallSelectOutputs))
        return failure;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    // Clears the whole selection and ignores identifier. Selecting one adds to what is already
    // selected, so a caller that wants a fresh choice clears first.
    if (mode == kSubstanceLinkerSelectNone)
    {
        handle->selected.clear();
        return kSubstanceErrorNone;
    }
    if (mode != kSubstanceLinkerSelectOne)
        return kSubstanceErrorInvalidArgument;
    bool found = false;
    // Selects every output whose base matches, which can be more than one. Only outputs that exist
    // now are seen, so formats must be set before selecting.
    for (size_t i = 0; i < handle->graph.outputs.size(); ++i)
        if (handle->graph.outputs[i].base == identifier)
        {
            handle->selected.insert(uint32_t(i));
            found = true;
        }
    return found ? kSubstanceErrorNone : kSubstanceErrorUnknownIdentifier;
}

int32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const uint8_t** bytes, size_t* size)
{
    if (int32_t failure = SubstanceKitEnterCall(kSubstanceCallLink))
        return failure;
    if (handle == nullptr || bytes == nullptr || size == nullptr)
        return kSubstanceErrorInvalidArgument;
    SubstanceKitLinkedGraph linked;
    // All instances are written, even those that no selected output uses, so the selection does
    // not shift the engine's input indices. With nothing selected the text simply has no output
    // lines and the call still succeeds.
    linked.instances = handle->graph.instances;
    for (uint32_t index : handle->selected)
        linked.outputs.push_back(handle->graph.outputs[index]);
    // The text is kept in the handle because the caller receives a bare pointer to it. That
    // pointer is good until the next Link on this handle or its release.
    handle->linked = WriteSubstanceKitLinkedGraph(linked);
    *bytes = reinterpret_cast<const uint8_t*>(handle->linked.data());
    *size = handle->linked.size();
    return kSubstanceErrorNone;
}
