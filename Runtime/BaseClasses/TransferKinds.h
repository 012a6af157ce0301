#pragma once
// The six transfer kinds every serializable class implements, in the order of
// their six consecutive virtual slots on Object. Only the names are declared
// here; the transfer contexts themselves live with the serialization code.

class BinaryWrite;        // writes fields to a cached writer
class BinaryRead;         // reads fields in native byte order
class ReferenceRemap;     // visits (and may rewrite) every object reference
class TypeTreeGenerate;   // describes the layout as a type tree
class BinaryReadSwapped;  // reads fields stored in the other byte order
class VersionedRead;      // reads data of an older layout guided by its type tree
