/*
 * Turns the raw header and metadata bytes of a serialized file into plain tables, refusing input
 * whose sizes, ranges or cross-references do not hold. The header is parsed first, because its
 * result says where the metadata block lies, how far object data may reach and which format
 * version decides the fields. The metadata parse then walks that block once with a single cursor,
 * so each table reader starts where the previous one stopped and must consume exactly its own
 * bytes. References between tables are checked at the end, when all of them are filled. The class
 * ID substitutions are a separate pass over finished tables, since they look up scripts and
 * externals.
 */
#include "Runtime/Serialize/SerializedFileFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFlags.h"

// Compared for exact equality with the version stored in files that carry no type trees, so a
// changed character here refuses such files.
const char* const kSerializedFileEngineVersion = "5.3.2p4";
const char* const kDefaultResourcesPathName = "library/tavix default resources";

namespace
{
// Built from single bytes, so the result depends neither on the host's byte order nor on
// alignment: 00 00 01 02 gives 258.
uint32_t ReadBigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A bounds-checked cursor over the metadata block. Fixed-size fields that
// would run past the end fail the parse; strings end at the block's end.
class MetadataCursor
{
public:
    MetadataCursor(const uint8_t* start, const uint8_t* end, bool swap) : m_Start(start), m_Cursor(start), m_End(end), m_Swap(swap) {}

