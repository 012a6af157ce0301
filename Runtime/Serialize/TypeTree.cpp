/*
 * Holds a class layout as a pre-order node list plus a text buffer, and reads, writes, checks,
 * compares and walks it. Parent and child links are not stored: they follow from the order of the
 * nodes and their levels, so code that adds nodes must keep both right. Reading picks one of two
 * stored forms by file version, fills the nodes and texts, then validates the result before the
 * caller's cursor moves. Iterators are a tree pointer and a node position, so they survive growth
 * of the node list but not the end of the tree.
 */
#include "Runtime/Serialize/TypeTree.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

namespace
{
// Also the starting value of each child in the recursive read, which changes the level and then
// overwrites the other fields from the data.
const TypeTreeNode kNewRoot = {1, 0, 0, 0, 0, -1, -1, 0};

enum
{
    // Both limits apply to the recursive form. The depth limit allows levels 0 to 49, which bounds
    // the call stack and keeps a level within its single byte.
    kMaxRecursiveChildren = 5000,
    kMaxRecursiveDepth = 50,
};

// Version 11 falls between the two flat ranges and uses the recursive form.
bool IsFlatForm(int fileVersion)
{
    return fileVersion == 10 || fileVersion >= 12;
}

// Moves the cursor only on success. The copy goes through memcpy because values in the data need
// not be aligned.
template<class T>
bool ReadValue(const uint8_t*& cursor, const uint8_t* end, bool swap, T& value)
{
    if (end - cursor < static_cast<ptrdiff_t>(sizeof(T)))
        return false;
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap)
        SwapEndianBytes(value);
    return true;
}

