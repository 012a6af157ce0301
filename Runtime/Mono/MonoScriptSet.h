#pragma once
// The script manager's set of script assets ("m_Scripts"): references to
// MonoScript objects (class 115) held as instance IDs in ascending order,
// stored as a "set" of "PPtr<MonoScript>". Its tree nodes are allocated
// under the "ScriptManager" label.
//
// The searches resolve each entry (the live object, or the one the
// persistent manager loads) and erase, as they go, entries that no longer
// resolve to a script asset.
//
// Main thread.

#include <set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Serialize/SerializeTraits.h"

class MonoScript;

// A reference to a script asset, stored as "PPtr<MonoScript>".
struct MonoScriptRef
{
    InstanceID instanceID = kInstanceIDNone;
    bool operator<(const MonoScriptRef& other) const { return instanceID < other.instanceID; }
    bool operator==(const MonoScriptRef& other) const { return instanceID == other.instanceID; }
};

template<>
struct SerializeTraits<MonoScriptRef>
{
    static const char* GetTypeString(const MonoScriptRef*) { return "PPtr<MonoScript>"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return true; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStoredSize() { return 12; }
    template<class TransferFunction>
    static void Transfer(MonoScriptRef& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data.instanceID, &data);
    }
};

typedef std::set<MonoScriptRef, std::less<MonoScriptRef>, StlAllocator<MonoScriptRef, kMemScriptManager>>
    MonoScriptRefSet;

class MonoScriptSet : public MonoScriptRefSet
{
public:
    using MonoScriptRefSet::MonoScriptRefSet;
    using MonoScriptRefSet::operator=;

    // Adds the script's instance ID when absent (null does nothing).
    void Insert(const MonoScript* script);
    // The first script in ascending ID order whose class name equals the
    // name byte for byte; null when none.
    MonoScript* FindByClassName(const char* className);
    // The first script whose resolved class is the class; null for a null
    // class or when none.
    MonoScript* FindByClass(ScriptingClass* klass);

private:
    template<class Matches> MonoScript* Find(Matches matches);
};

template<>
struct SerializeTraits<MonoScriptSet> : SerializeTraits<MonoScriptRefSet>
{
    template<class TransferFunction>
    static void Transfer(MonoScriptSet& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleSet(data);
    }
};
