/*
 * Moves a controller constant and its announced size through a transfer, laying the blob out in
 * the owner's chained allocator, and answers null or a failure text. The transfer kind picks the
 * path at compile time: the remap passes the size alone, type tree generation walks a temporary,
 * and the others work on the owner's constant. After a read within bounds, the completion
 * functions descend from layers and machines to conditions and blend data and fill the pointers
 * left null. Completion has to follow the transfer, since only then do the arrays have their
 * lengths.
 */
#include "Runtime/Director/Constant/ControllerConstant.h"

#include <algorithm>

#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace kinovar
{
namespace
{
// What an empty constant takes in its blob at most (its three records with
// their alignment): the write of an owner without one reserves no more.
constexpr size_t kEmptyControllerBytes = sizeof(ControllerConstant) + sizeof(ValueArrayConstant) + sizeof(ValueArray) + 32;

template<class TransferFunction>
size_t StoredObjectSize(TransferFunction& transfer)
{
    // The span of the whole stored object, not what is left after the current read position.
    const CachedReader& reader = transfer.GetCachedReader();
    return reader.GetMaximumPosition() - reader.GetMinimumPosition();
}

template<class T>
bool EnsureRecord(OffsetPtr<T>& pointer, memory::Allocator& allocator)
{
    // A record already there is kept, so completing a constant twice adds nothing. A refused
    // allocation shows as a pointer still null.
    if (pointer.IsNull())
        pointer.Set(CreateBlobRecord<T>(&allocator));
    return !pointer.IsNull();
}

// Every element of a record array made, then completed.
template<class T, class Complete>
bool EnsureRecords(BlobArray<OffsetPtr<T>>& records, memory::Allocator& allocator, Complete complete)
{
    for (OffsetPtr<T>& record : records)
    {
        // The record must exist before it is dereferenced. Records that were present are completed
        // too, as their own pointers may be null; the first refusal leaves the later elements
        // untouched.
        if (!EnsureRecord(record, allocator) || !complete(*record))
            return false;
    }
    return true;
}

bool CompleteConditions(BlobArray<OffsetPtr<ConditionConstant>>& conditions, memory::Allocator& allocator)
{
    // A condition holds no pointers of its own, so making the record is enough.
    return EnsureRecords(conditions, allocator, [](ConditionConstant&) { return true; });
}

bool CompleteTransitions(BlobArray<OffsetPtr<TransitionConstant>>& transitions, memory::Allocator& allocator)
{
    return EnsureRecords(transitions, allocator, [&allocator](TransitionConstant& transition) {
        return CompleteConditions(transition.m_ConditionConstantArray, allocator);
    });
}

bool CompleteState(StateConstant& state, memory::Allocator& allocator)
{
    if (!CompleteTransitions(state.m_TransitionConstantArray, allocator))
        return false;
    return EnsureRecords(state.m_BlendTreeConstantArray, allocator, [&allocator](BlendTreeConstant& tree) {
        return EnsureRecords(tree.m_NodeArray, allocator, [&allocator](BlendTreeNodeConstant& node) {
            // All three are made whatever the node's blend type.
            return EnsureRecord(node.m_Blend1dData, allocator) && EnsureRecord(node.m_Blend2dData, allocator) &&
                   EnsureRecord(node.m_BlendDirectData, allocator);
        });
    });
}

bool CompleteStateMachine(StateMachineConstant& machine, memory::Allocator& allocator)
{
    return EnsureRecords(machine.m_StateConstantArray, allocator,
                         [&allocator](StateConstant& state) { return CompleteState(state, allocator); }) &&
           CompleteTransitions(machine.m_AnyStateTransitionConstantArray, allocator) &&
           EnsureRecords(machine.m_SelectorStateConstantArray, allocator, [&allocator](SelectorStateConstant& selector) {
               return EnsureRecords(selector.m_TransitionConstantArray, allocator,
                                    [&allocator](SelectorTransitionConstant& transition) {
                                        return CompleteConditions(transition.m_ConditionConstantArray, allocator);
                                    });
           });
}
}

// New records must come from the blob's own allocator to live as long as the blob; the transfer
// below passes its layout allocator.
bool CompleteControllerConstant(ControllerConstant& constant, memory::Allocator& allocator)
{
    return EnsureRecords(constant.m_LayerArray, allocator,
                         [&allocator](LayerConstant& layer) { return EnsureRecord(layer.m_SkeletonMask, allocator); }) &&
           EnsureRecords(constant.m_StateMachineArray, allocator,
                         [&allocator](StateMachineConstant& machine) { return CompleteStateMachine(machine, allocator); }) &&
           EnsureRecord(constant.m_Values, allocator) && EnsureRecord(constant.m_DefaultValues, allocator);
}

template<class TransferFunction>
const char* TransferControllerConstant(TransferFunction& transfer, ControllerConstant*& constant, uint32_t& size,
                                       memory::ChainedAllocator& allocator)
{
    memory::Allocator* previous = transfer.GetAllocator();
    memory::BlobLayoutAllocator layout(allocator);
    // The layout is local to this call, so the previous allocator has to be back in place before
    // returning; a new early return would leave the transfer with a dangling pointer.
    transfer.SetAllocator(&layout);
    // Comes first because the reservation below depends on it.
    transfer.Transfer(size, "m_ControllerSize");
    const char* failure = nullptr;
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        ControllerConstant temporary;
        transfer.Transfer(temporary, "m_Controller");
    }
    else if constexpr (!std::is_same_v<TransferFunction, ReferenceRemap>)
    {
        constexpr bool kReading = TransferFunction::kIsReading;
        if (constant == nullptr)
        {
            // The announced size only sizes the first block: never past what
            // the stored object holds when reading, never past an empty
            // constant when writing one.
            size_t reservation = size;
            // With 1200 bytes stored, an announced 800 reserves 800, while an announced 5000
            // reserves nothing and the blob grows as records are read.
            if constexpr (kReading)
                reservation = size <= StoredObjectSize(transfer) ? size : 0;
            else
                reservation = std::min<size_t>(size, kEmptyControllerBytes);
            allocator.Reserve(reservation);
            // Set through the caller's reference, so the owner holds the constant even when a
            // failure is answered.
            constant = CreateBlobRecord<ControllerConstant>(&layout);
        }
        if (constant != nullptr)
            transfer.Transfer(*constant, "m_Controller");
        else
        {
            // Without a constant the fields still pass through the transfer, on a temporary
            // dropped at the end of this block.
            ControllerConstant temporary;
            transfer.Transfer(temporary, "m_Controller");
        }
        if constexpr (kReading)
        {
            // Completion is skipped for data out of bounds, so such a constant may keep null
            // pointers.
            if (transfer.GetCachedReader().IsOutOfBounds())
                failure = "its data runs past the end of the stored controller";
            else if (constant != nullptr)
                CompleteControllerConstant(*constant, layout);
        }
        // Tested after completion, which allocates too; this message replaces the one about
        // bounds.
        if (layout.Failed())
            failure = "not enough memory for its data";
    }
    transfer.SetAllocator(previous);
    return failure;
}

void RegisterControllerConstantFieldRenames()
{
    RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    // The alias names its type: a transition has an "m_ID" of its own that must stay.
    RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
}

// The template is defined only in this source, so a further transfer kind needs its own line here
// to link.
template const char* TransferControllerConstant(BinaryWrite&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&);
template const char* TransferControllerConstant(BinaryRead&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&);
template const char* TransferControllerConstant(ReferenceRemap&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&);
template const char* TransferControllerConstant(TypeTreeGenerate&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&);
template const char* TransferControllerConstant(BinaryReadSwapped&, ControllerConstant*&, uint32_t&,
                                                memory::ChainedAllocator&);
template const char* TransferControllerConstant(VersionedRead&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&);
}
