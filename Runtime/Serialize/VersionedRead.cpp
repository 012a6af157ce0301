/*
 * Reads an object through its stored type tree, matching requested fields to stored members by
 * name. A stack of open fields drives it: BeginField finds a member inside the field on top, works
 * out its position by skipping the members before it, and pushes it; EndField pops it. Arrays add
 * a second stack with the next element index, so repeated lookups of "data" walk the elements.
 * InitRead must come first, and a lookup that finds a field must be matched by its closing call.
 */
#include "Runtime/Serialize/VersionedRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectRootTransfer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferPPtr.h"

namespace
{
// Returning true leaves the root open, even when a conversion was needed, so EndObjectRoot must
// follow. If converted is set, a conversion function that was found has already run.
bool BeginObjectRoot(VersionedRead& transfer, const char* className, Object& object, bool& converted)
{
    ConversionFunction* conversion = nullptr;
    const int result = transfer.BeginField("Base", className, &conversion, false);
    if (result == VersionedRead::kNotFound)
        return false;
    converted = result <= 0;
    if (converted && conversion != nullptr)
        conversion(&object, transfer);
    return true;
}

void EndObjectRoot(VersionedRead& transfer)
{
    transfer.EndField();
}

// Every object's versioned-read slot opens its stored root through these;
// filled as soon as this code is linked.
[[maybe_unused]] const bool kObjectRootFilled = [] {
    ObjectRootTransferSeams& roots = Seam<ObjectRootTransferSeams>();
    roots.beginVersionedRoot = &BeginObjectRoot;
    roots.endVersionedRoot = &EndObjectRoot;
    return true;
}();

// A node of fixed byte size still counts as variable when it or a child aligns, because its
// padding depends on where it starts. Such elements must be walked, not multiplied by a stride.
bool IsVariableSize(const TypeTreeNode& node)
{
    return node.m_ByteSize == -1 || (node.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) != 0;
}

// The fewest bytes a stored node can occupy.
uint64_t MinimumStoredSize(TypeTreeIterator node)
{
    const TypeTreeNode& n = node.GetNode();
    if (n.m_ByteSize >= 0)
        return static_cast<uint64_t>(n.m_ByteSize);
    if (n.m_IsArray)
        return 4;
    uint64_t sum = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        sum += MinimumStoredSize(child);
    return sum;
}
}

VersionedRead::VersionedRead()
    : TransferBase(0), m_Start(0), m_End(0), m_MemoryLabel(kMemDefault), m_RenameTable(nullptr), m_DidReadLastField(false),
      m_TypelessDataPosition(-1)
{
    m_Stack.reserve(64);
    m_ArrayStack.reserve(64);
}

// Drops the state of an earlier read, the rename table included, so SetRenameTable has to come
// after this call. The range is absolute: start 100 and size 40 give 100 to 140.
CachedReader& VersionedRead::InitRead(TypeTreeIterator storedRoot, size_t startPosition, size_t size, uint32_t flags,
                                      int32_t memoryLabel)
{
    m_StoredRoot = storedRoot;
    m_Start = static_cast<int64_t>(startPosition);
    m_End = static_cast<int64_t>(startPosition + size);
    m_Flags = flags;
    m_MemoryLabel = memoryLabel;
    m_RenameTable = nullptr;
    m_Stack.clear();
    m_ArrayStack.clear();
    m_DidReadLastField = false;
    return m_Cache;
}

int32_t VersionedRead::ReadStoredCount(int64_t position)
{
    int32_t count = 0;
    m_Cache.ReadAt(count, static_cast<size_t>(position));
    if (ConvertEndianess())
        SwapEndianBytes(count);
    return count;
}