// The value is taken by copy, so swapping leaves the caller's value alone.
template<class T>
void AppendValue(std::vector<uint8_t>& out, T value, bool swap)
{
    if (swap)
        SwapEndianBytes(value);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Level and array mark are single bytes and have no byte order.
void SwapNode(TypeTreeNode& node)
{
    SwapEndianBytes(node.m_Version);
    SwapEndianBytes(node.m_TypeStrOffset);
    SwapEndianBytes(node.m_NameStrOffset);
    SwapEndianBytes(node.m_ByteSize);
    SwapEndianBytes(node.m_Index);
    SwapEndianBytes(node.m_MetaFlag);
}

void LogInvalidHeader()
{
    ErrorString("Fatal error while reading file. Header is invalid!");
}

// Fills the existing node at nodeIndex, then appends and reads its children depth first, which
// yields the pre-order list. The node is passed by position because each push_back may move the
// list. On failure a half-filled tree is left behind, which Read resets.
bool ReadRecursiveNode(TypeTree& tree, uint32_t nodeIndex, const uint8_t*& cursor, const uint8_t* end,
                       int fileVersion, bool swap, int depth)
{
    if (depth >= kMaxRecursiveDepth)
    {
        LogInvalidHeader();
        return false;
    }
    const char* texts[2];
    for (const char*& text : texts)
    {
        // The search is bounded by the end of the data, so a text without a terminator fails the
        // read instead of running past it.
        const void* terminator = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
        if (terminator == nullptr)
            return false;
        text = reinterpret_cast<const char*>(cursor);
        cursor = static_cast<const uint8_t*>(terminator) + 1;
    }
    const char* type = texts[0];
    // Stored type names are brought to the spelling used for generated fields, since IsEqual
    // compares type names as text.
    if (std::strcmp(type, "SInt32") == 0)
        type = "int";
    else if (std::strcmp(type, "UInt32") == 0)
        type = "unsigned int";
    uint32_t typeOffset = tree.GetStringOffset(type);
    uint32_t nameOffset = tree.GetStringOffset(texts[1]);

    int32_t byteSize = 0, index = -1, isArray = 0, version = 1, skipped = 0, childCount = 0;
    uint32_t metaFlags = 0;
    bool ok;
    // The order of reads is the stored order, and WriteRecursive must match it. Version 2 has an
    // extra integer after the byte size, which is read and dropped. Version 3 has neither index
    // nor meta flags, so these keep -1 and 0.
    if (fileVersion == 2)
        ok = ReadValue(cursor, end, swap, byteSize) && ReadValue(cursor, end, swap, skipped) &&
             ReadValue(cursor, end, swap, index) && ReadValue(cursor, end, swap, isArray) &&
             ReadValue(cursor, end, swap, version) && ReadValue(cursor, end, swap, metaFlags) &&
             ReadValue(cursor, end, swap, childCount);
    else if (fileVersion == 3)
        ok = ReadValue(cursor, end, swap, byteSize) && ReadValue(cursor, end, swap, isArray) &&
             ReadValue(cursor, end, swap, version) && ReadValue(cursor, end, swap, childCount);
    else
        ok = ReadValue(cursor, end, swap, byteSize) && ReadValue(cursor, end, swap, index) &&
             ReadValue(cursor, end, swap, isArray) && ReadValue(cursor, end, swap, version) &&
             ReadValue(cursor, end, swap, metaFlags) && ReadValue(cursor, end, swap, childCount);
    if (!ok)
        return false;

    // This reference is valid only until the first child is appended below.
    TypeTreeNode& node = tree.GetNodes()[nodeIndex];
    node.m_TypeStrOffset = typeOffset;
    node.m_NameStrOffset = nameOffset;
    node.m_ByteSize = byteSize;
    node.m_Index = index;
    node.m_IsArray = static_cast<uint8_t>(isArray);
    node.m_Version = static_cast<uint16_t>(version);
    node.m_MetaFlag = metaFlags;

    // The unsigned comparison also rejects negative counts: -1 becomes 4294967295, far above 5000.
    if (static_cast<uint32_t>(childCount) > kMaxRecursiveChildren)
    {
        LogInvalidHeader();
        return false;
    }
    for (int32_t i = 0; i < childCount; ++i)
    {
        if (depth + 1 >= kMaxRecursiveDepth)
        {
            LogInvalidHeader();
            return false;
        }
        TypeTreeNode child = kNewRoot;
        child.m_Level = static_cast<uint8_t>(depth + 1);
        tree.GetNodes().push_back(child);
        uint32_t childIndex = static_cast<uint32_t>(tree.GetNodes().size() - 1);
        if (!ReadRecursiveNode(tree, childIndex, cursor, end, fileVersion, swap, depth + 1))
            return false;
    }
    return true;
}

bool ReadFlat(TypeTree::Nodes& nodes, TypeTree::StringBuffer& buffer, const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    const uint8_t* p = cursor;
    uint32_t nodeCount, bufferSize;
    if (!ReadValue(p, end, swap, nodeCount) || !ReadValue(p, end, swap, bufferSize))
        return false;
    // Computed in 64 bits so that a large node count cannot wrap. Two nodes and 10 text bytes need
    // 2 * 24 + 10 = 58 bytes. Checking this before the resize keeps a corrupt count from causing a
    // huge allocation.
    uint64_t need = uint64_t(nodeCount) * sizeof(TypeTreeNode) + bufferSize;
    if (need > static_cast<uint64_t>(end - p))
        return false;
    nodes.resize(nodeCount);
    if (nodeCount > 0)
        std::memcpy(nodes.data(), p, size_t(nodeCount) * sizeof(TypeTreeNode));
    p += size_t(nodeCount) * sizeof(TypeTreeNode);
    if (swap)
        for (TypeTreeNode& node : nodes)
            SwapNode(node);
    buffer.assign(p, p + bufferSize);
    p += bufferSize;
    // Moved only here, so a failed read leaves the cursor where it was.
    cursor = p;
    return true;
}
}

TypeTree::TypeTree(int32_t memoryLabel)
    : m_MemoryLabel(memoryLabel), m_Nodes(LabeledAllocator<TypeTreeNode>(memoryLabel)),
      m_StringBuffer(LabeledAllocator<char>(memoryLabel)), m_ByteOffsets(LabeledAllocator<int32_t>(memoryLabel))
{
    // The tree starts with a root, so Root() on a new tree is not null.
    m_Nodes.push_back(kNewRoot);
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_Nodes.push_back(kNewRoot);
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
}

