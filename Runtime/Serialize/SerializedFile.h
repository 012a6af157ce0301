#pragma once
// SerializedFile: one serialized file opened for reading. Init parses the
// header and metadata (SerializedFileFormat.h) into tables; afterwards the
// file answers questions about its objects and reads one object's bytes into
// a live object with the transfer kind that fits: the safe versioned read
// when the stored layout differs from the running code's (for a script
// object, its script class's; unknown until it has one), else the stream read in the file's byte order.
//
// Threads: a serialized file has no lock of its own. Its owner (the
// persistent manager) opens, queries and reads it under its own mutex, on
// whichever thread holds that; only the reference count is atomic.

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Utilities/Seam.h"

class Object;
class ResourceImage;

// Companion resource images of a file (slots 0 "resG", 1 "res", 2 unused).
// Not owned by the file: whoever loaded them frees them after the file.
struct ResourceImageGroup
{
    ResourceImage* resourceImages[CachedReader::kResourceImageSlots] = {nullptr, nullptr, nullptr};
};

TAVIX_SEAMS(SerializedFileSeams,
    // The script class name of a behaviour for the size-mismatch message, or
    // null when its script is unknown or not loaded. The script layer fills
    // it; without it every behaviour's script counts as unknown.
    const char* (*scriptClassNameOfBehaviour)(Object& behaviour);
    // The layout tree of a script object's class, generated with the given
    // transfer flags and kept per class (a stable pointer), or null when the
    // object has no script class that can have instances. threaded: the
    // read runs on the loading thread. The script layer fills it; without
    // it every script object takes the versioned read.
    const TypeTree* (*scriptLayoutTree)(Object& object, uint32_t flags, bool threaded);
)

class SerializedFile
{
public:
    struct Type
    {
        uint32_t scriptID[4] = {0, 0, 0, 0};
        uint32_t typeHash[4] = {0, 0, 0, 0};
        TypeTreePtr typeTree;
        // -1 not yet compared, 0 equal to the current layout, 1 different.
        int32_t layoutState = -1;
        // Script objects: the state per script class layout (the tree the
        // script layer keeps for the class), since one stored type may be
        // read into objects of several classes.
        std::vector<std::pair<const TypeTree*, int32_t>> scriptLayoutStates;
    };
    // An entry of the object table as parsed; opening the file adds the
    // data offset to its byteStart (here it counts from the file's start).
    typedef SerializedObjectEntry ObjectInfo;
    typedef std::map<int32_t, Type> TypeMap;

    SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at path through a FileCacherRead of the given block
    // size. readableEnd: the end of the region the file may occupy, or -1
    // for the file's length. Returns a SerializedFileResult; on failure the
    // caller releases the file at once.
    int32_t Init(const char* path, const ResourceImageGroup& resourceImages, size_t cacheBlockSize, uint32_t options,
                 uint32_t readOffset, int64_t readableEnd);
    // The same over a block source the file takes ownership of (memory
    // sources in tests, tools and fuzzers); the source must have been made
    // with TAVIX_NEW under kMemFile.
    int32_t InitWithReader(CacheReaderBase* reader, const ResourceImageGroup& resourceImages, uint32_t options,
                           uint32_t readOffset, int64_t readableEnd);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys the file.
    void Release();

    bool HasObject(int64_t pathID) const { return FindObject(pathID) != nullptr; }
    // The entry's class ID (only for path IDs the file holds; 0 otherwise).
    ClassID GetClassID(int64_t pathID) const;
    // False when absent; else the class ID, the script reference ({-1, 0}
    // without one) and the memory label for the object.
    bool GetProduceData(int64_t pathID, ClassID& classID, SerializedScriptReference& script, int32_t& memoryLabel) const;
    // Appends, in table order, the path ID of every object whose class can
    // be produced.
    void GetAllPathIDs(std::vector<int64_t>& pathIDs) const;
    int64_t GetHighestPathID() const { return m_Objects.empty() ? 0 : m_Objects.back().pathID; }
    const TypeTree* GetTypeTree(int64_t pathID) const;
    static bool IsScriptTypeID(int32_t typeID) { return typeID < 0; }
    void AddExternalReference(const char* pathName, const uint32_t (&guid)[4], int32_t type);

    // Fills object from the entry's bytes. threaded: the read runs on the
    // loading thread. Out: the stored type tree (or null) and whether the
    // versioned read was used. A path ID the file does not hold does nothing
    // and gives false. False also when the read failed: bytes outside the
    // object's range, or a block of the file that could not be read (the
    // fields after the failure read as zeros; the reader logged the error).
    bool ReadObject(int64_t pathID, bool threaded, bool setPersistent, const TypeTree** outTypeTree, bool* outSafeLoaded,
                    Object& object);

    // ---- Readable by the owner ----
    const char* GetPathName() const { return m_Reader != nullptr ? m_Reader->GetPathName() : ""; }
    const TypeMap& GetTypes() const { return m_Types; }
    const std::vector<ObjectInfo>& GetObjects() const { return m_Objects; }
    const std::vector<SerializedScriptReference>& GetScriptTypes() const { return m_ScriptTypes; }
    const std::vector<SerializedExternalReference>& GetExternalReferences() const { return m_Externals; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    bool IsByteSwapped() const { return m_ByteSwapped; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetFormatVersion() const { return m_FormatVersion; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    uint32_t GetOptions() const { return m_Options; }
    bool IsExplicitlyLoaded() const { return m_ExplicitlyLoaded; }
    void SetExplicitlyLoaded(bool loaded) { m_ExplicitlyLoaded = loaded; }
    CacheReaderBase* GetCacheReader() const { return m_Reader; }
    uint32_t GetReadOffset() const { return m_ReadOffset; }

private:
    ~SerializedFile();
    const ObjectInfo* FindObject(int64_t pathID) const;
    int32_t Parse(int64_t readableEnd);
    bool ExtractOldScriptReferences();
    void ReportSizeMismatch(Object& object, size_t read, size_t expected);
    static int32_t ScriptLayoutState(Type& type, const TypeTree& current);

    TypeMap m_Types;
    uint32_t m_ReadOffset;
    uint32_t m_ReadableEnd;
    std::vector<ObjectInfo> m_Objects;
    bool m_ByteSwapped;
    bool m_ExplicitlyLoaded;
    uint32_t m_Options;
    bool m_HasTypeTrees;
    int32_t m_TargetPlatform;
    int32_t m_ObjectMemoryLabel;
    uint32_t m_FormatVersion;
    std::string m_EngineVersion;
    std::vector<SerializedScriptReference> m_ScriptTypes;
    std::vector<SerializedExternalReference> m_Externals;
    CacheReaderBase* m_Reader;
    ResourceImageGroup m_ResourceImages;
    std::atomic<int32_t> m_RefCount;
};

// Creates an empty file (reference count 1); Release frees it.
SerializedFile* CreateSerializedFile();