int64_t VersionedRead::SkipNode(TypeTreeIterator node, int64_t position)
{
    const TypeTreeNode& n = node.GetNode();
    if (n.m_ByteSize != -1 && !(n.m_MetaFlag & kAnyChildUsesAlignBytesFlag))
        position += n.m_ByteSize;
    else if (n.m_IsArray)
    {
        int32_t count = ReadStoredCount(position);
        position += 4;
        TypeTreeIterator sizeNode = node.Children();
        TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
        // A zero count needs no element node; a negative count, or any other count without an
        // element node, is corrupt. Returning m_End also ends the enclosing SkipNode loops, which
        // run while position < m_End.
        if (count < 0 || element.IsNull())
        {
            if (count != 0)
            {
                m_Cache.ReportCorruption();
                return m_End;
            }
        }
        else if (IsVariableSize(element.GetNode()))
        {
            if (count > m_End - position)
            {
                m_Cache.ReportCorruption();
                return m_End;
            }
            for (int32_t i = 0; i < count && position < m_End; ++i)
            {
                // Skipping is a function of the position: an element that
                // does not advance it means none of the rest will either.
                int64_t before = position;
                position = SkipNode(element, position);
                if (position == before)
                    break;
            }
        }
        else
            position += static_cast<int64_t>(count) * element->m_ByteSize;
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && position < m_End; child = child.Next())
            position = SkipNode(child, position);
    }
    // Clamped again after aligning, since rounding up can pass m_End. Alignment works on the
    // absolute position: 13 becomes 16, and 16 stays 16.
    position = Clamp(position);
    if (n.m_MetaFlag & kAlignBytesFlag)
        position = Clamp((position + 3) & ~int64_t(3));
    return position;
}

// Any result but kNotFound leaves the field pushed, kNeedsConversion included, and the caller must
// then close it. After kNotFound there is nothing to close.
int VersionedRead::BeginField(const char* name, const char* typeName, ConversionFunction** conversion, bool acceptAnyType)
{
    if (conversion != nullptr)
        *conversion = nullptr;
    m_DidReadLastField = false;

    // The first lookup opens the stored root itself. A differing name is only logged and the type
    // is not compared, so an existing root gives kMatchesType whatever typeName says.
    if (m_Stack.empty())
    {
        if (m_StoredRoot.IsNull())
            return kNotFound;
        if (std::strcmp(name, m_StoredRoot.GetName()) != 0)
            ErrorString("name != m_OldBaseType.Name ()");
        m_Stack.push_back(StackedField{m_StoredRoot, typeName, m_Start, 1, m_Start, m_StoredRoot.Children()});
        return kMatchesType;
    }

    StackedField& parent = m_Stack.back();
    TypeTreeIterator found;
    int64_t foundPosition = 0;

    // Fields are usually asked for in stored order: resume after the last
    // member found.
    int64_t position = parent.searchPosition;
    for (TypeTreeIterator member = parent.searchMember; !member.IsNull(); member = member.Next())
    {
        if (std::strcmp(member.GetName(), name) == 0)
        {
            found = member;
            foundPosition = position;
            break;
        }
        position = SkipNode(member, position);
    }

    // The forward search misses a member stored before the last one found, or stored under an old
    // name. This pass restarts at the first child and also accepts names registered as renames for
    // the parent's requested type.
    if (found.IsNull())
    {
        const auto* localRenames = FindFieldRenames(m_RenameTable, parent.requestedType, name);
        const auto* globalRenames = FindFieldRenames(GetFieldRenameTable(), parent.requestedType, name);
        position = parent.position;
        for (TypeTreeIterator member = parent.type.Children(); !member.IsNull(); member = member.Next())
        {
            const char* memberName = member.GetName();
            if (std::strcmp(memberName, name) == 0 ||
                (localRenames != nullptr && localRenames->find(std::string_view(memberName)) != localRenames->end()) ||
                (globalRenames != nullptr && globalRenames->find(std::string_view(memberName)) != globalRenames->end()))
            {
                found = member;
                foundPosition = position;
                break;
            }
            position = SkipNode(member, position);
        }
        if (found.IsNull())
            return kNotFound;
    }

    // Saved before the element offset is added below, so for an array the resume position stays at
    // element 0.
    parent.searchMember = found;
    parent.searchPosition = foundPosition;

    const TypeTreeNode& stored = found.GetNode();
    // The first child of an array is its size and takes no index. Without this test, reading the
    // size of a nested array would advance the index of the array around it.
    if (parent.type->m_IsArray && found != parent.type.Children())
    {
        // An element of an array: element i of the stored "data".
        if (!m_ArrayStack.empty())
        {
            ArrayPosition& array = m_ArrayStack.back();
            int32_t index = array.index;
            if (IsVariableSize(stored))
            {
                int64_t elementPosition = foundPosition;
                int32_t from = 0;
                // Starts from the cached element unless that lies past the wanted one, so reading
                // in order skips one element per lookup: index 5 is reached from element 4. A new
                // array has INT_MAX as its cached index, which fails the test and starts the walk
                // at element 0.
                if (array.cachedIndex <= index)
                {
                    elementPosition = array.cachedPosition;
                    from = array.cachedIndex;
                }
                for (int32_t i = from; i < index && elementPosition < m_End; ++i)
                {
                    int64_t before = elementPosition;
                    elementPosition = SkipNode(found, elementPosition);
                    if (elementPosition == before)
                        break;
                }
                array.cachedPosition = elementPosition;
                array.cachedIndex = index;
                foundPosition = elementPosition;
            }
            else
                foundPosition = Clamp(foundPosition + static_cast<int64_t>(index) * stored.m_ByteSize);
            ++array.index;
        }
    }

    m_Stack.push_back(StackedField{found, typeName, foundPosition, 1, foundPosition, found.Children()});

    if (acceptAnyType || std::strcmp(found.GetType(), typeName) == 0)
    {
        // The fast path promises a fixed size with no alignment inside, which lets ReadBasicArray
        // copy consecutive elements as one run.
        if (stored.m_ByteSize == -1)
            return kMatchesType;
        return (stored.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) ? kMatchesType : kFastPathMatchesType;
    }
    if (conversion != nullptr)
        *conversion = GetConversion(found.GetType(), typeName);
    return kNeedsConversion;
}