// Compares whole texts only, stepping from one terminator to the next. With "ab" and "cd" stored,
// "cd" gives 3, while "d" is no match and is appended at 6. The scan is linear in the buffer size.
// The text must not point into this tree's own buffer, because the insert may move it.
uint32_t TypeTree::GetStringOffset(const char* text)
{
    int32_t common = FindCommonStringOffset(text);
    if (common >= 0)
        return static_cast<uint32_t>(common) | kCommonStringBit;
    size_t length = std::strlen(text);
    size_t offset = 0;
    while (offset < m_StringBuffer.size())
    {
        const char* existing = m_StringBuffer.data() + offset;
        // Bounded by the rest of the buffer, in case the last text has no terminator.
        size_t existingLength = strnlen(existing, m_StringBuffer.size() - offset);
        if (existingLength == length && std::memcmp(existing, text, length) == 0)
            return static_cast<uint32_t>(offset);
        offset += existingLength + 1;
    }
    offset = m_StringBuffer.size();
    m_StringBuffer.insert(m_StringBuffer.end(), text, text + length + 1);
    return static_cast<uint32_t>(offset);
}

// The returned pointer may dangle once a text is added or the tree is reset, so use it before
// changing the tree.
const char* TypeTree::GetString(uint32_t offset) const
{
    if (offset & kCommonStringBit)
    {
        uint32_t common = offset & ~kCommonStringBit;
        return common < kCommonStringBufferSize ? kCommonStringBuffer + common : "";
    }
    if (offset >= m_StringBuffer.size())
        return "";
    const char* text = m_StringBuffer.data() + offset;
    return std::memchr(text, 0, m_StringBuffer.size() - offset) != nullptr ? text : "";
}

// The key is the node's m_Index, not its position in the list; the two differ when unnumbered
// nodes are present. Gaps are filled with -1: setting key 3 to 16 on an empty table gives {-1, -1,
// -1, 16}.
void TypeTree::SetByteOffset(int32_t nodeIndex, int32_t offset)
{
    if (nodeIndex < 0)
        return;
    if (m_ByteOffsets.size() <= static_cast<size_t>(nodeIndex))
        m_ByteOffsets.resize(static_cast<size_t>(nodeIndex) + 1, -1);
    m_ByteOffsets[nodeIndex] = offset;
}

int32_t TypeTree::GetByteOffset(int32_t nodeIndex) const
{
    if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= m_ByteOffsets.size())
        return -1;
    return m_ByteOffsets[nodeIndex];
}

// An empty node list passes, and Root() then returns a null iterator.
bool TypeTree::Validate() const
{
    std::vector<uint32_t> stack;
    std::vector<uint32_t> childCounts(m_Nodes.size(), 0);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const TypeTreeNode& node = m_Nodes[i];
        // The first node must be the root at level 0, and no later node may be. A level may rise
        // by one at most but fall by any amount, so 0, 1, 2, 1 passes and 0, 2 fails.
        if (i == 0 ? node.m_Level != 0 : (node.m_Level == 0 || node.m_Level > m_Nodes[i - 1].m_Level + 1))
            return false;
        if (node.m_ByteSize < -1)
            return false;
        for (uint32_t offset : {node.m_TypeStrOffset, node.m_NameStrOffset})
        {
            if (offset & kCommonStringBit)
            {
                if ((offset & ~kCommonStringBit) >= kCommonStringBufferSize)
                    return false;
            }
            else if (offset >= m_StringBuffer.size() ||
                     std::memchr(m_StringBuffer.data() + offset, 0, m_StringBuffer.size() - offset) == nullptr)
                return false;
        }
        // The stack holds the open ancestors. Once nodes at the same or a deeper level are popped,
        // the top is this node's parent. For levels 0, 1, 2, 1 the last node pops two entries and
        // is counted as the root's second child.
        while (!stack.empty() && m_Nodes[stack.back()].m_Level >= node.m_Level)
            stack.pop_back();
        if (!stack.empty())
            ++childCounts[stack.back()];
        stack.push_back(static_cast<uint32_t>(i));
    }
    // Needs its own pass because a node's children come after it, so the counts are complete only
    // now. Grandchildren do not count.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Nodes[i].m_IsArray && childCounts[i] < 2)
            return false;
    return true;
}

