#pragma once
// Type trees: the serialized layout of one class as a depth-first list of
// 24-byte nodes {version, level, is-array, type, name, byte size, index,
// meta flags}; names live in the tree's own text buffer or, with bit 31 of
// the offset set, in the common-string table.
//
// Reading a stored tree checks everything later readers rely on: node
// levels form a tree, every text offset lands on a terminated text, byte
// sizes are -1 or more and every array has its "size" and "data" children.
// A tree is not thread-safe for writing; read-only trees may be shared.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/SerializeAllocator.h"

struct TypeTreeNode
{
    uint16_t m_Version;
    uint8_t m_Level;
    uint8_t m_IsArray;
    uint32_t m_TypeStrOffset;
    uint32_t m_NameStrOffset;
    int32_t m_ByteSize;
    int32_t m_Index;
    uint32_t m_MetaFlag;
};
static_assert(sizeof(TypeTreeNode) == 24, "the node record is stored as it lies in memory");

class TypeTree;

class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTree* tree, uint32_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    uint32_t GetIndex() const { return m_Index; }

    const TypeTreeNode& GetNode() const;
    const TypeTreeNode* operator->() const { return &GetNode(); }
    const char* GetName() const;
    const char* GetType() const;
    // The first child, the next sibling, the parent, the last sibling; a
    // null iterator when there is none.
    TypeTreeIterator Children() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Father() const;
    TypeTreeIterator Last() const;
    // The field's byte offset inside its object (bit 31: inside the script
    // data), -1 when none was recorded.
    int32_t GetByteOffset() const;

    bool operator==(const TypeTreeIterator& other) const { return m_Tree == other.m_Tree && m_Index == other.m_Index; }
    bool operator!=(const TypeTreeIterator& other) const { return !(*this == other); }

private:
    const TypeTree* m_Tree;
    uint32_t m_Index;
};

class TypeTree
{
public:
    typedef std::vector<TypeTreeNode, LabeledAllocator<TypeTreeNode>> Nodes;
    typedef std::vector<char, LabeledAllocator<char>> StringBuffer;
    typedef std::vector<int32_t, LabeledAllocator<int32_t>> ByteOffsets;

    explicit TypeTree(int32_t memoryLabel = kMemTypeTree);

    // Back to the single new root {1, 0, 0, 0, 0, -1, -1, 0}.
    void Reset();

    TypeTreeIterator Root() const { return m_Nodes.empty() ? TypeTreeIterator() : TypeTreeIterator(this, 0); }
    const Nodes& GetNodes() const { return m_Nodes; }
    Nodes& GetNodes() { return m_Nodes; }
    const StringBuffer& GetStringBuffer() const { return m_StringBuffer; }
    int32_t GetMemoryLabel() const { return m_MemoryLabel; }

    // The stored offset of a text: its common-string offset with bit 31
    // set, the offset of an equal text already in the buffer, or the offset
    // of the text appended to the buffer.
    uint32_t GetStringOffset(const char* text);
    // The text an offset designates ("" for an offset outside the texts).
    const char* GetString(uint32_t offset) const;

    // Records a field's byte offset for a node index.
    void SetByteOffset(int32_t nodeIndex, int32_t offset);
    int32_t GetByteOffset(int32_t nodeIndex) const;

    // Reads a stored tree at the cursor and moves the cursor past it: the
    // flat form for file versions 10 and 12 and above, else the recursive
    // form. swap: the metadata is in the other byte order.
    static bool Read(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int fileVersion, bool swap);
    // Appends the flat form (for the engine's own writers and tests).
    void WriteFlat(std::vector<uint8_t>& out, bool swap = false) const;
    // Appends the recursive form of the given file version.
    void WriteRecursive(std::vector<uint8_t>& out, int fileVersion, bool swap = false) const;

    // Byte sizes, versions, names, type names and the align flag equal, and
    // the children pairwise equal.
    static bool IsEqual(TypeTreeIterator lhs, TypeTreeIterator rhs);

    // Every node on one line, indented by level (for messages and tests).
    std::string Dump() const;

    // Checks a tree's structure (see the header comment).
    bool Validate() const;

private:
    int32_t m_MemoryLabel;
    Nodes m_Nodes;
    StringBuffer m_StringBuffer;
    ByteOffsets m_ByteOffsets;
};