void VersionedRead::EndField()
{
    if (!m_Stack.empty())
        m_Stack.pop_back();
    m_DidReadLastField = true;
}

// Success leaves an entry on both stacks for EndArrayField to pop. Calling that after a false
// result would pop the state of an enclosing array instead.
bool VersionedRead::BeginArrayField(const char* name, const char* typeName, int32_t& count)
{
    if (BeginField(name, typeName, nullptr, false) == kNotFound)
        return false;
    ConversionFunction* conversion = nullptr;
    int sizeResult = BeginField("size", "int", &conversion, false);
    if (sizeResult > 0)
        count = ReadStoredCount(m_Stack.back().position);
    else if (sizeResult == kNeedsConversion && conversion != nullptr)
        conversion(&count, *this);
    if (sizeResult != kNotFound)
        EndField();
    m_ArrayStack.push_back(ArrayPosition{0, -1, INT_MAX});
    return true;
}

void VersionedRead::EndArrayField()
{
    if (!m_ArrayStack.empty())
        m_ArrayStack.pop_back();
    EndField();
}

bool VersionedRead::CheckStoredCount(int32_t count)
{
    if (count == 0)
        return true;
    const StackedField& array = m_Stack.back();
    int64_t bytesLeft = m_End - (array.position + 4);
    // This also establishes that bytesLeft is positive before the unsigned comparison below. With
    // 100 bytes left and elements of at least 12 bytes, a count of 8 passes (96 bytes) and 9 is
    // corrupt (108 bytes).
    if (count > 0 && count <= bytesLeft)
    {
        TypeTreeIterator sizeNode = array.type.Children();
        TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
        uint64_t minimum = element.IsNull() ? 1 : std::max<uint64_t>(MinimumStoredSize(element), 1);
        if (static_cast<uint64_t>(count) * minimum <= static_cast<uint64_t>(bytesLeft))
            return true;
    }
    m_Cache.ReportCorruption();
    return false;
}

