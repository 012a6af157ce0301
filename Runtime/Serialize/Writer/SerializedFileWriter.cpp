/*
 * Collects types, script references, external references and objects in memory, then lays them out
 * as one serialized file in a chosen format version and byte order. The Add methods and CopyFrom
 * fill the lists; Write checks them, assigns object positions, emits the metadata through
 * WriteMetadata and fills in the header last, when the sizes are known. Newer versions put the
 * metadata before the object data, older ones after it. Objects serialized here are turned to
 * big-endian by walking their type tree, while raw bytes are stored as given.
 */
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
class Output
{
public:
    Output(std::vector<uint8_t>& out, size_t start, bool swap) : m_Out(out), m_Start(start), m_Swap(swap) {}
    template<class T>
    void Write(T value)
    {
        if (m_Swap)
            SwapEndianBytes(value);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }
    void WriteWords(const uint32_t (&words)[4])
    {
        for (uint32_t word : words)
            Write(word);
    }
    void WriteString(const std::string& text)
    {
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Out.push_back(0);
    }
    // Pads relative to the start of the metadata, not of the file. The two differ when older
    // formats append metadata after object data of arbitrary length: with a start of 33 and a size
    // of 38, five bytes are in use and three zeros follow.
    void Align()
    {
        while ((m_Out.size() - m_Start) & 3)
            m_Out.push_back(0);
    }

private:
    std::vector<uint8_t>& m_Out;
    size_t m_Start;
    bool m_Swap;
};

// Header words are big-endian whatever byte order the rest of the file uses, and shifting makes
// the result independent of the host.
void PutBigEndian32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// The alignment must be a power of two, since the mask depends on it: with 8, 13 becomes 16 and 16
// stays 16.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

void WriteFailed(const char* why)
{
    std::string message = "SerializedFileWriter: ";
    message += why;
    ErrorString(message.c_str());
}

// Reverses each leaf value in place while advancing position exactly as the tree lays the data
// out. Expects the bytes in host order, and returns false when they run out or the nesting passes
// 64 levels; values visited before that stay reversed.
bool SwapNode(std::vector<uint8_t>& bytes, TypeTreeIterator node, size_t& position, int depth)
{
    const TypeTreeNode& n = node.GetNode();
    if (depth > 64)
        return false;
    if (n.m_IsArray)
    {
        // Position can lie beyond the end here, because the padding of a previous node may have
        // moved it there. The subtraction then wraps, and the second test catches it.
        if (bytes.size() - position < 4 || position > bytes.size())
            return false;
        // The count is copied out before its bytes are reversed, because the loop below needs it
        // in host order.
        int32_t count;
        std::memcpy(&count, bytes.data() + position, 4);
        std::reverse(bytes.begin() + long(position), bytes.begin() + long(position) + 4);
        position += 4;
        TypeTreeIterator size = node.Children();
        TypeTreeIterator element = size.IsNull() ? size : size.Next();
        if (count < 0 || element.IsNull())
            return false;
        for (int32_t i = 0; i < count; ++i)
            if (!SwapNode(bytes, element, position, depth + 1))
                return false;
    }
    else if (node.Children().IsNull())
    {
        if (n.m_ByteSize < 0 || position > bytes.size() || bytes.size() - position < size_t(n.m_ByteSize))
            return false;
        std::reverse(bytes.begin() + long(position), bytes.begin() + long(position) + n.m_ByteSize);
        position += size_t(n.m_ByteSize);
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            if (!SwapNode(bytes, child, position, depth + 1))
                return false;
    }
    if (n.m_MetaFlag & kAlignBytesFlag)
        position = AlignUp(position, 4);
    return true;
}

// Gives the record a tree of its own, which AddObject relies on because it passes a local one. A
// null tree and a failed round trip both yield an empty pointer.
TypeTreePtr CopyTree(const TypeTree* tree)
{
    if (tree == nullptr)
        return TypeTreePtr();
    // Through the stored form: the copy holds exactly what a reader gets.
    std::vector<uint8_t> flat;
    tree->WriteFlat(flat);
    TypeTreePtr copy = MakeTypeTree();
    const uint8_t* cursor = flat.data();
    if (!TypeTree::Read(*copy, cursor, flat.data() + flat.size(), kSerializedFileVersionCurrent, false))
        return TypeTreePtr();
    return copy;
}
}

