#pragma once
// PersistentManager: owns every serialized file the engine opens by path
// name and is the authority on which instance IDs belong to objects stored
// in files. It keeps the path names with their serialized file indices
// (PathNamePersistentManager), a lazily opened SerializedFile per index, the
// mapping between positive instance IDs and {file index, local identifier}
// (InstanceIDRemapper), and per file the translation of the file IDs used
// inside it to global file indices. It creates and reads the objects of its
// files and hands them over to the instance-ID table.
//
// Loading comes in two halves. The reading half (ReadObjectThreaded,
// LoadObjectsThreaded, LoadFileCompletelyThreaded, LoadObject) creates
// objects unregistered and reads them into the activation map; it runs on
// the preload thread or the main thread. The integration half
// (IntegrateThreadedObject, IntegrateAllThreadedObjects,
// CopyThreadedObjectsToAwakeQueue) registers them in the instance-ID table
// and awakens them; main thread only.
//
// Threads and locks (three recursive mutexes, always taken in this order):
//   1. the main mutex (Lock/Unlock): streams, path tables, remaps, file-ID
//      maps, the remapper, the active read index and every file read. A
//      threaded load holds it from start to end.
//   2. the threaded-object mutex: the activation map.
//   3. the instance-ID table's object mutex.
// The loaded-path mutex guards only the loaded-path set, so IsStreamLoaded
// never waits for a running load. Operations marked "main mutex held" check
// that the caller holds it and log an error when it does not; taking the
// main mutex while holding one that comes after it is logged too.
//
// Awakening (AwakeFromLoad) runs with neither the main nor the
// threaded-object mutex held by the manager, so an object's awakening may
// wait for a load on another thread. (A caller that holds them itself keeps
// them held.)

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sparsehash/dense_hash_map>
#include <sparsehash/dense_hash_set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/PersistentManager/ActivationMap.h"
#include "Runtime/PersistentManager/InstanceIDRemapper.h"
#include "Runtime/PersistentManager/LoadProgress.h"
#include "Runtime/PersistentManager/TrackedMutex.h"
#include "Runtime/Serialize/SerializedFile.h"

class AwakeQueue;
class Object;

// Reference in file form: {file ID inside the file, path ID}.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

// LoadFileCompletelyThreaded flags.
enum : int32_t
{
    // Give the file's objects a fresh block of instance IDs (not persistent).
    kLoadFileFreshInstanceIDBlock = 1,
};

// LoadFileCompletelyThreaded / LoadFileCompletely results.
enum : int32_t
{
    kLoadFileDone = 0,
    kLoadFileCannotOpen = 1,
};

// Opening flag of the built-in resource files.
const char* const kEditorResourcesPathName = "library/tavix editor resources";

class PersistentManager
{
public:
    PersistentManager();
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // ---- Path names (implemented by PathNamePersistentManager) ----
    // The path's serialized file index; -1 when it was never inserted and
    // create is false. Inserting appends a stream slot (AddStreamSlot).
    virtual int32_t InsertPathName(const char* pathName, bool create) = 0;
    virtual int32_t InsertPathName(const std::string& pathName, bool create) = 0;
    virtual std::string PathIDToPathName(int32_t index) = 0;

    // ---- Streams ----
    // Adds (or, with an empty fsPath, removes) the file-system path a path
    // name is opened from; an existing entry stays. Names compare ASCII
    // case-insensitively.
    void SetPathRemap(const std::string& pathName, const std::string& fileSystemPath);
    std::string RemapToAbsolutePath(const std::string& pathName);
    // The open file of the path, opening it when needed; null when it
    // cannot be opened. Main mutex held.
    SerializedFile* GetSerializedFile(const std::string& pathName);
    bool IsStreamOpen(const std::string& pathName);
    // True when the path was loaded as an external stream (loaded-path mutex only).
    bool IsStreamLoaded(const std::string& pathName);
    bool LoadExternalStream(const std::string& pathName, const std::string& fileSystemPath, uint32_t flags,
                            uint32_t readOffset = 0, int64_t readableEnd = -1);
    // Closes the file; the path, its index and its objects' IDs remain.
    void UnloadStream(const std::string& pathName, bool freeDestroyedList = true);
    // Closes every open file not loaded as an external stream and without
    // destroyed objects; prints how many were closed.
    void UnloadUnusedSerializedFiles();
    // The message of the path's last failed open, "" when there is none.
    std::string GetLoadError(const std::string& pathName);

