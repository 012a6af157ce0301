#pragma once
// The compiled data of an animator controller: one read-only blob
// (Runtime/Animation/BlobRecords.h gives the rules) of its layers, state
// machines (StateMachineConstant.h), the table of its values (the
// parameters scripts set and transitions test) and their defaults. It is
// laid out only by reading a stored controller, in the controller's chained
// allocator, and never edited afterwards; players hold pointers into it for
// as long as the controller lives.
//
// Stored as "m_ControllerSize" ("unsigned int": the byte size announced for
// the blob, which only sizes a reservation) then "m_Controller"
// ("ControllerConstant"):
// - "m_LayerArray": LayerConstant records, layer 0 first;
// - "m_StateMachineArray": StateMachineConstant records;
// - "m_Values": the ValueArrayConstant of the values (a value's position is
//   its value index; "m_Index" its element in the default array of its type,
//   bools and triggers sharing the bool array);
// - "m_DefaultValues": the ValueArray of their defaults.
// Padding to 4 follows a layer's last bool and the bool defaults.
//
// Threads: read on the loading thread, then shared read-only.

#include <cstdint>

#include "Runtime/Animation/BlobRecords.h"
#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/Director/Constant/StateMachineConstant.h"

namespace kinovar
{
// 96 bits: bit n is bit (n mod 32) of word n / 32 (bit 0 the root, 1-52 the
// body muscles, 53-56 the goals, 57-58 the fingers, 59-65 the translation
// degrees of freedom).
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;

    bool Test(uint32_t bit) const
    {
        const uint32_t words[3] = {word0, word1, word2};
        return bit < 96 && (words[bit / 32] >> (bit % 32) & 1u) != 0;
    }
    void Set(uint32_t bit, bool on)
    {
        uint32_t* words[3] = {&word0, &word1, &word2};
        if (bit < 96)
            *words[bit / 32] = on ? *words[bit / 32] | (1u << (bit % 32)) : *words[bit / 32] & ~(1u << (bit % 32));
    }

    static const char* GetTypeString() { return "HumanPoseMask"; }
    static constexpr size_t kMinimumStoredSize = 12;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(word0, "word0");
        transfer.Transfer(word1, "word1");
        transfer.Transfer(word2, "word2");
    }
};

// An element counts only with a weight above 0.
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    static constexpr size_t kMinimumStoredSize = 8;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

// An empty mask restricts nothing.
struct SkeletonMask
{
    BlobArray<SkeletonMaskElement> m_Data;

    static const char* GetTypeString() { return "SkeletonMask"; }
    static constexpr size_t kMinimumStoredSize = 4;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Data, "m_Data");
    }
};

enum LayerBlendingMode : int32_t
{
    kLayerBlendingOverride = 0,
    kLayerBlendingAdditive = 1,
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    // 0 for the layer owning the machine, above 0 for a synchronized layer.
    uint32_t m_StateMachineMotionSetIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = kLayerBlendingOverride;
    float m_DefaultWeight = 0.0f;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    static const char* GetTypeString() { return "LayerConstant"; }
    static constexpr size_t kMinimumStoredSize = 40;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        transfer.Transfer(m_BodyMask, "m_BodyMask");
        transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
        transfer.Transfer(m_Binding, "m_Binding");
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_IKPass, "m_IKPass");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        transfer.Align();
    }
};

// The values of one value table, one array per type (bools and triggers
// share the bool array; positions, rotations and scales are float4s). A
// value owns the element at its "m_Index" in the array of its type.
struct ValueArray
{
    BlobArray<bool> m_BoolValues;
    BlobArray<int32_t> m_IntValues;
    BlobArray<float> m_FloatValues;
    BlobArray<float4> m_PositionValues;
    BlobArray<float4> m_QuaternionValues;
    BlobArray<float4> m_ScaleValues;

    static const char* GetTypeString() { return "ValueArray"; }
    static constexpr size_t kMinimumStoredSize = 24;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BoolValues, "m_BoolValues");
        transfer.Align();
        transfer.Transfer(m_IntValues, "m_IntValues");
        transfer.Transfer(m_FloatValues, "m_FloatValues");
        transfer.Transfer(m_PositionValues, "m_PositionValues");
        transfer.Transfer(m_QuaternionValues, "m_QuaternionValues");
        transfer.Transfer(m_ScaleValues, "m_ScaleValues");
    }
};

struct ControllerConstant
{
    BlobArray<OffsetPtr<LayerConstant>> m_LayerArray;
    BlobArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    static const char* GetTypeString() { return "ControllerConstant"; }
    static constexpr size_t kMinimumStoredSize = 36;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LayerArray, "m_LayerArray");
        transfer.Transfer(m_StateMachineArray, "m_StateMachineArray");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_DefaultValues, "m_DefaultValues");
    }
};

// The owner's part of every transfer kind but the remap (which has nothing
// to visit): "m_ControllerSize" into size, then "m_Controller" into the
// constant, laid out in the allocator (set as the transfer's allocator
// while it passes).
// - Reads reuse an existing constant (its top records stay, every array
//   gets fresh storage) or make one, reserving "m_ControllerSize" bytes
//   first unless that is more than the stored object holds. A record the
//   stored data lacks (a versioned read of older data) is made with its
//   defaults afterwards, so every pointer of a constant read leads to a
//   record.
// - The binary write makes (and keeps) an empty constant when there is none.
// Answers null, or what went wrong: data past the end of the stored object
// (a count that cannot fit, say) or memory refused. The owner then releases
// the blob; nothing it holds is linked into it.
template<class TransferFunction>
const char* TransferControllerConstant(TransferFunction& transfer, ControllerConstant*& constant, uint32_t& size,
                                       memory::ChainedAllocator& allocator);

// Makes every missing record of a constant with its defaults; false when
// the allocator refused one.
bool CompleteControllerConstant(ControllerConstant& constant, memory::Allocator& allocator);

// The versioned read's aliases for older data: "ControllerConstant"
// "m_HumanLayerCount" -> "m_LayerCount", "m_HumanLayerArray" ->
// "m_LayerArray"; "StateConstant" "m_ID" -> "m_PathID". Called by the
// Animator's class initialisation (and by tests).
void RegisterControllerConstantFieldRenames();
}