bool SwapObjectBytesByTypeTree(std::vector<uint8_t>& bytes, const TypeTree& tree)
{
    if (tree.Root().IsNull())
        return false;
    size_t position = 0;
    // The last node may align past the final byte, so the end is compared after rounding up: an
    // object of 13 bytes may finish at position 16.
    return SwapNode(bytes, tree.Root(), position, 0) && position <= AlignUp(bytes.size(), 4);
}

SerializedFileWriter::SerializedFileWriter(uint32_t formatVersion, bool bigEndian, bool typeTrees)
    : m_FormatVersion(formatVersion), m_BigEndian(bigEndian), m_TypeTrees(typeTrees),
      m_EngineVersion(kSerializedFileEngineVersion), m_TargetPlatform(kSerializedFileTargetPlatform)
{
}

// A second call with the same type ID replaces the earlier record where it stands. A hash or
// script ID passed as null is stored as zeros.
void SerializedFileWriter::AddType(int32_t typeID, const TypeTree* tree, const uint32_t* typeHash, const uint32_t* scriptID)
{
    PendingType type{typeID, {0, 0, 0, 0}, {0, 0, 0, 0}, CopyTree(tree)};
    if (typeHash != nullptr)
        std::memcpy(type.typeHash, typeHash, sizeof(type.typeHash));
    if (scriptID != nullptr)
        std::memcpy(type.scriptID, scriptID, sizeof(type.scriptID));
    for (PendingType& existing : m_Types)
    {
        if (existing.typeID == typeID)
        {
            existing = std::move(type);
            return;
        }
    }
    m_Types.push_back(std::move(type));
}

bool SerializedFileWriter::HasType(int32_t typeID) const
{
    for (const PendingType& type : m_Types)
        if (type.typeID == typeID)
            return true;
    return false;
}

// The returned index counts from zero and is the value an object passes as its scriptTypeIndex.
int16_t SerializedFileWriter::AddScriptReference(int32_t localFileIndex, int64_t localIdentifier)
{
    SerializedScriptReference script;
    script.localSerializedFileIndex = localFileIndex;
    script.localIdentifierInFile = localIdentifier;
    m_Scripts.push_back(script);
    return int16_t(m_Scripts.size() - 1);
}

// The returned index counts from one, so the first external gives 1. This fits Write, which
// accepts script file indices from 0 up to the number of externals.
int32_t SerializedFileWriter::AddExternalReference(const SerializedExternalReference& external)
{
    m_Externals.push_back(external);
    return int32_t(m_Externals.size());
}

int32_t SerializedFileWriter::AddExternalReference(const char* pathName, const uint32_t* guid, int32_t type)
{
    SerializedExternalReference external;
    external.pathName = pathName;
    if (guid != nullptr)
        std::memcpy(external.guid, guid, sizeof(external.guid));
    external.type = type;
    return AddExternalReference(external);
}

void SerializedFileWriter::AddObject(int64_t pathID, int32_t typeID, int16_t classID, const void* bytes, size_t size,
                                    int16_t scriptTypeIndex, uint8_t flags)
{
    PendingObject object;
    object.entry.pathID = pathID;
    object.entry.typeID = typeID;
    object.entry.classID = classID;
    object.entry.scriptTypeIndex = scriptTypeIndex;
    object.entry.flags = flags;
    object.entry.byteSize = uint32_t(size);
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (size > 0)
        object.bytes.assign(data, data + size);
    m_Objects.push_back(std::move(object));
}

// Serializes the object in host order, then generates its type tree even when trees are not
// written, because the big-endian swap needs it to find the value boundaries.
void SerializedFileWriter::AddObject(int64_t pathID, Object& object, uint32_t transferFlags)
{
    BlockMemoryCacheWriter sink(kMemSerialization);
    BinaryWrite transfer(transferFlags, sink);
    object.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(sink.GetDataLength());
    // The sink holds its data in blocks of kCacheSize, so they are joined here; the last copy is
    // cut to the bytes that remain.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, sink.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));

    const ClassID classID = object.GetClassID();
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(object, tree, 0);
    // A record added earlier for this class is kept, so a caller can supply its own tree or hash
    // first.
    if (!HasType(classID))
        AddType(classID, m_TypeTrees ? &tree : nullptr);
    if (m_BigEndian && !SwapObjectBytesByTypeTree(bytes, tree))
        WriteFailed("object bytes do not follow the class's type tree");
    AddObject(pathID, classID, int16_t(classID), bytes.data(), bytes.size());
}