// A null or reversed range returns false with the tree untouched. A later failure resets the tree
// to a new root, so its former contents are lost either way, and the cursor stays put.
bool TypeTree::Read(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int fileVersion, bool swap)
{
    if (cursor == nullptr || end < cursor)
        return false;
    const uint8_t* p = cursor;
    tree.m_Nodes.clear();
    tree.m_StringBuffer.clear();
    tree.m_ByteOffsets.clear();
    bool ok;
    if (IsFlatForm(fileVersion))
        ok = ReadFlat(tree.m_Nodes, tree.m_StringBuffer, p, end, swap);
    else
    {
        // ReadRecursiveNode fills a node that already exists, so the root is added first.
        tree.m_Nodes.push_back(kNewRoot);
        ok = ReadRecursiveNode(tree, 0, p, end, fileVersion, swap, 0);
    }
    if (!ok || !tree.Validate())
    {
        tree.Reset();
        return false;
    }
    cursor = p;
    return true;
}

// Byte offsets are not part of the stored form; a tree that is read back has none.
void TypeTree::WriteFlat(std::vector<uint8_t>& out, bool swap) const
{
    AppendValue(out, static_cast<uint32_t>(m_Nodes.size()), swap);
    AppendValue(out, static_cast<uint32_t>(m_StringBuffer.size()), swap);
    // Iterates by copy so that swapping does not alter the tree.
    for (TypeTreeNode node : m_Nodes)
    {
        if (swap)
            SwapNode(node);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&node);
        out.insert(out.end(), bytes, bytes + sizeof(node));
    }
    out.insert(out.end(), m_StringBuffer.begin(), m_StringBuffer.end());
}

// The list is already in the order the recursion would visit, so one loop is enough.
void TypeTree::WriteRecursive(std::vector<uint8_t>& out, int fileVersion, bool swap) const
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const TypeTreeNode& node = m_Nodes[i];
        for (uint32_t offset : {node.m_TypeStrOffset, node.m_NameStrOffset})
        {
            const char* text = GetString(offset);
            out.insert(out.end(), text, text + std::strlen(text) + 1);
        }
        int32_t childCount = 0;
        // The subtree ends at the first node that is not deeper. For levels 0, 1, 2, 1 the root
        // counts two children and skips the grandchild.
        for (size_t j = i + 1; j < m_Nodes.size() && m_Nodes[j].m_Level > node.m_Level; ++j)
            if (m_Nodes[j].m_Level == node.m_Level + 1)
                ++childCount;
        AppendValue(out, node.m_ByteSize, swap);
        // Fills the place of the integer that the version 2 read drops.
        if (fileVersion == 2)
            AppendValue(out, int32_t(0), swap);
        if (fileVersion != 3)
            AppendValue(out, node.m_Index, swap);
        AppendValue(out, int32_t(node.m_IsArray), swap);
        AppendValue(out, int32_t(node.m_Version), swap);
        if (fileVersion != 3)
            AppendValue(out, node.m_MetaFlag, swap);
        AppendValue(out, childCount, swap);
    }
}