    template<class T>
    bool Read(T& value)
    {
        // The bytes left are compared, not an advanced pointer, so a large size cannot push a
        // pointer past the block. On failure neither the cursor nor value has changed.
        if (static_cast<size_t>(m_End - m_Cursor) < sizeof(T))
            return false;
        // Copied because a field may sit at any address: strings of any length come before it.
        std::memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        if (m_Swap)
            SwapEndianBytes(value);
        return true;
    }
    bool ReadWords(uint32_t (&words)[4])
    {
        for (uint32_t& word : words)
            if (!Read(word))
                return false;
        return true;
    }
    void ReadString(std::string& text)
    {
        // Reading a string cannot fail. At the end of the block it gives an empty text, and a
        // truncated block is noticed only by the next fixed-size read.
        if (m_Cursor == m_End)
        {
            text.clear();
            return;
        }
        const void* terminator = std::memchr(m_Cursor, 0, static_cast<size_t>(m_End - m_Cursor));
        const uint8_t* stop = terminator != nullptr ? static_cast<const uint8_t*>(terminator) : m_End;
        text.assign(reinterpret_cast<const char*>(m_Cursor), static_cast<size_t>(stop - m_Cursor));
        // The terminator is consumed but not stored: "ab" followed by a zero moves the cursor by
        // 3.
        m_Cursor = terminator != nullptr ? stop + 1 : m_End;
    }
    // The next size bytes, skipped; null (nothing skipped) when fewer are left.
    const uint8_t* Take(size_t size)
    {
        if (static_cast<size_t>(m_End - m_Cursor) < size)
            return nullptr;
        const uint8_t* taken = m_Cursor;
        m_Cursor += size;
        return taken;
    }
    // A field inside bytes already taken, in the block's byte order.
    template<class T>
    T Field(const uint8_t* at) const
    {
        // No bounds check here: at must point into a range that Take returned, with sizeof(T)
        // bytes left in it.
        T value;
        std::memcpy(&value, at, sizeof(T));
        if (m_Swap)
            SwapEndianBytes(value);
        return value;
    }
    // Padding up to a multiple of 4 from the block's start.
    bool Align()
    {
        // Counted from m_Start, not from the file's start. Offset 13 gives 13 & 3 = 1 and so 3
        // bytes of padding, up to 16; at offset 16 the outer mask turns 4 into 0.
        size_t offset = static_cast<size_t>(m_Cursor - m_Start);
        size_t padding = (4 - (offset & 3)) & 3;
        if (static_cast<size_t>(m_End - m_Cursor) < padding)
            return false;
        m_Cursor += padding;
        return true;
    }
    // A stored count: non-negative, and count entries of at least the given
    // size fit in what is left.
    bool ReadCount(int32_t& count, size_t minimumEntrySize)
    {
        if (!Read(count) || count < 0)
            return false;
        // Callers resize a table by this count right away, so the bound keeps a corrupt count from
        // causing a huge allocation. The product is taken in 64 bits and cannot wrap.
        return static_cast<uint64_t>(count) * minimumEntrySize <= static_cast<uint64_t>(m_End - m_Cursor);
    }
    // A reference to the cursor itself, so that TypeTree::Read can move it and the next field is
    // read from behind the tree.
    const uint8_t*& Cursor() { return m_Cursor; }
    const uint8_t* End() const { return m_End; }
    bool Swap() const { return m_Swap; }

private:
    const uint8_t* m_Start;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
};

bool ReadTypeRecords(MetadataCursor& in, uint32_t version, SerializedFileMetadata& out)
{
    bool treeFlag = true;
    if (version >= kSerializedFileVersionTypeHashes)
    {
        uint8_t flag;
        if (!in.Read(flag))
            return false;
        treeFlag = flag != 0;
    }
    int32_t count;
    // The smallest record is a 4-byte type ID plus a 16-byte hash, or the ID alone in older
    // versions. The script ID and the tree are left out because not every record has them.
    size_t minimumRecord = version >= kSerializedFileVersionTypeHashes ? 20 : 4;
    if (!in.ReadCount(count, minimumRecord))
        return false;
    // Older versions store no flag: having any record at all means that the records carry trees.
    if (version < kSerializedFileVersionTypeHashes)
        treeFlag = count > 0;
    out.hasTypeTrees = treeFlag;
    out.types.resize(static_cast<size_t>(count));
    for (SerializedTypeRecord& record : out.types)
    {
        if (!in.Read(record.typeID))
            return false;
        if (version >= kSerializedFileVersionTypeHashes)
        {
            // Only negative type IDs, those of script types, have a script ID, and it precedes the
            // hash. Such a record takes 36 bytes before its tree, others 20.
            if (record.typeID < 0 && !in.ReadWords(record.scriptID))
                return false;
            if (!in.ReadWords(record.typeHash))
                return false;
        }
        if (treeFlag)
        {
            record.typeTree = MakeTypeTree();
            if (!TypeTree::Read(*record.typeTree, in.Cursor(), in.End(), static_cast<int>(version), in.Swap()))
                return false;
        }
    }
    // Records are a map from type ID: a repeated ID would be ambiguous.
    std::vector<int32_t> ids;
    // A copy of the IDs is sorted, so the records keep their file order. IDs 4, 1, 4 become 1, 4,
    // 4, and the equal neighbours fail the parse.
    ids.reserve(out.types.size());
    for (const SerializedTypeRecord& record : out.types)
        ids.push_back(record.typeID);
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

bool ReadObjectTable(MetadataCursor& in, const SerializedFileHeader& header, SerializedFileMetadata& out)
{
    const uint32_t version = header.formatVersion;
    int32_t count;
    // 24 is an 8-byte path ID, three 4-byte fields and two 2-byte ones; a 4-byte path ID makes it
    // 20. Flags and padding are not counted, as this is only a lower bound.
    size_t minimumEntry = version >= kSerializedFileVersionLongIdentifiers ? 24 : 20;
    if (!in.ReadCount(count, minimumEntry))
        return false;
    out.objects.resize(static_cast<size_t>(count));
    // From version 14 on, every entry after the first alignment takes the
    // same bytes (24; with the flags byte and the padding after it, 28):
    // when the whole table is there it is read without a check per field.
    if (version >= kSerializedFileVersionLongIdentifiers && count > 0 && in.Align())
    {
        const bool hasFlags = version >= kSerializedFileVersionObjectFlags;
        const size_t stride = hasFlags ? 28 : 24;
        // The last entry has no padding behind it, so it counts 25 bytes and not 28: three entries
        // with flags take 2 * 28 + 25 = 81. Asking for 84 would turn down a table that ends the
        // block. The count > 0 test above keeps count - 1 from wrapping.
        const uint8_t* table = in.Take((static_cast<size_t>(count) - 1) * stride + (hasFlags ? 25 : 24));
        // When Take gives null it has skipped nothing, so the field-by-field loop below starts at
        // the same first entry.
        if (table != nullptr)
        {
            for (SerializedObjectEntry& entry : out.objects)
            {
                entry.pathID = in.Field<int64_t>(table);
                entry.byteStart = in.Field<uint32_t>(table + 8);
                entry.byteSize = in.Field<uint32_t>(table + 12);
                entry.typeID = in.Field<int32_t>(table + 16);
                entry.classID = in.Field<int16_t>(table + 20);
                entry.scriptTypeIndex = in.Field<int16_t>(table + 22);
                if (hasFlags)
                    entry.flags = table[24];
                table += stride;
                // Summed in 64 bits: a start of 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32
                // bits and pass. The sum must also fit 32 bits, because opening the file adds the
                // data offset to the 32-bit byteStart. The loop below makes the same check, and
                // the two must stay alike.
                uint64_t end = uint64_t(entry.byteStart) + header.dataOffset + entry.byteSize;
                if (end > 0xFFFFFFFFull || end > header.objectDataEnd)
                    return false;
            }
            return true;
        }
    }
    for (SerializedObjectEntry& entry : out.objects)
    {
        if (version >= kSerializedFileVersionLongIdentifiers)
        {
            // Aligned before every entry, since the flags byte makes an entry 25 bytes long and
            // leaves the next one off by 3.
            if (!in.Align() || !in.Read(entry.pathID))
                return false;
        }
        else
        {
            int32_t pathID;
            if (!in.Read(pathID))
                return false;
            // Widened with its sign, so negative path IDs stay negative and the table keeps its
            // order.
            entry.pathID = pathID;
        }
        if (!in.Read(entry.byteStart) || !in.Read(entry.byteSize) || !in.Read(entry.typeID) || !in.Read(entry.classID))
            return false;
        if (version >= kSerializedFileVersionScriptTypes)
        {
            if (!in.Read(entry.scriptTypeIndex))
                return false;
        }
        else
        {
            // Older entries have two bytes in this place too. They must be read to stay in step
            // with the table, but their value is dropped and the object gets -1, no script
            // reference.
            int16_t skipped;
            if (!in.Read(skipped))
                return false;
            entry.scriptTypeIndex = -1;
        }
        if (version >= kSerializedFileVersionObjectFlags && !in.Read(entry.flags))
            return false;
        uint64_t end = uint64_t(entry.byteStart) + header.dataOffset + entry.byteSize;
        if (end > 0xFFFFFFFFull || end > header.objectDataEnd)
            return false;
    }
    return true;
}

// A version text with a line feed is judged only by what follows the first one, which must be
// exactly "2"; the part before it is ignored. Without a line feed the whole text must equal the
// engine version, so "5.3.2p4" passes and "5.3.2p3" is refused with a logged message.
bool CheckEngineVersion(const std::string& stored, const char* pathName)
{
    size_t lineFeed = stored.find('\n');
    bool ok = lineFeed != std::string::npos ? stored.compare(lineFeed + 1, std::string::npos, "2") == 0
                                            : stored == kSerializedFileEngineVersion;
    if (!ok)
    {
        std::string message = "Invalid serialized file version. File: \"";
        message += pathName;
        message += "\". Expected version: ";
        message += kSerializedFileEngineVersion;
        message += ". Actual version: ";
        message += stored;
        message += ".";
        ErrorString(message.c_str());
    }
    return ok;
}

bool ReadScriptReferences(MetadataCursor& in, uint32_t version, SerializedFileMetadata& out)
{
    int32_t count;
    // 8 is the shortest form, a 4-byte file index and a 4-byte identifier. Entries with long
    // identifiers take at least 12 bytes, which the reads below check.
    if (!in.ReadCount(count, 8))
        return false;
    out.scripts.resize(static_cast<size_t>(count));
    for (SerializedScriptReference& script : out.scripts)
    {
        if (!in.Read(script.localSerializedFileIndex))
            return false;
        if (version >= kSerializedFileVersionLongIdentifiers)
        {
            if (!in.Align() || !in.Read(script.localIdentifierInFile))
                return false;
        }
        else
        {
            int32_t identifier;
            if (!in.Read(identifier))
                return false;
            script.localIdentifierInFile = identifier;
        }
    }
    return true;
}

bool ReadExternalReferences(MetadataCursor& in, uint32_t version, SerializedFileMetadata& out)
{
    int32_t count;
    // The path name is the one field present in every version, and its terminator alone takes a
    // byte.
    if (!in.ReadCount(count, 1))
        return false;
    out.externals.resize(static_cast<size_t>(count));
    for (SerializedExternalReference& external : out.externals)
    {
        // Must be consumed even if nobody wants the text, or the GUID would be read from the
        // middle of it.
        if (version >= 6)
            in.ReadString(external.skippedText);
        if (version >= kSerializedFileVersionExternalGUID)
        {
            if (!in.ReadWords(external.guid) || !in.Read(external.type))
                return false;
        }
        in.ReadString(external.pathName);
    }
    return true;
}

// Whole-table checks the reader's lookups rely on, in one walk of the
// objects (a file's table can hold tens of thousands).
bool ValidateTables(uint32_t version, const SerializedFileMetadata& metadata)
{
    // Index n above 0 means externals[n - 1], so the number of externals is itself a valid index:
    // with three externals, 0 to 3 pass and 4 fails.
    for (const SerializedScriptReference& script : metadata.scripts)
        if (script.localSerializedFileIndex < 0 || size_t(script.localSerializedFileIndex) > metadata.externals.size())
            return false;
    // From version 13 every object names a type record; before, the records
    // are listed only when the file carries type trees.
    const bool checkTypes = version >= kSerializedFileVersionTypeHashes || !metadata.types.empty();
    std::vector<int32_t> ids;
    if (checkTypes)
    {
        ids.reserve(metadata.types.size());
        for (const SerializedTypeRecord& record : metadata.types)
            ids.push_back(record.typeID);
        std::sort(ids.begin(), ids.end());
    }
    const std::vector<SerializedObjectEntry>& objects = metadata.objects;
    // Neighbouring objects mostly share a type: it is looked up once per run.
    bool typeChecked = false;
    // 0 may be a real type ID, so typeChecked, not this value, tells whether a lookup has been
    // made yet.
    int32_t checkedType = 0;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const SerializedObjectEntry& entry = objects[i];
        // Path IDs must strictly ascend, which also rules out duplicates.
        // SerializedFile::GetHighestPathID depends on this order when it takes the last entry.
        if (i > 0 && objects[i - 1].pathID >= entry.pathID)
            return false;
        if (checkTypes && !(typeChecked && entry.typeID == checkedType))
        {
            if (!std::binary_search(ids.begin(), ids.end(), entry.typeID))
                return false;
            typeChecked = true;
            checkedType = entry.typeID;
        }
        // -1 means no script reference; any other value must index the scripts table, so later
        // code can use it without a check.
        if (entry.scriptTypeIndex < -1 ||
            (entry.scriptTypeIndex >= 0 && size_t(entry.scriptTypeIndex) >= metadata.scripts.size()))
            return false;
    }
    return true;
}
}

