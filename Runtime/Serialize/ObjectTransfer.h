#pragma once
// Transfers of whole engine objects. An object's six transfer slots run its
// class's transfer routine (base class first); the type-tree and versioned
// slots open the root field "Base", typed with the class name, themselves
// (Runtime/BaseClasses/ObjectRootTransfer.h). Main thread or the loading
// thread, one object at a time.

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