    // ---- Identifiers ----
    InstanceID LookupInstanceID(const std::string& pathName, int64_t localIdentifierInFile);
    bool InstanceIDToSerializedObjectIdentifier(InstanceID instanceID, SerializedObjectIdentifier& identifier);
    // Class ID stored in the file, -1 when not available.
    int32_t GetSerializedClassID(InstanceID instanceID);
    int32_t GetSerializedClassIDAtPath(const std::string& pathName, int64_t localIdentifierInFile);
    bool IsObjectAvailable(InstanceID instanceID);
    // Objects of the file that can be created, without destroyed ones, in
    // table order.
    void GetLocalIdentifiersOfFile(const std::string& pathName, std::vector<int64_t>& localIdentifiers);
    void GetLocalIdentifiersAndClassIDsOfFile(const std::string& pathName, std::vector<int64_t>& localIdentifiers,
                                              std::vector<int32_t>& classIDs);
    void GetLoadedInstanceIDsAtPath(const std::string& pathName, std::set<InstanceID>& instanceIDs);
    bool ForgetInstanceIDsOfPath(const std::string& pathName);
    // Mode 1 (the object is destroyed): the file never loads it again while
    // the file keeps its destroyed list. Either mode forgets the ID's file.
    void MakeObjectUnpersistent(InstanceID instanceID, int32_t mode);
    // A reference read from file fileIndex; 0 for a null or unresolvable one.
    InstanceID LocalSerializedObjectIdentifierToInstanceID(int32_t fileIndex,
                                                           const LocalSerializedObjectIdentifier& identifier);
    // The same, relative to the file being read (GetActiveReadFileIndex).
    // Inline: a load resolves every reference it reads this way.
    InstanceID ActiveReadReferenceToInstanceID(const LocalSerializedObjectIdentifier& identifier)
    {
        if (identifier.localIdentifierInFile == 0)
            return kInstanceIDNone;
        // A load holds the main mutex while it reads: taking it again per
        // reference would only add its cost.
        if (m_Mutex.IsHeldByCurrentThread())
            return ResolveLocalIdentifier(m_ActiveNameSpace, identifier);
        return LockAndResolveActiveReadReference(identifier);
    }
    // Relative to the file being written; {0, 0} when none is.
    LocalSerializedObjectIdentifier InstanceIDToLocalSerializedObjectIdentifier(InstanceID instanceID);
    // File objects from 10002 on, run-time objects below -10000.
    void ReserveLowInstanceIDs();
    // -1 when no object is being read.
    int32_t GetActiveReadFileIndex() const { return m_ActiveNameSpace; }

    // ---- Loading ----
    // Main thread: a read completed by a loading thread is integrated, else
    // the object is loaded and integrated now. Refused (logged) while a read
    // is in progress on this thread.
    Object* ReadObject(InstanceID instanceID);
    // Any thread: reads the object now without integrating it.
    Object* ReadObjectThreaded(InstanceID instanceID);
    // A loading thread's dereference during a read: the live object, a
    // pending one, or a new object whose data is read later in this load.
    Object* LoadObject(InstanceID instanceID);
    // Reads the listed objects not loaded yet (progress may be null).
    void LoadObjectsThreaded(const InstanceID* instanceIDs, int32_t count, LoadProgress* progress);
    // Reads objects of the file: count -1 takes all of them (filling
    // localIdentifiers and raising the progress total). The instance IDs
    // used are written to instanceIDs (0 for objects already loaded).
    int32_t LoadFileCompletelyThreaded(const std::string& pathName, std::vector<int64_t>& localIdentifiers,
                                       std::vector<InstanceID>& instanceIDs, int32_t count, int32_t flags,
                                       LoadProgress* progress);
    // Reads and integrates every object of the file (main thread).
    int32_t LoadFileCompletely(const std::string& pathName);
    // Reads the object's data again from its file (main thread).
    bool ReloadFromDisk(Object* object);

