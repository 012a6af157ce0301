#pragma once
// Object cloning: working copies of a game object with its whole transform
// hierarchy and every component, of one component (its whole game object is
// copied and the copy of that component returned), or of a standalone object
// (a material, a controller ...).
//
// How a copy is made:
//   1. Under the object mutex every copy is produced and registered: game
//      objects and transforms are rebuilt directly (settings, component list,
//      local pose, children), so the copied hierarchy is wired before any
//      data is read; every other object is produced empty. Each copy adds a
//      {source ID, copy ID} pair to a TempRemapTable, sorted afterwards.
//   2. Without the mutex, every object other than a GameObject or a plain
//      Transform is written with its BinaryWrite transfer (cloning flag) into
//      one shared BlockMemoryCacheWriter, read back into its copy with
//      BinaryRead, and its references remapped: a reference to an object of
//      the copied island now names that object's copy; references to
//      anything else (assets, other scene objects) are kept.
//   3. The copy of the source is renamed "<name>(Clone)".
//   4. AwakeAndActivateClonedObjects clears every copy's hide flags and wakes
//      the copies with AwakeFromLoad mode 4 - only after all of them are
//      filled and remapped. Waking links a parentless copied transform into
//      the scene being loaded or the active scene (Transform's root-list
//      hooks) and lets behaviours join their managers.
//
// Cloning reports no errors of its own: a null source gives null, and
// objects whose class cannot be produced are left out of the copy.
//
// Threads: main thread only. The object mutex is held only while the copies
// are produced and registered.

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/TransferFlags.h"

// Transfer flag carried beside kIsCloningObject by the read into a copy;
// classes may test it in their read transfers.
constexpr uint32_t kCloneReadExtraFlag = 0x10000000u;

// {source instance ID, copy instance ID}, one pair per produced copy. Filled
// in production order, then sorted by source ID for bisection.
class TempRemapTable
{
public:
    typedef std::pair<InstanceID, InstanceID> Pair;
    typedef std::vector<Pair, StlAllocator<Pair, kMemTempAlloc>> Container;
    typedef Container::const_iterator const_iterator;

    TempRemapTable() { m_Pairs.reserve(64); }

    void Add(InstanceID source, InstanceID clone) { m_Pairs.emplace_back(source, clone); }
    // Ascending source ID.
    void Sort();
    // The copy's ID of a source ID, or 0 when the source was not copied
    // (the table must be sorted).
    InstanceID FindClone(InstanceID source) const;

    size_t size() const { return m_Pairs.size(); }
    bool empty() const { return m_Pairs.empty(); }
    const_iterator begin() const { return m_Pairs.begin(); }
    const_iterator end() const { return m_Pairs.end(); }
    void reserve(size_t count) { m_Pairs.reserve(count); }

private:
    Container m_Pairs;
};

// The reference-remap functor of cloning: a source ID of the table becomes
// its copy's ID, any other ID stays as it is. Meta flags are not used.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable& m_Table;
};

// Clones, renames and wakes; returns the copy of the source (null for null).
Object* CloneObject(Object* source);
// InstantiateObjectNoAwake with a table of its own, then
// AwakeAndActivateClonedObjects on it.
Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation);
// Clones and renames, then places the copy's transform (the game object's,
// or the component's game object's) at the world position and rotation; a
// RectTransform is first woken with mode 0. Nothing is woken: the caller
// wakes the copies later with AwakeAndActivateClonedObjects on its table.
Object* InstantiateObjectNoAwake(Object* source, const Vector3f& position, const Quaternionf& rotation,
                                 TempRemapTable& table);
// Produces and fills every copy into the caller's table (left sorted);
// returns the copy of the source. Nothing is renamed or woken.
Object* CloneObjectImpl(Object* source, TempRemapTable& table);
// Hide flags 0 and AwakeFromLoad mode 4 for every copy listed in the table.
void AwakeAndActivateClonedObjects(const TempRemapTable& table);

// Seam for the script layer: prepares the script part of a copied script
// behaviour from its source (its script reference, which creates its managed
// instance). Runs while the copies are produced, under the object mutex.
typedef void CloneScriptPreparation(Object& clone, Object& source);
void SetCloneScriptPreparation(CloneScriptPreparation* preparation);