// The label is given twice: to the allocation, and to the tree's constructor.
TypeTreePtr MakeTypeTree()
{
    return TypeTreePtr(TAVIX_NEW(TypeTree, kMemTypeTree)(kMemTypeTree));
}

// Header fields are big-endian whatever the byte order of the metadata. Newer versions put the
// metadata right behind the header, older ones at the end of the file; both cases are reduced to
// the same offset, length and end of object data, so callers need not tell them apart.
int32_t ParseSerializedFileHeader(const uint8_t* header, uint64_t readableBytes, SerializedFileHeader& out)
{
    if (readableBytes < kSerializedFileHeaderSize || header == nullptr)
        return kSerializedFileInvalid;
    out = SerializedFileHeader();
    out.metadataSize = ReadBigEndian32(header + 0);
    out.fileSize = ReadBigEndian32(header + 4);
    out.formatVersion = ReadBigEndian32(header + 8);
    if (out.metadataSize == 0xFFFFFFFFu || out.formatVersion == 1)
        return kSerializedFileInvalid;
    // Tested before any field whose place depends on the version, so a newer file is reported as
    // too new and not as invalid.
    if (out.formatVersion > kSerializedFileVersionCurrent)
        return kSerializedFileTooNew;
    if (out.formatVersion >= kSerializedFileVersionHeaderMetadata)
    {
        out.dataOffset = ReadBigEndian32(header + 12);
        out.endianness = header[16];
        // The stored size may be smaller than the readable region but not larger. Later range
        // checks can then rely on fileSize alone.
        if (out.dataOffset > out.fileSize || out.fileSize > readableBytes)
            return kSerializedFileInvalid;
        // The metadata is read whole: it must lie inside the file.
        if (uint64_t(kSerializedFileHeaderSize) + out.metadataSize > out.fileSize)
            return kSerializedFileInvalid;
        if (out.endianness > 1)
            return kSerializedFileInvalid;
        out.metadataOffset = kSerializedFileHeaderSize;
        out.metadataLength = out.metadataSize;
        out.objectDataEnd = out.fileSize;
    }
    else
    {
        // An empty metadata block is refused because its first byte holds the byte order. The
        // check against fileSize keeps the subtraction below from wrapping: a file of 1000 bytes
        // with 200 of metadata has it at 800, where object data must end.
        if (out.metadataSize == 0 || out.metadataSize > out.fileSize || out.fileSize > readableBytes)
            return kSerializedFileInvalid;
        out.dataOffset = 0;
        out.metadataOffset = out.fileSize - out.metadataSize;
        out.metadataLength = out.metadataSize;
        out.objectDataEnd = out.metadataOffset;
    }
    return kSerializedFileOk;
}