// Needs a count above zero, because the first element is opened before any comparison with count.
// That lookup also decides between one block copy and reading element by element.
void VersionedRead::ReadBasicArray(void* data, size_t count, size_t elementSize, const char* typeName, bool)
{
    uint8_t* out = static_cast<uint8_t*>(data);
    ConversionFunction* conversion = nullptr;
    int result = BeginField("data", typeName, &conversion, false);
    if (result == kNotFound)
        return;
    if (result == kFastPathMatchesType && m_Stack.back().type->m_ByteSize == static_cast<int32_t>(elementSize))
    {
        // Fixed-size elements of the requested type: one run of bytes.
        int64_t position = m_Stack.back().position;
        EndField();
        m_Cache.ReadBytesAt(out, count * elementSize, static_cast<size_t>(position));
        if (ConvertEndianess())
            SwapEndianArray(out, static_cast<int>(elementSize), count);
        return;
    }
    for (size_t i = 0;;)
    {
        uint8_t* element = out + i * elementSize;
        // Matching elements that cannot be copied as a run, such as aligned ones, are read at
        // their own positions.
        if (result > 0)
        {
            m_Cache.ReadBytesAt(element, elementSize, static_cast<size_t>(m_Stack.back().position));
            if (ConvertEndianess())
                SwapEndianArray(element, static_cast<int>(elementSize), 1);
        }
        else if (conversion != nullptr)
            conversion(element, *this);
        EndField();
        if (++i == count)
            break;
        conversion = nullptr;
        result = BeginField("data", typeName, &conversion, false);
        if (result == kNotFound)
            break;
    }
}

void VersionedRead::SetVersion(int version)
{
    if (!m_Stack.empty())
        m_Stack.back().expectedVersion = version;
}

// The expected version is 1 until SetVersion changes it for the open field. With a stored version
// of 2 and SetVersion(3), this is false while IsStoredVersionAtMost(2) is true.
bool VersionedRead::IsCurrentVersion() const
{
    return !m_Stack.empty() && m_Stack.back().type->m_Version == m_Stack.back().expectedVersion;
}

bool VersionedRead::IsStoredVersion(int version) const
{
    return !m_Stack.empty() && m_Stack.back().type->m_Version == version;
}

bool VersionedRead::IsStoredVersionAtMost(int version) const
{
    return !m_Stack.empty() && m_Stack.back().type->m_Version <= version;
}

void VersionedRead::SetFieldTypeName(const char* typeName)
{
    if (!m_Stack.empty())
        m_Stack.back().requestedType = typeName;
}

// Remembers where the bytes start, because the field is closed again before
// TransferTypelessDataBytes fetches them. An absent or corrupt field gives size 0 and position -1,
// which makes the second call do nothing.
void VersionedRead::TransferTypelessDataSize(int32_t& size, const char* name, uint32_t)
{
    size = 0;
    m_TypelessDataPosition = -1;
    int32_t count = 0;
    if (!BeginArrayField(name, "TypelessData", count))
        return;
    int64_t dataPosition = m_Stack.back().position + 4;
    if (count < 0 || count > m_End - dataPosition)
        m_Cache.ReportCorruption();
    else
    {
        size = count;
        m_TypelessDataPosition = dataPosition;
    }
    EndArrayField();
}

void VersionedRead::TransferTypelessDataBytes(int32_t size, void* data)
{
    if (size <= 0 || data == nullptr || m_TypelessDataPosition < 0)
        return;
    m_Cache.ReadBytesAt(data, static_cast<size_t>(size), static_cast<size_t>(m_TypelessDataPosition));
}

void VersionedRead::TransferPPtr(int32_t& instanceID, const void*)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
    instanceID = NeedsInstanceIDRemapping() ? FileFormToInstanceID(fileID, pathID) : fileID;
}
