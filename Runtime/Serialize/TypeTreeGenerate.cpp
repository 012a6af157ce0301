/*
 * Builds a type tree while a class's transfer routine runs, writing nodes instead of moving data.
 * A stack of open fields supplies the parent of each new node; opening a field appends its node,
 * and closing it adds its size to the parent. Calls must therefore be nested in pairs, and object
 * and script ranges must be set before the fields whose offsets they should yield.
 */
#include "Runtime/Serialize/TypeTreeGenerate.h"

#include "Runtime/BaseClasses/ObjectRootTransfer.h"

namespace
{
void BeginObjectRoot(TypeTreeGenerate& transfer, const char* className, const void* object)
{
    transfer.BeginField("Base", className, object, 0);
}

void EndObjectRoot(TypeTreeGenerate& transfer)
{
    transfer.EndField();
}

// Every object's type-tree slot opens its root through these; filled as soon
// as this code is linked, before any transfer of this kind can exist.
[[maybe_unused]] const bool kObjectRootFilled = [] {
    ObjectRootTransferSeams& roots = Seam<ObjectRootTransferSeams>();
    roots.beginTypeTreeRoot = &BeginObjectRoot;
    roots.endTypeTreeRoot = &EndObjectRoot;
    return true;
}();
}

TypeTreeGenerate::TypeTreeGenerate(TypeTree& tree, uint32_t flags)
    : TransferBase(flags), m_Tree(tree), m_Counter(0), m_ObjectStart(nullptr), m_ObjectSize(0), m_ScriptStart(nullptr),
      m_ScriptSize(0)
{
}

void TypeTreeGenerate::SetObjectRange(const void* start, size_t size)
{
    m_ObjectStart = static_cast<const uint8_t*>(start);
    m_ObjectSize = size;
}

void TypeTreeGenerate::SetScriptDataRange(const void* start, size_t size)
{
    m_ScriptStart = static_cast<const uint8_t*>(start);
    m_ScriptSize = size;
}

// Opens a field under the one on top of the stack. With an empty stack it takes over node 0, so
// the tree should be freshly reset.
void TypeTreeGenerate::BeginField(const char* name, const char* typeName, const void* address, uint32_t metaFlags)
{
    TypeTree::Nodes& nodes = m_Tree.GetNodes();
    uint32_t index;
    if (m_Stack.empty())
    {
        if (nodes.empty())
            m_Tree.Reset();
        index = 0;
        nodes[0].m_MetaFlag = metaFlags;
        nodes[0].m_Level = 0;
    }
    else
    {
        const TypeTreeNode& parent = nodes[m_Stack.back().node];
        // Children inherit the parent's meta flags, except the mark that describes the parent's
        // own children. The node is complete before push_back, which may move the list and end the
        // parent reference.
        TypeTreeNode node = {1, static_cast<uint8_t>(parent.m_Level + 1), 0, 0, 0, 0, -1,
                             (metaFlags | parent.m_MetaFlag) & ~static_cast<uint32_t>(kAnyChildUsesAlignBytesFlag)};
        nodes.push_back(node);
        index = static_cast<uint32_t>(nodes.size() - 1);
    }
    TypeTreeNode& node = nodes[index];
    node.m_TypeStrOffset = m_Tree.GetStringOffset(typeName);
    node.m_NameStrOffset = m_Tree.GetStringOffset(name);
    // Sizes start at 0 because closing children add to them. For the root this replaces the -1 of
    // a new tree, which would otherwise stick.
    node.m_ByteSize = 0;
    node.m_IsArray = 0;
    node.m_Version = 1;
    // Skipped fields do not use up a number, so the numbered ones stay consecutive.
    if ((node.m_MetaFlag & kHideInNumbering) && (m_Flags & kSkipUnnumberedFieldsInTypeTree))
        node.m_Index = -1;
    else
        node.m_Index = m_Counter++;

    // The object range is tried first. A field 16 bytes into the script data is recorded as
    // 0x80000010. Array elements are transferred from a temporary, which normally lies in neither
    // range and so gets no offset.
    if (address != nullptr && node.m_Index >= 0)
    {
        const uint8_t* at = static_cast<const uint8_t*>(address);
        if (m_ObjectStart != nullptr && at >= m_ObjectStart && at < m_ObjectStart + m_ObjectSize)
            m_Tree.SetByteOffset(node.m_Index, static_cast<int32_t>(at - m_ObjectStart));
        else if (m_ScriptStart != nullptr && at >= m_ScriptStart && at < m_ScriptStart + m_ScriptSize)
            m_Tree.SetByteOffset(node.m_Index, static_cast<int32_t>(static_cast<uint32_t>(at - m_ScriptStart) | 0x80000000u));
    }
    m_Stack.push_back(OpenField{index, -1});
}

