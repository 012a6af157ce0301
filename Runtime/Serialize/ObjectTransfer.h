#pragma once
// Transfers of whole engine objects. An object's six transfer slots run its
// class's transfer routine (base class first); the type-tree and versioned
// kinds additionally wrap the routine in the root field "Base" whose type is
// the class name, which these entries do around the slot. Main thread or
// the loading thread, one object at a time.

#include <cstdint>

class Object;
class TypeTree;
class VersionedRead;

// Resets the tree and fills it from the object's type-tree transfer. Byte
// offsets are recorded for fields inside the object (its address and its
// class's registered size).
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags);

// Runs the object's versioned read under the stored root "Base"; nothing is
// read when the stored tree is empty.
void TransferObjectVersioned(Object& object, VersionedRead& transfer);