// The order of the steps is the order of the fields in the block, so none can be moved. On false,
// out may be partly filled and must not be used.
bool ParseSerializedFileMetadata(const uint8_t* block, size_t size, const SerializedFileHeader& header, uint32_t options,
                                 const char* pathName, SerializedFileMetadata& out)
{
    const uint32_t version = header.formatVersion;
    out = SerializedFileMetadata();
    static const uint8_t kNoBytes = 0;
    // A null block becomes an empty one at a real address, so the cursor's pointer arithmetic
    // stays valid and the reads fail in the ordinary way.
    if (block == nullptr)
    {
        block = &kNoBytes;
        size = 0;
    }
    out.endianness = header.endianness;
    if (version < kSerializedFileVersionHeaderMetadata)
    {
        if (size == 0 || block[0] > 1)
            return false;
        out.endianness = block[0];
        // The byte-order byte is left out of the cursor's block, so offsets count from the byte
        // after it.
        ++block;
        --size;
    }
    MetadataCursor in(block, block + size, out.endianness != 0);

    if (version >= kSerializedFileVersionEngineVersion)
        in.ReadString(out.engineVersion);
    if (version >= kSerializedFileVersionTargetPlatform)
    {
        if (!in.Read(out.targetPlatform))
            return false;
        if (out.targetPlatform != kSerializedFileTargetPlatform)
        {
            char message[320];
            std::snprintf(message, sizeof(message),
                          "The file can not be loaded because it was created for another build target that is not "
                          "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                          "target platform that it is used by.\nFile's Build target is: %d\n",
                          out.targetPlatform);
            ErrorString(message);
            return false;
        }
    }
    if (!ReadTypeRecords(in, version, out))
        return false;
    // These versions, both ends included, hold one extra integer between the type records and the
    // object table. Skipping it wrongly would shift every later field.
    if (version >= kSerializedFileVersionEngineVersion && version <= kSerializedFileVersionTypeHashes)
    {
        int32_t skipped;
        if (!in.Read(skipped))
            return false;
    }
    if (!ReadObjectTable(in, header, out))
        return false;
    // Without type trees the stored layout cannot be compared with the running code's, so the
    // engine version has to vouch for it. A file with no objects has nothing to misread, and
    // built-in resources are exempt by option.
    if (!out.objects.empty() && !out.hasTypeTrees && (options & kSerializedFileBuiltinResources) == 0 &&
        !CheckEngineVersion(out.engineVersion, pathName))
        return false;
    if (version >= kSerializedFileVersionScriptTypes && !ReadScriptReferences(in, version, out))
        return false;
    if (!ReadExternalReferences(in, version, out))
        return false;
    if (version >= kSerializedFileVersionExternalGUID)
        in.ReadString(out.trailingText);
    return ValidateTables(version, out);
}