// Closing the root, or closing with nothing open, has no parent to update.
void TypeTreeGenerate::EndField()
{
    if (m_Stack.empty())
        return;
    uint32_t childIndex = m_Stack.back().node;
    m_Stack.pop_back();
    if (m_Stack.empty())
        return;
    TypeTree::Nodes& nodes = m_Tree.GetNodes();
    TypeTreeNode& child = nodes[childIndex];
    TypeTreeNode& parent = nodes[m_Stack.back().node];
    // Once one child is variable, the parent stays at -1 whatever follows. Members of 4 and 8
    // bytes give 12.
    if (parent.m_ByteSize != -1 && child.m_ByteSize != -1)
        parent.m_ByteSize += child.m_ByteSize;
    else
        parent.m_ByteSize = -1;
    // Rises one level at each close, so it reaches every enclosing field.
    if (child.m_MetaFlag & kAnyChildUsesAlignBytesFlag)
        parent.m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
    m_Stack.back().lastClosedChild = childIndex;
}

// Leaves the array node open; the caller adds the element and then calls EndArrayField.
void TypeTreeGenerate::BeginArrayField(const char* name, const char* typeName, const void* sizeAddress, uint32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    m_Tree.GetNodes()[m_Stack.back().node].m_IsArray = 1;
    BeginField("size", "int", sizeAddress, 0);
    SetCurrentByteSize(4);
    EndField();
}

void TypeTreeGenerate::EndArrayField()
{
    // Replaces the sum of the count and one element. It must come before EndField, which passes
    // the size on to the parent.
    SetCurrentByteSize(-1);
    EndField();
}

void TypeTreeGenerate::SetVersion(int version)
{
    if (!m_Stack.empty())
        m_Tree.GetNodes()[m_Stack.back().node].m_Version = static_cast<uint16_t>(version);
}

// Applies to the field closed last, so call it after that field's EndField. It does nothing if the
// open field has no closed child yet.
void TypeTreeGenerate::Align()
{
    if (m_Stack.empty() || m_Stack.back().lastClosedChild < 0)
        return;
    TypeTree::Nodes& nodes = m_Tree.GetNodes();
    nodes[static_cast<size_t>(m_Stack.back().lastClosedChild)].m_MetaFlag |= kAlignBytesFlag;
    nodes[m_Stack.back().node].m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeGenerate::SetCurrentByteSize(int32_t size)
{
    if (!m_Stack.empty())
        m_Tree.GetNodes()[m_Stack.back().node].m_ByteSize = size;
}

void TypeTreeGenerate::AddCurrentMetaFlags(uint32_t flags)
{
    if (!m_Stack.empty())
        m_Tree.GetNodes()[m_Stack.back().node].m_MetaFlag |= flags;
}

void TypeTreeGenerate::TransferTypelessData(const char* name, uint32_t metaFlags)
{
    BeginArrayField(name, "TypelessData", nullptr, metaFlags);
    BeginField("data", "UInt8", nullptr, metaFlags);
    SetCurrentByteSize(1);
    EndField();
    EndArrayField();
    // The array is closed by now, so it is the node that gets marked, not its "data" child.
    Align();
}

// Adds 4 and 8 bytes to the open reference field, 12 in all. The instance ID is neither read nor
// changed; its address serves only when no field address is given.
void TypeTreeGenerate::TransferPPtr(int32_t& instanceID, const void* fieldAddress)
{
    BeginField("m_FileID", "int", fieldAddress != nullptr ? fieldAddress : &instanceID, kHideInEditorMask);
    SetCurrentByteSize(4);
    EndField();
    BeginField("m_PathID", "SInt64", nullptr, kHideInEditorMask);
    SetCurrentByteSize(8);
    EndField();
}