    // ---- Integration (main thread) ----
    // Every object integrated is registered, repaired (CheckConsistency: a
    // whole batch is checked before any of it is awakened) and awakened.
    // The caller holds the threaded-object mutex, which this releases; a
    // caller that does not hold it gets null and a logged error.
    Object* IntegrateThreadedObject(InstanceID instanceID);
    void IntegrateAllThreadedObjects();
    void LoadAndIntegratePendingObjects();
    void CopyThreadedObjectsToAwakeQueue(const InstanceID* instanceIDs, int32_t count, AwakeQueue& awakeQueue);
    // Appends the ID of every pending object (in the order they were made).
    typedef void (*InstanceIDSink)(InstanceID instanceID, void* userData);
    void QueueThreadedObjectIDs(InstanceIDSink sink, void* userData);
    void QueueThreadedObjectIDs(std::vector<InstanceID>& queue);
    Object* FindThreadedObject(InstanceID instanceID);
    Object* FindCompletedThreadedObject(InstanceID instanceID);
    // True while any object is read (or being read) but not integrated.
    bool HasThreadedObjects();

    // ---- Locks ----
    void Lock();
    void Unlock() { m_Mutex.Unlock(); }
    void LockThreadedObjects() { LockIntegrationMutex(); }
    bool TryLockThreadedObjects();
    void UnlockThreadedObjects() { m_IntegrationMutex.Unlock(); }
    // Whether the calling thread holds the main or the threaded-object mutex.
    bool IsLockedByCurrentThread() const;

protected:
    // Appends an empty stream slot and two empty file-ID maps.
    void AddStreamSlot();
    TrackedMutex& MainMutex() { return m_Mutex; }

private:
    // Local identifiers of the file's objects destroyed at run time; a set,
    // since objects are destroyed in any order and every load asks it.
    typedef google::dense_hash_set<int64_t, std::hash<int64_t>, std::equal_to<int64_t>,
                                   SparseHashAllocator<int64_t, kMemSerialization>>
        DestroyedList;
    struct StreamNameSpace
    {
        SerializedFile* stream = nullptr;
        int64_t highestID = 0;
        DestroyedList* destroyedObjects = nullptr;
        int32_t loadError = 0;
        ResourceImageGroup resourceImages;
    };
    // Objects a load reads one after the other, made in one hold of the
    // threaded-object mutex and completed in one more (ReadBatchedObjects),
    // instead of two holds per object.
    struct ReadBatch
    {
        enum { kCapacity = 16 };
        struct Entry
        {
            SerializedFile* file;
            int32_t fileIndex;
            int64_t localIdentifier;
            InstanceID instanceID;
            Object* object;    // null when it could not be made
            uint32_t position; // in the activation map
            bool readBefore;   // read (or being read) by an earlier read
        };
        Entry entries[kCapacity];
        int32_t count = 0;
        // The objects are read as persistent ones (not for fresh blocks).
        bool setPersistent = true;

        bool IsFull() const { return count == kCapacity; }
        void Add(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, InstanceID instanceID)
        {
            entries[count++] = Entry{&file, fileIndex, localIdentifier, instanceID, nullptr, 0, false};
        }
    };
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    typedef std::map<int32_t, int32_t, std::less<int32_t>,
                     StlAllocator<std::pair<const int32_t, int32_t>, kMemSerialization>>
        FileIDMap;
    // Per file: the global index of each of its local file indices (0 is
    // the file itself; -1 none). Local indices are 1, 2, 3, ... in the
    // order of the file's external references, so every reference read is
    // resolved by indexing.
    typedef std::vector<int32_t, StlAllocator<int32_t, kMemSerialization>> LocalFileIndexTable;

