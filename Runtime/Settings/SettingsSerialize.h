#pragma once
// Stored forms the settings managers share, kept as small wrapper types so
// they add no transfer rules for the engine-wide hash type (the math types'
// rules are Runtime/Serialize/TransferMath.h):
// - "Hash128": Hash128Field (Runtime/Serialize/TransferHash128.h);
// - SortedEntryArray: a sorted array stored under the type name "map".

#include <cstring>
#include <vector>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferHash128.h"
#include "Runtime/Utilities/Hash128.h"

// {first, second} pair entries of the build's hash tables, stored as "pair".
struct ClassHashEntry
{
    int32_t first = 0;
    Hash128 second;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        TransferWrapped<Hash128Field>(transfer, second, "second");
    }
};

struct ScriptHashEntry
{
    Hash128 first;
    Hash128 second;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferWrapped<Hash128Field>(transfer, first, "first");
        TransferWrapped<Hash128Field>(transfer, second, "second");
    }
};

template<> struct SerializeTraits<ClassHashEntry> : SerializeTraits<ClassHashEntry, int>
{
    static const char* GetTypeString(const ClassHashEntry*) { return "pair"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return 20; }
    template<class TransferFunction>
    static void Transfer(ClassHashEntry& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

template<> struct SerializeTraits<ScriptHashEntry> : SerializeTraits<ScriptHashEntry, int>
{
    static const char* GetTypeString(const ScriptHashEntry*) { return "pair"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return 32; }
    template<class TransferFunction>
    static void Transfer(ScriptHashEntry& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// An array of entries stored as a "map" (an "Array" of "data" pairs).
template<class Entry>
struct SortedEntryArray
{
    std::vector<Entry> entries;
};

template<class Entry>
struct SerializeTraits<SortedEntryArray<Entry>>
{
    static const char* GetTypeString(const SortedEntryArray<Entry>*) { return "map"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(SortedEntryArray<Entry>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.entries);
    }
};
