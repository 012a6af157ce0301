#pragma once
// The six transfer kinds, in the order of their consecutive virtual slots on
// Object: write, read, reference remap, type-tree generation, byte-swapped
// read and versioned read. Classes declare their slots against these names
// without pulling in the serialization headers.

class BinaryWrite;
class BinaryRead;
class ReferenceRemap;
class TypeTreeGenerate;
class BinaryReadSwapped;
class VersionedRead;