// Two null iterators are equal; one null is not. Node numbering is not compared.
bool TypeTree::IsEqual(TypeTreeIterator lhs, TypeTreeIterator rhs)
{
    if (lhs.IsNull() || rhs.IsNull())
        return lhs.IsNull() && rhs.IsNull();
    // Pre-order with levels fixes the shape: walk both subtrees in step.
    const Nodes& a = lhs.GetTree()->m_Nodes;
    const Nodes& b = rhs.GetTree()->m_Nodes;
    uint32_t i = lhs.GetIndex(), j = rhs.GetIndex();
    // Levels are compared relative to the two starting nodes, so subtrees at different depths can
    // be equal.
    const int baseA = a[i].m_Level, baseB = b[j].m_Level;
    do
    {
        const TypeTreeNode& x = a[i];
        const TypeTreeNode& y = b[j];
        if (x.m_Level - baseA != y.m_Level - baseB || x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version ||
            ((x.m_MetaFlag ^ y.m_MetaFlag) & 0x4000) != 0 ||
            std::strcmp(lhs.GetTree()->GetString(x.m_NameStrOffset), rhs.GetTree()->GetString(y.m_NameStrOffset)) != 0 ||
            std::strcmp(lhs.GetTree()->GetString(x.m_TypeStrOffset), rhs.GetTree()->GetString(y.m_TypeStrOffset)) != 0)
            return false;
        ++i;
        ++j;
        // A subtree goes on while the next node is deeper than its start. Both must end at the
        // same step.
        bool moreA = i < a.size() && a[i].m_Level > baseA;
        bool moreB = j < b.size() && b[j].m_Level > baseB;
        if (moreA != moreB)
            return false;
        if (!moreA)
            return true;
    } while (true);
}

std::string TypeTree::Dump() const
{
    std::string out;
    char line[64];
    for (const TypeTreeNode& node : m_Nodes)
    {
        out.append(node.m_Level * 2u, ' ');
        out += GetString(node.m_TypeStrOffset);
        out += ' ';
        out += GetString(node.m_NameStrOffset);
        std::snprintf(line, sizeof(line), " size %d index %d array %d flags 0x%x version %d\n", node.m_ByteSize,
                      node.m_Index, node.m_IsArray, node.m_MetaFlag, node.m_Version);
        out += line;
    }
    return out;
}

// Iterator

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->GetNodes()[m_Index];
}

const char* TypeTreeIterator::GetName() const
{
    return m_Tree->GetString(GetNode().m_NameStrOffset);
}

const char* TypeTreeIterator::GetType() const
{
    return m_Tree->GetString(GetNode().m_TypeStrOffset);
}

TypeTreeIterator TypeTreeIterator::Children() const
{
    const TypeTree::Nodes& nodes = m_Tree->GetNodes();
    // In pre-order a first child directly follows its parent.
    uint32_t next = m_Index + 1;
    if (next < nodes.size() && nodes[next].m_Level == nodes[m_Index].m_Level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    const TypeTree::Nodes& nodes = m_Tree->GetNodes();
    uint8_t level = nodes[m_Index].m_Level;
    for (uint32_t i = m_Index + 1; i < nodes.size(); ++i)
    {
        // Deeper nodes belong to this node's subtree and are skipped. The first node at the same
        // level is the sibling; a shallower one means the parent has ended.
        if (nodes[i].m_Level <= level)
            return nodes[i].m_Level == level ? TypeTreeIterator(m_Tree, i) : TypeTreeIterator();
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    const TypeTree::Nodes& nodes = m_Tree->GetNodes();
    uint8_t level = nodes[m_Index].m_Level;
    if (level == 0)
        return TypeTreeIterator();
    // The nearest earlier node one level up is the parent. The decrement inside the condition lets
    // the unsigned index stop after 0.
    for (uint32_t i = m_Index; i-- > 0;)
        if (nodes[i].m_Level == level - 1)
            return TypeTreeIterator(m_Tree, i);
    return TypeTreeIterator();
}

// Returns the node itself when it has no later sibling.
TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator it = Next(); !it.IsNull(); it = it.Next())
        last = it;
    return last;
}

int32_t TypeTreeIterator::GetByteOffset() const
{
    // Looked up by m_Index, so an unnumbered node (-1) gives -1.
    return m_Tree->GetByteOffset(GetNode().m_Index);
}