bool SerializedFileWriter::WriteMetadata(std::vector<uint8_t>& out, const std::vector<const PendingObject*>& objects,
                                         const std::vector<uint32_t>& starts) const
{
    const uint32_t version = m_FormatVersion;
    const size_t blockStart = out.size();
    Output o(out, blockStart, m_BigEndian);
    // Older versions keep the byte-order flag as the first metadata byte, so it counts towards
    // alignment and metadata size. Newer ones carry it in the header, where Write sets it.
    if (version < kSerializedFileVersionHeaderMetadata)
        out.push_back(m_BigEndian ? 1 : 0);

    if (version >= kSerializedFileVersionEngineVersion)
        o.WriteString(m_EngineVersion);
    if (version >= kSerializedFileVersionTargetPlatform)
        o.Write(m_TargetPlatform);

    std::vector<const PendingType*> types;
    for (const PendingType& type : m_Types)
        types.push_back(&type);
    std::sort(types.begin(), types.end(), [](const PendingType* a, const PendingType* b) { return a->typeID < b->typeID; });
    // Versions before type hashes have no flag saying whether trees follow. Without trees they
    // list no types at all and store a count of 0.
    const bool recordsListed = version >= kSerializedFileVersionTypeHashes || m_TypeTrees;
    if (version >= kSerializedFileVersionTypeHashes)
        out.push_back(m_TypeTrees ? 1 : 0);
    o.Write(int32_t(recordsListed ? types.size() : 0));
    if (recordsListed)
    {
        for (const PendingType* type : types)
        {
            o.Write(type->typeID);
            if (version >= kSerializedFileVersionTypeHashes)
            {
                // Only records with a negative type ID carry a script ID, and it comes before the
                // type hash.
                if (type->typeID < 0)
                    o.WriteWords(type->scriptID);
                o.WriteWords(type->typeHash);
            }
            if (m_TypeTrees)
            {
                if (!type->tree)
                {
                    WriteFailed("a type record has no type tree");
                    return false;
                }
                // Version 11 falls back to the recursive form, although version 10 already uses
                // the flat one.
                if (version == 10 || version >= 12)
                    type->tree->WriteFlat(out, m_BigEndian);
                else
                    type->tree->WriteRecursive(out, int(version), m_BigEndian);
            }
        }
    }
    if (version >= kSerializedFileVersionEngineVersion && version <= kSerializedFileVersionTypeHashes)
        o.Write(int32_t(0));

    o.Write(int32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const SerializedObjectEntry& entry = objects[i]->entry;
        // Wide path IDs are aligned within the metadata. An entry that ends with its single flags
        // byte is thus followed by padding before the next path ID, but not after the last entry.
        if (version >= kSerializedFileVersionLongIdentifiers)
        {
            o.Align();
            o.Write(entry.pathID);
        }
        else
            o.Write(int32_t(entry.pathID));
        o.Write(starts[i]);
        o.Write(uint32_t(objects[i]->bytes.size()));
        o.Write(entry.typeID);
        o.Write(entry.classID);
        // The 16-bit slot exists in older versions too, so a zero is written to keep the following
        // fields in place.
        o.Write(version >= kSerializedFileVersionScriptTypes ? entry.scriptTypeIndex : int16_t(0));
        if (version >= kSerializedFileVersionObjectFlags)
            out.push_back(entry.flags);
    }

    if (version >= kSerializedFileVersionScriptTypes)
    {
        o.Write(int32_t(m_Scripts.size()));
        for (const SerializedScriptReference& script : m_Scripts)
        {
            o.Write(script.localSerializedFileIndex);
            if (version >= kSerializedFileVersionLongIdentifiers)
            {
                o.Align();
                o.Write(script.localIdentifierInFile);
            }
            else
                o.Write(int32_t(script.localIdentifierInFile));
        }
    }
    o.Write(int32_t(m_Externals.size()));
    for (const SerializedExternalReference& external : m_Externals)
    {
        if (version >= 6)
            o.WriteString(external.skippedText);
        if (version >= kSerializedFileVersionExternalGUID)
        {
            o.WriteWords(external.guid);
            o.Write(external.type);
        }
        o.WriteString(external.pathName);
    }
    if (version >= kSerializedFileVersionExternalGUID)
        o.WriteString("");
    return true;
}

