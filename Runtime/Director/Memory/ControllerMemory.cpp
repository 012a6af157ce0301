/*
 * Builds, releases, flattens and restores the run-time memory of a controller. A memory starts as
 * separate records from CreateControllerMemory; FlattenControllerMemory or RestoreControllerMemory
 * turns it into one block, both by way of WriteFlatControllerMemory. The flat size kept by the
 * caller is the only mark of which form a memory has, so it must travel with the pointer and be
 * replaced by the size these functions return. A wrong size would make ReleaseControllerMemory
 * choose the wrong way to free it.
 */
#include "Runtime/Director/Memory/ControllerMemory.h"

#include <cstring>

#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/FlatWriting.h"
#include "Runtime/Director/Memory/ValueArrays.h"

namespace kinovar
{
namespace
{
// The caller writes the offset pointer first, and the record lands where it leads. The result is
// read back as a StateMachineMemory, so the writes must follow the order and types of its fields;
// a field added to the struct needs its write at the same place here.
void WriteFlatStateMachineMemory(BlobWrite& writer, const StateMachineMemory& memory)
{
    const bool opens = writer.NextFieldOpensBlock();
    // Push and Pop hang on the same flag, so the writer's nesting stays balanced whether or not
    // this record opens a block.
    if (opens)
        writer.Push(sizeof(StateMachineMemory), &memory, alignof(StateMachineMemory));
    flat_writing::WriteArray(writer, memory.m_MotionSetAutoWeightArray);
    writer.TransferScalar(memory.m_CurrentStateIndex);
    writer.TransferScalar(memory.m_NextStateIndex);
    writer.TransferScalar(memory.m_ExitStateIndex);
    writer.TransferScalar(memory.m_TransitionIndex);
    writer.TransferScalar(memory.m_TransitionSourceStateIndex);
    writer.TransferScalar(memory.m_TransitionType);
    for (float value : {memory.m_CurrentStatePreviousTime, memory.m_NextStatePreviousTime, memory.m_CurrentStateDuration,
                        memory.m_NextStateDuration, memory.m_ExitStateDuration, memory.m_CurrentStateSpeedModifier,
                        memory.m_NextStateSpeedModifier, memory.m_ExitStateSpeedModifier, memory.m_TransitionStartTime,
                        memory.m_TransitionTime, memory.m_TransitionDuration, memory.m_TransitionOffset})
        writer.TransferScalar(value);
    writer.TransferScalar(memory.m_InInterruptedTransition);
    writer.TransferScalar(memory.m_InTransition);
    writer.TransferScalar(memory.m_InDynamicTransition);
    writer.TransferScalar(memory.m_ActiveGotoState);
    writer.TransferScalar(memory.m_FixedTransition);
    if (opens)
        writer.Pop();
}
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine, memory::Allocator& allocator)
{
    StateMachineMemory* memory = CreateBlobRecord<StateMachineMemory>(&allocator);
    if (memory == nullptr)
        return nullptr;
    if (!ResizeBlobArray(memory->m_MotionSetAutoWeightArray, machine.m_MotionSetCount, &allocator))
    {
        // Only the record exists at this point, so it is all there is to give back.
        allocator.Deallocate(memory);
        return nullptr;
    }
    memory->m_CurrentStateIndex = machine.m_DefaultState;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The array goes first, because its pointer is stored inside the record freed below.
    if (!memory->m_MotionSetAutoWeightArray.data.IsNull())
        allocator.Deallocate(memory->m_MotionSetAutoWeightArray.data.Get());
    allocator.Deallocate(memory);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* memory = CreateBlobRecord<ControllerMemory>(&allocator);
    if (memory == nullptr)
        return nullptr;
    // Once complete turns false, the later steps are skipped and the single exit below cleans up.
    bool complete = ResizeBlobArray(memory->m_StateMachineMemory, constant.m_StateMachineArray.count, &allocator) &&
                    ResizeBlobArray(memory->m_LayerWeights, constant.m_LayerArray.count, &allocator);
    for (uint32_t i = 0; complete && i < constant.m_StateMachineArray.count; ++i)
    {
        StateMachineMemory* machine = CreateStateMachineMemory(*constant.m_StateMachineArray[i], allocator);
        // Stored even when null: DestroyControllerMemory walks these entries and passes over a
        // null one, so a half-built memory can be torn down the same way as a full one.
        memory->m_StateMachineMemory[i].Set(machine);
        complete = machine != nullptr;
    }
    for (uint32_t i = 0; complete && i < constant.m_LayerArray.count; ++i)
        memory->m_LayerWeights[i] = constant.m_LayerArray[i]->m_DefaultWeight;
    // A constant without a value table leaves m_Values null, and a table without defaults keeps
    // the values as CreateValueArray made them.
    if (complete && !constant.m_Values.IsNull())
    {
        ValueArray* values = CreateValueArray(*constant.m_Values, allocator);
        memory->m_Values.Set(values);
        complete = values != nullptr;
        if (complete && !constant.m_DefaultValues.IsNull())
            CopyValueArray(*constant.m_DefaultValues, *values);
    }
    if (!complete)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// For separate records only. Children are released before the arrays that point to them, and the
// controller record last, since each step still reads pointers held by the next.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (OffsetPtr<StateMachineMemory>& machine : memory->m_StateMachineMemory)
        DestroyStateMachineMemory(machine.Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    if (!memory->m_LayerWeights.data.IsNull())
        allocator.Deallocate(memory->m_LayerWeights.data.Get());
    if (!memory->m_StateMachineMemory.data.IsNull())
        allocator.Deallocate(memory->m_StateMachineMemory.data.Get());
    allocator.Deallocate(memory);
}

void ReleaseControllerMemory(ControllerMemory* memory, size_t flatSize, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // In a flat memory the inner pointers lead into the same block. Freeing them one by one would
    // hand the allocator addresses it did not give out.
    if (flatSize != 0)
        allocator.Deallocate(memory);
    else
        DestroyControllerMemory(memory, allocator);
}

size_t WriteFlatControllerMemory(const ControllerMemory& memory, dynamic_array<uint8_t>& buffer)
{
    buffer.clear();
    {
        // The inner scope ends the writer's life before the buffer's size is read.
        BlobWrite writer(buffer, 0, kFlatWritingPlatform);
        writer.Push(sizeof(ControllerMemory), &memory, alignof(ControllerMemory));
        const BlobArray<OffsetPtr<StateMachineMemory>>& machines = memory.m_StateMachineMemory;
        writer.TransferScalar(machines.count);
        writer.AlignPosition(8);
        writer.TransferOffsetPtr(machines.count > 0, nullptr, 8);
        if (machines.count > 0)
        {
            // The whole pointer array is opened before any machine is written. Two machines take
            // 16 bytes of offsets here, and their records follow behind the array instead of
            // between its entries.
            writer.Push(size_t(machines.count) * sizeof(OffsetPtr<StateMachineMemory>), machines.begin(), 8);
            for (const OffsetPtr<StateMachineMemory>& machine : machines)
            {
                writer.AlignPosition(8);
                writer.TransferOffsetPtr(!machine.IsNull(), nullptr, alignof(StateMachineMemory));
                if (!machine.IsNull())
                    WriteFlatStateMachineMemory(writer, *machine);
            }
            writer.Pop();
        }
        flat_writing::WriteArray(writer, memory.m_LayerWeights);
        writer.AlignPosition(8);
        writer.TransferOffsetPtr(!memory.m_Values.IsNull(), nullptr, alignof(ValueArray));
        if (!memory.m_Values.IsNull())
            flat_writing::WriteValueArray(writer, *memory.m_Values);
        // These come after the value array's pointer, as in the struct; the array's contents went
        // to their own block.
        writer.TransferScalar(memory.m_FirstEval);
        writer.TransferScalar(memory.m_InPlayback);
        writer.Pop();
    }
    return buffer.size();
}

size_t FlattenControllerMemory(ControllerMemory*& memory, size_t flatSize, memory::Allocator& allocator)
{
    if (memory == nullptr || flatSize != 0)
        return flatSize;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    const size_t size = WriteFlatControllerMemory(*memory, buffer);
    void* block = allocator.Allocate(size, 16);
    // The old records are still untouched here, so the answer 0 correctly says that the memory
    // remains separate.
    if (block == nullptr)
        return 0;
    std::memcpy(block, buffer.data(), size);
    DestroyControllerMemory(memory, allocator);
    memory = static_cast<ControllerMemory*>(block);
    return size;
}

size_t RestoreControllerMemory(ControllerMemory*& memory, size_t flatSize, const ControllerMemory& recorded,
                               memory::Allocator& allocator, ClearMotionSetPlayables clear, void* userData)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // The recorded memory is flattened into a temporary buffer before the current one is
    // overwritten or released, so the copy does not depend on the two being distinct.
    const size_t size = WriteFlatControllerMemory(recorded, buffer);
    void* target = nullptr;
    if (memory != nullptr && flatSize != 0)
    {
        // Reuse keeps the pointer and the flat size: a 400-byte frame put into a 512-byte block
        // still answers 512, the block's real size, so a later larger frame can use the rest.
        memory::InPlaceAllocator inPlace(memory, flatSize);
        target = inPlace.Allocate(size, 16);
    }
    if (target == nullptr)
    {
        void* block = allocator.Allocate(size, 16);
        if (block == nullptr)
            return flatSize;
        // Released only after the new block is in hand; a refusal above leaves the caller's memory
        // and size as they were.
        ReleaseControllerMemory(memory, flatSize, allocator);
        target = block;
        flatSize = size;
    }
    std::memcpy(target, buffer.data(), size);
    memory = static_cast<ControllerMemory*>(target);
    // Set after the copy, which would otherwise replace it with the recorded flag.
    memory->m_InPlayback = true;
    for (uint32_t m = 0; m < memory->m_StateMachineMemory.count; ++m)
    {
        const StateMachineMemory* machine = memory->m_StateMachineMemory[m].Get();
        // The counts come from the restored memory, not the one it replaced. A null machine counts
        // as having no motion sets.
        const uint32_t motionSets = machine != nullptr ? machine->m_MotionSetAutoWeightArray.count : 0;
        for (uint32_t s = 0; clear != nullptr && s < motionSets; ++s)
            clear(userData, m, s);
    }
    return flatSize;
}
}