    // The slot, its file opened on first use; null for an unknown index.
    StreamNameSpace* GetStreamEntry(int32_t index);
    void OpenStream(int32_t index);
    void AddStreamFileIDMaps(int32_t index);
    void SetLocalToGlobal(int32_t index, int32_t localFileIndex, int32_t globalIndex);
    void CloseStream(int32_t index, bool freeDestroyedList);
    SerializedFile* GetSerializedFileForObject(int32_t fileIndex, int64_t localIdentifier);
    bool IsDestroyed(const StreamNameSpace& slot, int64_t localIdentifier) const;
    // LocalSerializedObjectIdentifierToInstanceID with the main mutex held.
    InstanceID ResolveLocalIdentifier(int32_t fileIndex, const LocalSerializedObjectIdentifier& identifier)
    {
        int32_t globalIndex = fileIndex;
        if (identifier.localSerializedFileIndex != 0)
        {
            if (fileIndex < 0 || size_t(fileIndex) >= m_LocalToGlobalNameSpace.size())
                return kInstanceIDNone;
            const LocalFileIndexTable& table = m_LocalToGlobalNameSpace[size_t(fileIndex)];
            // A negative local index wraps past the table's end.
            const size_t local = size_t(uint32_t(identifier.localSerializedFileIndex));
            if (local >= table.size())
                return kInstanceIDNone;
            globalIndex = table[local];
        }
        if (globalIndex < 0)
            return kInstanceIDNone;
        return m_Remapper->SerializedObjectIdentifierToInstanceID(
            SerializedObjectIdentifier(globalIndex, identifier.localIdentifierInFile));
    }
    // ActiveReadReferenceToInstanceID on a thread that does not hold the main mutex.
    InstanceID LockAndResolveActiveReadReference(const LocalSerializedObjectIdentifier& identifier);
    Object* ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, InstanceID instanceID);
    // The pending object of the ID, else a new one (the caller holds the
    // threaded-object mutex); its position in the activation map is stored
    // when asked for.
    // Whether its read had begun before is stored when asked for.
    Object* FindOrProduceThreadedObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier,
                                        InstanceID instanceID, bool markRead, uint32_t* position = nullptr,
                                        bool* readBefore = nullptr);
    // AwakeFromLoadThreaded, and the entry is marked completed (the caller
    // holds the threaded-object mutex).
    void CompleteThreadedRead(Object& object, InstanceID instanceID, uint32_t position);
    // Makes (or finds) the batch's objects, reads each from its file, marks
    // them completed and reports them, in that order; the batch is emptied.
    void ReadBatchedObjects(ReadBatch& batch, LoadProgress* progress);
    // Reads the script a script component names, unless it is in memory or
    // being read, so that the component's data is read into an instance of
    // its script's class (main mutex held).
    void ReadScriptOfBehaviour(Object& behaviour);
    // The object's data from its file, as a read of that file (main mutex held).
    void ReadPendingObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, bool setPersistent,
                           Object& object);
    void LoadRemainingThreadedObjects();
    void RemoveAlreadyLoadedInstanceIDs(InstanceID* instanceIDs, int32_t count);
    // Room for the listed objects (0: none) in the activation map at once.
    void ReserveActivationMap(const InstanceID* instanceIDs, int32_t count);
    void CollectLocalIdentifiers(int32_t index, std::vector<int64_t>& localIdentifiers, std::vector<int32_t>* classIDs);
    void LockIntegrationMutex();
    // Moves every pending object into the queue and resets the activation
    // map (threaded-object mutex); false when nothing was pending.
    bool TakeAllThreadedObjects(AwakeQueue& queue);
    // Logs when the calling thread does not hold the mutex the caller's
    // path relies on.
    // Log and return false when the calling thread does not hold the mutex.
    bool RequireMainMutex(const char* operation) const;
    bool RequireIntegrationMutex(const char* operation) const;

    std::vector<StreamNameSpace, StlAllocator<StreamNameSpace, kMemDynamicArray>> m_Streams;
    std::vector<FileIDMap> m_GlobalToLocalNameSpace;
    std::vector<LocalFileIndexTable> m_LocalToGlobalNameSpace;
    InstanceIDRemapper* m_Remapper;
    std::map<std::string, std::string, CaseInsensitiveLess> m_Remapping;
    int32_t m_ActiveNameSpace;
    int32_t m_ActiveWriteNameSpace;
    std::set<std::string, CaseInsensitiveLess> m_LoadedPaths;
    TrackedMutex m_Mutex;
    TrackedMutex m_IntegrationMutex;
    TrackedMutex m_LoadedPathsMutex;
    ActivationMap m_ThreadedObjectActivationMap;
};

// The global manager; null before CreatePersistentManager and after clean-up.
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
// Creates the global PathNamePersistentManager and installs it as the
// object core's loader (PersistentObjectLoader).
void CreatePersistentManager();
// Uninstalls and destroys it, then shuts down the asynchronous read manager.
void CleanupPersistentManager();
// SetPathRemap of the global manager, for start-up tables of plain
// functions (nothing happens without a manager).
void SetPersistentManagerPathRemap(const char* pathName, const char* fileSystemPath);