// Replaces the contents of out. A false result can leave a partly built file in it, so the bytes
// count only after true.
bool SerializedFileWriter::Write(std::vector<uint8_t>& out) const
{
    out.clear();
    const uint32_t version = m_FormatVersion;
    if (version == 1 || version > kSerializedFileVersionCurrent)
    {
        WriteFailed("format version not accepted by the reader");
        return false;
    }
    // Validate what the reader will check.
    std::vector<const PendingObject*> objects;
    for (const PendingObject& object : m_Objects)
        objects.push_back(&object);
    // Sorting puts equal path IDs next to each other, which is why the check below compares
    // neighbours only. With m_Unchecked set, objects keep the order they were added in and the
    // checks on objects and scripts are skipped.
    if (!m_Unchecked)
        std::sort(objects.begin(), objects.end(),
                  [](const PendingObject* a, const PendingObject* b) { return a->entry.pathID < b->entry.pathID; });
    const bool recordsListed = version >= kSerializedFileVersionTypeHashes || m_TypeTrees;
    for (size_t i = 0; i < objects.size() && !m_Unchecked; ++i)
    {
        const SerializedObjectEntry& entry = objects[i]->entry;
        if (i > 0 && objects[i - 1]->entry.pathID == entry.pathID)
            return WriteFailed("repeated path ID"), false;
        // Narrowing to 32 bits and back must return the same number; 4294967296 comes back as 0
        // and is refused.
        if (version < kSerializedFileVersionLongIdentifiers && int64_t(int32_t(entry.pathID)) != entry.pathID)
            return WriteFailed("path ID too wide for the format version"), false;
        if (recordsListed && !HasType(entry.typeID))
            return WriteFailed("an object names no type record"), false;
        // An index of -1 stands for no script and passes; other values must name an entry in
        // m_Scripts.
        if (version >= kSerializedFileVersionScriptTypes &&
            (entry.scriptTypeIndex < -1 || (entry.scriptTypeIndex >= 0 && size_t(entry.scriptTypeIndex) >= m_Scripts.size())))
            return WriteFailed("script type index out of range"), false;
    }
    for (const SerializedScriptReference& script : m_Unchecked ? std::vector<SerializedScriptReference>() : m_Scripts)
    {
        if (script.localSerializedFileIndex < 0 || size_t(script.localSerializedFileIndex) > m_Externals.size())
            return WriteFailed("script reference names no external file"), false;
        if (version < kSerializedFileVersionLongIdentifiers &&
            int64_t(int32_t(script.localIdentifierInFile)) != script.localIdentifierInFile)
            return WriteFailed("script identifier too wide for the format version"), false;
    }

    // Object placement relative to the data area.
    std::vector<uint32_t> starts(objects.size());
    const size_t oldDataStart = 32;
    // Newer versions count object starts from the data area, older ones from the start of the
    // file, where the first 32 bytes are left free. Objects of 5 and 10 bytes start at 0 and 8 in
    // the first case, at 32 and 40 in the second.
    size_t cursor = version >= kSerializedFileVersionHeaderMetadata ? 0 : oldDataStart;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        cursor = AlignUp(cursor, 8);
        // Tested before the cast, which would otherwise wrap the start to a small number.
        if (cursor > 0xFFFFFFFFu)
            return WriteFailed("file larger than 4 GiB"), false;
        starts[i] = uint32_t(cursor);
        cursor += objects[i]->bytes.size();
    }
    const size_t dataSize = cursor;

    out.resize(kSerializedFileHeaderSize, 0);
    if (version >= kSerializedFileVersionHeaderMetadata)
    {
        if (!WriteMetadata(out, objects, starts))
            return false;
        const size_t metadataSize = out.size() - kSerializedFileHeaderSize;
        // Since the data offset is a multiple of 16, starts that are multiples of 8 within the
        // data area stay so within the file. Metadata ending at 100 puts the data at 112.
        const size_t dataOffset = AlignUp(out.size(), 16);
        const size_t fileSize = dataOffset + dataSize;
        if (fileSize > 0xFFFFFFFFu)
            return WriteFailed("file larger than 4 GiB"), false;
        out.resize(fileSize, 0);
        for (size_t i = 0; i < objects.size(); ++i)
            if (!objects[i]->bytes.empty())
                std::memcpy(out.data() + dataOffset + starts[i], objects[i]->bytes.data(), objects[i]->bytes.size());
        PutBigEndian32(out.data() + 0, uint32_t(metadataSize));
        PutBigEndian32(out.data() + 4, uint32_t(fileSize));
        PutBigEndian32(out.data() + 8, version);
        PutBigEndian32(out.data() + 12, uint32_t(dataOffset));
        out[16] = m_BigEndian ? 1 : 0;
    }
    else
    {
        // Older layout: header, objects, then metadata. The larger of the two sizes keeps the
        // header space intact, and the resize fills gaps between objects with zeros.
        out.resize(std::max<size_t>(dataSize, kSerializedFileHeaderSize), 0);
        for (size_t i = 0; i < objects.size(); ++i)
            if (!objects[i]->bytes.empty())
                std::memcpy(out.data() + starts[i], objects[i]->bytes.data(), objects[i]->bytes.size());
        const size_t metadataStart = out.size();
        if (!WriteMetadata(out, objects, starts))
            return false;
        // The total is known only now, because the metadata was appended after the objects.
        if (out.size() > 0xFFFFFFFFu)
            return WriteFailed("file larger than 4 GiB"), false;
        PutBigEndian32(out.data() + 0, uint32_t(out.size() - metadataStart));
        PutBigEndian32(out.data() + 4, uint32_t(out.size()));
        PutBigEndian32(out.data() + 8, version);
    }
    return true;
}