// Adds up the sizes of the root's direct children until m_Script is reached. The result is a byte
// offset from the object's start, or -1 when there is no such field or no fixed offset for it.
int64_t FindScriptReferenceOffset(const TypeTree& tree)
{
    TypeTreeIterator root = tree.Root();
    if (root.IsNull())
        return -1;
    int64_t offset = 0;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
    {
        // A size of -1 marks a field of varying length, after which no offset is fixed. The test
        // precedes the name check, so m_Script itself must have a fixed size as well.
        if (child->m_ByteSize == -1)
            return -1;
        if (std::strcmp(child.GetName(), "m_Script") == 0)
            return offset;
        offset += child->m_ByteSize;
        // Padding follows the flagged field. After a 12-byte field and an aligned 1-byte one, the
        // offset goes from 13 to 16.
        if (child->m_MetaFlag & kAlignBytesFlag)
            offset = (offset + 3) & ~int64_t(3);
    }
    return -1;
}

void ApplyClassIDSubstitution(int16_t& classID, int16_t& scriptTypeIndex,
                              const std::vector<SerializedScriptReference>& scripts,
                              const std::vector<SerializedExternalReference>& externals)
{
    switch (classID)
    {
        case kClassMonoBehaviour:
        {
            // An object without a usable script reference keeps its class; this is no error.
            if (scriptTypeIndex < 0 || size_t(scriptTypeIndex) >= scripts.size())
                break;
            const SerializedScriptReference& script = scripts[size_t(scriptTypeIndex)];
            int32_t file = script.localSerializedFileIndex;
            // 0 and below do not name an external file, so file - 1 is a valid index only after
            // this test.
            if (file <= 0 || size_t(file) > externals.size() || script.localIdentifierInFile != 12000)
                break;
            const SerializedExternalReference& external = externals[size_t(file) - 1];
            const uint32_t* g = external.guid;
            // Either the path name or the GUID is enough. The name must match exactly, including
            // its lower case.
            if (external.pathName == kDefaultResourcesPathName || (g[0] == 0 && g[1] == 0 && g[2] == 14 && g[3] == 0))
            {
                classID = 218;
                // The object no longer counts as a script object, so its reference is cleared
                // along with the class change.
                scriptTypeIndex = -1;
            }
            break;
        }
        // These replacements depend on the class ID alone and leave the script index as it was.
        case 241: classID = 240; break;
        case 243: classID = 273; break;
        case 245: classID = 272; break;
        case 1012: classID = 1011; break;
        default: break;
    }
}

void ApplyClassIDSubstitutions(SerializedFileMetadata& metadata)
{
    // Only the class ID and script index change. Each entry's typeID stays as stored, so it still
    // finds its type record.
    for (SerializedObjectEntry& entry : metadata.objects)
        ApplyClassIDSubstitution(entry.classID, entry.scriptTypeIndex, metadata.scripts, metadata.externals);
}
