#pragma once
// Which state machine behaviours belong to which state: the ranges of a
// controller's behaviour index list per {state ID (or state machine path
// hash), layer}, and the index list into its behaviour list. The behaviours
// of state S on layer L are behaviours[indices[start + i]], i < count.
//
// Stored as "m_StateMachineBehaviourRanges" ("map": "pair" of "StateKey"
// {"m_StateID", "m_LayerIndex"} and "StateRange" {"m_StartIndex",
// "m_Count"}) and "m_StateMachineBehaviourIndices" ("vector" of "unsigned
// int"). The ranges are stored sorted by state ID (unsigned), then layer
// (signed), and kept in stored order: a lookup is a binary search.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;

    bool operator<(const StateKey& other) const
    {
        return m_StateID != other.m_StateID ? m_StateID < other.m_StateID : m_LayerIndex < other.m_LayerIndex;
    }
    bool operator==(const StateKey& other) const = default;

    static const char* GetTypeString() { return "StateKey"; }
    static constexpr size_t kMinimumStoredSize = 8;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
};

struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;

    bool operator==(const StateRange& other) const = default;

    static const char* GetTypeString() { return "StateRange"; }
    static constexpr size_t kMinimumStoredSize = 8;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

// The ranges in stored order, stored as a "map" of "pair"s.
struct StateRangeList
{
    struct Entry
    {
        StateKey first;
        StateRange second;

        static const char* GetTypeString() { return "pair"; }
        static constexpr size_t kMinimumStoredSize = 16;
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    dynamic_array<Entry> entries{kMemDynamicArray};

    static const char* GetTypeString() { return "map"; }
    static constexpr size_t kMinimumStoredSize = 4;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(entries);
    }
};

struct StateMachineBehaviourVectorDescription
{
    StateRangeList m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices{kMemDynamicArray};

    // The range of {state, layer}, null when none is stored.
    const StateRange* FindRange(uint32_t stateID, int32_t layerIndex) const;

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    static constexpr size_t kMinimumStoredSize = 8;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    }
};