// Builds the whole file in memory before opening the path, so a failed check leaves an existing
// file untouched.
bool SerializedFileWriter::WriteToFile(const char* path) const
{
    std::vector<uint8_t> bytes;
    if (!Write(bytes))
        return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return WriteFailed("cannot create the file"), false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered data may fail to reach the disk only at this point.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        WriteFailed("cannot write the file");
    return ok;
}

// Replaces the writer's settings and lists with those of an open file. Object bytes are taken over
// as stored, with no swap, because the byte order is copied along with them. A false result leaves
// the writer already changed.
bool SerializedFileWriter::CopyFrom(const SerializedFile& file)
{
    m_FormatVersion = file.GetFormatVersion();
    m_BigEndian = file.IsByteSwapped();
    m_TypeTrees = file.HasTypeTrees();
    m_EngineVersion = file.GetEngineVersion();
    m_TargetPlatform = file.GetTargetPlatform();
    m_Types.clear();
    m_Objects.clear();
    m_Scripts = m_FormatVersion >= kSerializedFileVersionScriptTypes ? file.GetScriptTypes() : std::vector<SerializedScriptReference>();
    m_Externals = file.GetExternalReferences();
    for (const auto& [typeID, type] : file.GetTypes())
        AddType(typeID, type.typeTree.get(), type.typeHash, type.scriptID);
    CacheReaderBase* reader = file.GetCacheReader();
    if (reader == nullptr)
        return false;
    for (const SerializedFile::ObjectInfo& info : file.GetObjects())
    {
        std::vector<uint8_t> bytes(info.byteSize);
        // Object starts are relative to the file's read offset, so the two are added to get the
        // position in the reader.
        if (info.byteSize > 0 && !reader->DirectRead(bytes.data(), size_t(file.GetReadOffset()) + info.byteStart, info.byteSize))
            return WriteFailed("cannot read an object's bytes"), false;
        // Versions without script types get -1, the index for no script.
        int16_t script = m_FormatVersion >= kSerializedFileVersionScriptTypes ? info.scriptTypeIndex : int16_t(-1);
        AddObject(info.pathID, info.typeID, info.classID, bytes.data(), bytes.size(), script, info.flags);
    }
    return true;
}
