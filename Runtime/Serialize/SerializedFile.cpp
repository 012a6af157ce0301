/*
 * Opens a serialized file and fills engine objects from it. Opening reads the header and the
 * metadata block through a reader the file owns, then turns them into tables of types, objects,
 * scripts and external references; older formats also have script references pulled out of the
 * object data. Lookups search the object table by path ID. ReadObject then chooses between a
 * versioned, a byte-swapped and a plain binary transfer, depending on byte order and on whether
 * the stored type tree matches the current layout, and remembers that comparison in the type
 * record. The file is reference counted and destroys itself on the last release.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"

namespace
{

const int32_t kAllHideFlags = 0x3F;

// The metadata block's bytes while a file is opened.
struct MetadataBlock
{
    // A size of zero allocates nothing and leaves the pointer null, which the destructor accepts.
    explicit MetadataBlock(size_t size)
        : bytes(size > 0 ? static_cast<uint8_t*>(TAVIX_MALLOC(kMemSerialization, size)) : nullptr)
    {
    }
    ~MetadataBlock()
    {
        if (bytes != nullptr)
            TAVIX_FREE(kMemSerialization, bytes);
    }
    // A copy would free the same buffer twice.
    MetadataBlock(const MetadataBlock&) = delete;
    MetadataBlock& operator=(const MetadataBlock&) = delete;
    uint8_t* bytes;
};

void LogScriptExtractionFailure()
{
    ErrorString("Script extraction failure");
}
}

SerializedFile* CreateSerializedFile()
{
    // The count starts at one, so the caller holds the first reference and gives it up with
    // Release. The label must stay the one Release frees with.
    return TAVIX_NEW(SerializedFile, kMemSerialization)();
}

SerializedFile::SerializedFile()
    : m_ReadOffset(0), m_ReadableEnd(0), m_ByteSwapped(false), m_ExplicitlyLoaded(false), m_Options(0),
      m_HasTypeTrees(false), m_TargetPlatform(-2), m_ObjectMemoryLabel(kMemBaseObject), m_FormatVersion(0),
      m_Reader(nullptr), m_RefCount(1)
{
}

SerializedFile::~SerializedFile()
{
    if (m_Reader != nullptr)
        TAVIX_DELETE(m_Reader, kMemFile);
}

void SerializedFile::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
    // acquire-release order makes the other holders' writes visible before destruction begins.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        this->~SerializedFile();
        OperatorDeleteWithLabel(this, kMemSerialization);
    }
}

int32_t SerializedFile::Init(const char* path, const ResourceImageGroup& resourceImages, size_t cacheBlockSize,
                             uint32_t options, uint32_t readOffset, int64_t readableEnd)
{
    CacheReaderBase* reader = TAVIX_NEW(FileCacherRead, kMemFile)(path, cacheBlockSize);
    return InitWithReader(reader, resourceImages, options, readOffset, readableEnd);
}

// Takes ownership of the reader, also when parsing fails: the destructor or the next call deletes
// it. It must therefore have been allocated under kMemFile, and passing the reader already held
// would delete it before use.
int32_t SerializedFile::InitWithReader(CacheReaderBase* reader, const ResourceImageGroup& resourceImages,
                                       uint32_t options, uint32_t readOffset, int64_t readableEnd)
{
    m_ReadOffset = readOffset;
    if (m_Reader != nullptr)
        TAVIX_DELETE(m_Reader, kMemFile);
    m_Reader = reader;
    m_ResourceImages = resourceImages;
    m_Options = options | kSerializedFileOptionsAlways;
    if (m_Reader == nullptr)
        return kSerializedFileInvalid;
    return Parse(readableEnd);
}

int32_t SerializedFile::Parse(int64_t readableEnd)
{
    // Nothing past the underlying file can be read, whatever the opener says.
    uint64_t fileLength = m_Reader->GetFileLength();
    // A negative readableEnd means no limit. It counts from the start of the underlying file, not
    // from m_ReadOffset: with offset 100, readableEnd 500 and a 400-byte file, end is 400 and 300
    // bytes are readable.
    uint64_t end = readableEnd < 0 ? fileLength : std::min<uint64_t>(uint64_t(readableEnd), fileLength);
    m_ReadableEnd = static_cast<uint32_t>(std::min<uint64_t>(end, 0xFFFFFFFFu));
    // An offset at or past the end gives zero instead of an unsigned wrap-around, and the header
    // check below then fails.
    uint64_t readable = end > m_ReadOffset ? end - m_ReadOffset : 0;

    uint8_t headerBytes[kSerializedFileHeaderSize];
    if (readable < kSerializedFileHeaderSize || !m_Reader->DirectRead(headerBytes, m_ReadOffset, sizeof(headerBytes)))
        return kSerializedFileInvalid;
    SerializedFileHeader header;
    int32_t result = ParseSerializedFileHeader(headerBytes, readable, header);
    if (result != kSerializedFileOk)
        return result;

    // The block is read over whole: its buffer is not cleared first.
    MetadataBlock block(header.metadataLength);
    // With no metadata the read is skipped and the parser gets a null pointer with length zero.
    if (header.metadataLength > 0 &&
        (block.bytes == nullptr ||
         !m_Reader->DirectRead(block.bytes, size_t(m_ReadOffset) + header.metadataOffset, header.metadataLength)))
        return kSerializedFileInvalid;
    SerializedFileMetadata metadata;
    // The parse fills a local record, so a failure up to here leaves the type, object, script and
    // external tables as they were.
    if (!ParseSerializedFileMetadata(block.bytes, header.metadataLength, header, m_Options, GetPathName(), metadata))
        return kSerializedFileInvalid;

    m_FormatVersion = header.formatVersion;
    m_ByteSwapped = metadata.endianness != 0;
    m_HasTypeTrees = metadata.hasTypeTrees;
    m_TargetPlatform = metadata.targetPlatform;
    m_EngineVersion = metadata.engineVersion;
    for (SerializedTypeRecord& record : metadata.types)
    {
        // Records are keyed by type ID; if two carry the same ID, the later one's hashes and tree
        // replace the earlier one's.
        Type& type = m_Types[record.typeID];
        std::memcpy(type.scriptID, record.scriptID, sizeof(type.scriptID));
        std::memcpy(type.typeHash, record.typeHash, sizeof(type.typeHash));
        type.typeTree = std::move(record.typeTree);
    }
    // Substitutions see each object's final script: files that store no
    // script per object get theirs from the object data first.
    const bool scriptsFromData = header.formatVersion < kSerializedFileVersionScriptTypes;
    // The parsed table becomes the file's own (the parse checked that every
    // object ends inside 32 bits with the data offset added).
    m_Objects = std::move(metadata.objects);
    for (ObjectInfo& info : m_Objects)
    {
        // Stored offsets count from the data section. Adding its offset makes them relative to the
        // start of the serialized file: 64 with a data offset of 4096 becomes 4160. m_ReadOffset
        // is added only when reading.
        info.byteStart += header.dataOffset;
        if (!scriptsFromData)
            ApplyClassIDSubstitution(info.classID, info.scriptTypeIndex, metadata.scripts, metadata.externals);
    }
    // Moved only now, because the substitutions in the loop above still read both lists.
    m_ScriptTypes = std::move(metadata.scripts);
    m_Externals = std::move(metadata.externals);

    if (scriptsFromData)
    {
        if (!ExtractOldScriptReferences())
            return kSerializedFileInvalid;
        // Uses the member list, which the extraction has just extended; the script indexes now set
        // on the objects refer to it.
        for (ObjectInfo& info : m_Objects)
            ApplyClassIDSubstitution(info.classID, info.scriptTypeIndex, m_ScriptTypes, m_Externals);
    }
    return kSerializedFileOk;
}

// Gives each script behaviour of an older file its script index by reading the reference straight
// from the object's bytes. The first object that cannot be resolved makes the whole open fail.
bool SerializedFile::ExtractOldScriptReferences()
{
    for (ObjectInfo& entry : m_Objects)
    {
        if (entry.classID != kClassMonoBehaviour)
            continue;
        TypeMap::const_iterator type = m_Types.find(entry.typeID);
        // Without a stored tree the reference cannot be located, and -1 leads to failure below.
        // The reference takes 8 bytes, so an offset of 24 needs an object of at least 32 bytes.
        int64_t offset = type != m_Types.end() && type->second.typeTree ? FindScriptReferenceOffset(*type->second.typeTree) : -1;
        // The reference must lie inside the object's own bytes.
        if (offset < 0 || uint64_t(offset) + 8 > entry.byteSize)
        {
            LogScriptExtractionFailure();
            return false;
        }
        int32_t pair[2];
        if (!m_Reader->DirectRead(pair, size_t(m_ReadOffset) + entry.byteStart + size_t(offset), sizeof(pair)))
        {
            LogScriptExtractionFailure();
            return false;
        }
        // This read goes around the transfer classes, so the byte order has to be corrected here.
        if (m_ByteSwapped)
        {
            SwapEndianBytes(pair[0]);
            SwapEndianBytes(pair[1]);
        }
        SerializedScriptReference script;
        script.localSerializedFileIndex = pair[0];
        script.localIdentifierInFile = pair[1];
        // An index equal to the number of externals is accepted: with two externals, 0, 1 and 2
        // pass and 3 fails.
        if (script.localSerializedFileIndex < 0 || size_t(script.localSerializedFileIndex) > m_Externals.size())
        {
            LogScriptExtractionFailure();
            return false;
        }
        // Behaviours that share a script share one entry, so the list grows only with distinct
        // references.
        std::vector<SerializedScriptReference>::iterator found = std::find(m_ScriptTypes.begin(), m_ScriptTypes.end(), script);
        if (found == m_ScriptTypes.end())
        {
            // The index is stored as int16_t. Refusing to grow past 0x7FFF entries keeps the
            // highest index at 32766.
            if (m_ScriptTypes.size() >= 0x7FFF)
            {
                LogScriptExtractionFailure();
                return false;
            }
            m_ScriptTypes.push_back(script);
            // push_back may move the storage, which invalidates the iterator from the search.
            found = m_ScriptTypes.end() - 1;
        }
        entry.scriptTypeIndex = static_cast<int16_t>(found - m_ScriptTypes.begin());
    }
    return true;
}

const SerializedFile::ObjectInfo* SerializedFile::FindObject(int64_t pathID) const
{
    // Path IDs are ascending, and most files number their objects 1, 2, 3, ...:
    // the entry at pathID - 1 is then the one.
    if (pathID >= 1 && uint64_t(pathID) <= m_Objects.size() && m_Objects[size_t(pathID - 1)].pathID == pathID)
        return &m_Objects[size_t(pathID - 1)];
    // Gaps in the numbering end up here: with IDs 1, 2 and 5, ID 5 exceeds the table size of 3 and
    // is found by search at index 2. lower_bound gives the first entry not below the ID, so
    // equality is still tested. The returned pointer goes into m_Objects and lasts until that
    // table is replaced.
    std::vector<ObjectInfo>::const_iterator it =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                         [](const ObjectInfo& entry, int64_t id) { return entry.pathID < id; });
    return it != m_Objects.end() && it->pathID == pathID ? &*it : nullptr;
}

ClassID SerializedFile::GetClassID(int64_t pathID) const
{
    const ObjectInfo* entry = FindObject(pathID);
    // Zero stands for an unknown path ID.
    return entry != nullptr ? ClassID(entry->classID) : 0;
}

bool SerializedFile::GetProduceData(int64_t pathID, ClassID& classID, SerializedScriptReference& script,
                                    int32_t& memoryLabel) const
{
    const ObjectInfo* entry = FindObject(pathID);
    // On failure the output parameters keep the caller's values.
    if (entry == nullptr)
        return false;
    classID = ClassID(entry->classID);
    // A missing or out-of-range script index is reported as file index -1 with identifier 0, not
    // as a failure.
    if (entry->scriptTypeIndex >= 0 && size_t(entry->scriptTypeIndex) < m_ScriptTypes.size())
        script = m_ScriptTypes[size_t(entry->scriptTypeIndex)];
    else
    {
        script.localSerializedFileIndex = -1;
        script.localIdentifierInFile = 0;
    }
    memoryLabel = m_ObjectMemoryLabel;
    return true;
}

void SerializedFile::GetAllPathIDs(std::vector<int64_t>& pathIDs) const
{
    // The IDs are appended; whatever the caller's list already holds stays.
    pathIDs.reserve(pathIDs.size() + m_Objects.size());
    // Neighbouring objects mostly share a class: it is looked up once per run.
    int32_t classID = -1;
    bool producible = false;
    for (const ObjectInfo& entry : m_Objects)
    {
        if (entry.classID != classID)
        {
            classID = entry.classID;
            // Negative class IDs skip the lookup and count as not producible. A class also needs a
            // factory, so objects that could not be created are left out.
            const Object::RTTI* rtti = classID >= 0 ? Object::ClassIDToRTTI(classID) : nullptr;
            producible = rtti != nullptr && rtti->factory != nullptr;
        }
        if (producible)
            pathIDs.push_back(entry.pathID);
    }
}

const TypeTree* SerializedFile::GetTypeTree(int64_t pathID) const
{
    const ObjectInfo* entry = FindObject(pathID);
    if (entry == nullptr)
        return nullptr;
    // Uses find so that an unknown type yields null without adding a record.
    TypeMap::const_iterator type = m_Types.find(entry->typeID);
    return type != m_Types.end() ? type->second.typeTree.get() : nullptr;
}

void SerializedFile::AddExternalReference(const char* pathName, const uint32_t (&guid)[4], int32_t type)
{
    SerializedExternalReference external;
    external.pathName = pathName;
    std::memcpy(external.guid, guid, sizeof(external.guid));
    external.type = type;
    // Appending leaves the indexes of existing externals unchanged, which script references depend
    // on.
    m_Externals.push_back(std::move(external));
}

bool SerializedFile::ReadObject(int64_t pathID, bool threaded, bool setPersistent, const TypeTree** outTypeTree,
                                bool* outSafeLoaded, Object& object)
{
    // Both outputs are cleared first, so the early return leaves them defined.
    if (outSafeLoaded != nullptr)
        *outSafeLoaded = false;
    if (outTypeTree != nullptr)
        *outTypeTree = nullptr;
    const ObjectInfo* entry = FindObject(pathID);
    if (entry == nullptr || m_Reader == nullptr)
        return false;
    // The layout states in this record are updated below without a lock, so two reads of one file
    // must not overlap.
    Type& type = m_Types[entry->typeID];

    // A script object's stored tree describes the behaviour with its
    // script's fields: it is compared with the tree of the object's script
    // class (kept per class by the script layer), once per class and type.
    // Any other object (and a script object whose class is unknown) compares
    // with its own generated tree once per type; a script type without a
    // known class stays -1.
    const SerializedFileSeams& seams = Seam<SerializedFileSeams>();
    const bool compared = m_HasTypeTrees && (object.GetClassID() == entry->typeID || IsScriptTypeID(entry->typeID));
    const TypeTree* scriptLayout = compared && type.typeTree && seams.scriptLayoutTree != nullptr
                                       ? seams.scriptLayoutTree(object, m_Options | kTypeTreeForComparison, threaded)
                                       : nullptr;
    if (compared && scriptLayout == nullptr && object.GetClassID() == entry->typeID && type.layoutState == -1)
    {
        if (type.typeTree)
        {
            TypeTree current(kMemTypeTree);
            GenerateTypeTree(object, current, m_Options | kTypeTreeForComparison);
            // State 0 means the layouts are equal, 1 that they differ and -1 that they have not
            // been compared. The generated tree is temporary; only the result is kept.
            type.layoutState = TypeTree::IsEqual(type.typeTree->Root(), current.Root()) ? 0 : 1;
        }
        else
            type.layoutState = 1;
    }
    const int32_t layoutState = scriptLayout != nullptr ? ScriptLayoutState(type, *scriptLayout) : type.layoutState;

    uint32_t flags = m_Options | kReadWriteFromSerializedFile;
    if (m_ByteSwapped)
        flags |= kSwapEndianess;
    if (threaded)
        flags |= kThreadedSerialization;
    object.SetIsPersistent(setPersistent);

    // An absolute position in the reader: a read offset of 1000 and a byteStart of 4160 give 5160.
    const size_t position = size_t(m_ReadOffset) + entry->byteStart;
    const size_t expected = entry->byteSize;
    // End() is an absolute position too; one before the object's start counts as zero bytes rather
    // than wrapping.
    auto consumedFrom = [position](size_t end) { return end > position ? end - position : 0; };

    bool failed = false;
    // Only a proven match (state 0) allows a direct read when a tree is stored; -1 goes the
    // versioned way as well. Without a tree there is nothing to match against, so the direct read
    // is used whatever the state.
    if (type.typeTree && layoutState != 0)
    {
        VersionedRead transfer;
        transfer.InitRead(type.typeTree->Root(), position, expected, flags, object.GetMemoryLabel())
            .InitRead(*m_Reader, position, expected);
        // Fields the stored layout lacks get no stored value, so the object is reset before the
        // transfer.
        object.Reset();
        TransferObjectVersioned(object, transfer);
        size_t consumed = consumedFrom(transfer.GetCachedReader().End());
        failed = transfer.GetCachedReader().IsOutOfBounds();
        // Only reading too much is reported here, since a versioned read may leave stored fields
        // unused: 36 of 40 bytes is accepted, while the direct reads below report it.
        if (consumed > expected)
            ReportSizeMismatch(object, consumed, expected);
        if (outSafeLoaded != nullptr)
            *outSafeLoaded = true;
    }
    else if (m_ByteSwapped)
    {
        // Reached when the layout matches or no tree is stored; a swapped file with a differing
        // layout has already taken the versioned branch.
        BinaryReadSwapped transfer(flags, object.GetMemoryLabel());
        transfer.GetCachedReader().InitRead(*m_Reader, position, expected);
        object.VirtualRedirectTransfer(transfer);
        size_t consumed = consumedFrom(transfer.GetCachedReader().End());
        failed = transfer.GetCachedReader().IsOutOfBounds();
        if (consumed != expected)
            ReportSizeMismatch(object, consumed, expected);
    }
    else
    {
        BinaryRead transfer(flags, object.GetMemoryLabel());
        CachedReader& cache = transfer.GetCachedReader();
        // Of the three paths, only this native read is given the resource images.
        for (int slot = 0; slot < CachedReader::kResourceImageSlots; ++slot)
            cache.SetResourceImage(slot, m_ResourceImages.resourceImages[slot]);
        cache.InitRead(*m_Reader, position, expected);
        object.VirtualRedirectTransfer(transfer);
        size_t consumed = consumedFrom(cache.End());
        failed = cache.IsOutOfBounds();
        if (consumed != expected)
            ReportSizeMismatch(object, consumed, expected);
    }

    // The tree stays owned by the file, so the pointer must not outlive it. It is set even when
    // the read failed.
    if (outTypeTree != nullptr)
        *outTypeTree = type.typeTree.get();
    // Done after the transfer, so it overrides hide flags the stored data may have set.
    if (m_Options & kSerializedFileBuiltinResources)
        object.SetHideFlags(kAllHideFlags);
    // A size mismatch is only logged; from here on, only a read out of bounds returns false, and
    // the object may then be partly filled.
    return !failed;
}

// Compares the type's stored tree with a script class's tree, once per pair. The type must have a
// stored tree, which ReadObject ensures by asking for a script layout only then.
int32_t SerializedFile::ScriptLayoutState(Type& type, const TypeTree& current)
{
    // Known trees are recognised by address, not content, so a script class's tree has to stay in
    // place and unchanged while this file remembers it.
    for (const std::pair<const TypeTree*, int32_t>& known : type.scriptLayoutStates)
        if (known.first == &current)
            return known.second;
    const int32_t state = TypeTree::IsEqual(type.typeTree->Root(), current.Root()) ? 0 : 1;
    type.scriptLayoutStates.emplace_back(&current, state);
    return state;
}

void SerializedFile::ReportSizeMismatch(Object& object, size_t read, size_t expected)
{
    char message[512];
    if (object.GetClassID() == kClassMonoBehaviour)
    {
        const SerializedFileSeams& seams = Seam<SerializedFileSeams>();
        // Both an unset hook and a null name lead to the "script unknown" wording.
        const char* scriptName =
            seams.scriptClassNameOfBehaviour != nullptr ? seams.scriptClassNameOfBehaviour(object) : nullptr;
        char script[256];
        // snprintf cuts long names to the buffer and still terminates them, so a long class name
        // only shortens the message.
        if (scriptName != nullptr)
            std::snprintf(script, sizeof(script), "probably %s?", scriptName);
        else
            std::snprintf(script, sizeof(script), "script unknown or not yet loaded");
        std::snprintf(message, sizeof(message),
                      "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but "
                      "expected %d bytes)\nDid you #ifdef TAVIX_EDITOR a section of your serialized properties in any "
                      "of your scripts?",
                      script, int(read), int(expected));
    }
    else
    {
        std::snprintf(message, sizeof(message),
                      "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                      Object::ClassIDToString(object.GetClassID()), int(read), int(expected));
    }
    // The instance ID ties the logged error to the object that was being read.
    ErrorStringObject(message, object.GetInstanceID());
}
