/*
 * Loads serialized objects in two phases. Under the main mutex a load opens the file, turns local
 * identifiers into instance IDs and lets ReadBatchedObjects make, read and complete objects in an
 * activation map; references met on the way add unread entries, which LoadRemainingThreadedObjects
 * reads. Afterwards the objects are taken out of the map, registered, repaired and awakened with
 * no mutex held. A file index ties a path name to its stream slot and its two name-space tables.
 * Locks nest in the order main, threaded-object, object; a thread may take the first two again
 * while holding them.
 */
#include "Runtime/PersistentManager/PersistentManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ConsistencyCheckBatch.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PersistentManager/AwakeQueue.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/PersistentManagerLoader.h"
#include "Runtime/PersistentManager/ResourceImage.h"
#include "Runtime/PersistentManager/ScriptLoadingHooks.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"

namespace
{
const size_t kCacheBlockSize = 7168;

PersistentManager* s_PersistentManager = nullptr;

// Locks the main mutex for a scope through PersistentManager::Lock, which
// checks the lock order.
class MainLock
{
public:
    explicit MainLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~MainLock() { Release(); }
    MainLock(const MainLock&) = delete;
    MainLock& operator=(const MainLock&) = delete;
    void Release()
    {
        if (m_Held)
            m_Manager.Unlock();
        m_Held = false;
    }

private:
    PersistentManager& m_Manager;
    bool m_Held = true;
};

// Nulls the pointers after deleting the images, so a second call on the same group does nothing;
// the destructor relies on this when it closes slots that were closed before.
void FreeResourceImages(ResourceImageGroup& images)
{
    for (ResourceImage*& image : images.resourceImages)
    {
        if (image != nullptr)
            TAVIX_DELETE(image, kMemFile);
        image = nullptr;
    }
}

// A loaded object brought to life on its own is repaired first, as a batch
// of one (what its check removes goes when the check is done).
void CheckConsistencyAlone(Object& object)
{
    ConsistencyCheckBatch batch;
    object.CheckConsistency();
}

// Registration, repair and AwakeFromLoad of a batch taken from the
// activation map; the caller holds none of the manager's mutexes.
void AwakenBatch(AwakeQueue& queue)
{
    // Each step covers the whole batch before the next begins: with the IDs registered first, an
    // AwakeFromLoad that looks up another object of its batch finds it, already repaired.
    queue.RegisterInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll();
}

// Null stands for a missing file and for one that fails IsValid, so a serialized file without
// images beside it still opens. The caller owns the image returned.
ResourceImage* LoadResourceImage(const std::string& path)
{
    if (!IsFileCreated(path.c_str()))
        return nullptr;
    ResourceImage* image = TAVIX_NEW(ResourceImage, kMemFile)(path.c_str());
    if (image->IsValid())
        return image;
    TAVIX_DELETE(image, kMemFile);
    return nullptr;
}
}

// ---------------------------------------------------------------------------
// Creation and access
// ---------------------------------------------------------------------------

PersistentManager& GetPersistentManager()
{
    return *s_PersistentManager;
}

// Null before CreatePersistentManager and after CleanupPersistentManager; GetPersistentManager
// dereferences the same pointer unchecked, so it may be called only between the two.
PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

void CreatePersistentManager()
{
    if (s_PersistentManager != nullptr)
    {
        ErrorString("The persistent manager already exists.");
        return;
    }
    // The pointer is not kept here because the PersistentManager constructor stores itself in
    // s_PersistentManager. The loader is installed afterwards, once a manager exists.
    TAVIX_NEW(PathNamePersistentManager, kMemManager)();
    InstallPersistentManagerLoader();
}

void CleanupPersistentManager()
{
    UninstallPersistentManagerLoader();
    if (s_PersistentManager != nullptr)
        TAVIX_DELETE(s_PersistentManager, kMemManager);
    s_PersistentManager = nullptr;
    DestroyAsyncReadManager();
}

void SetPersistentManagerPathRemap(const char* pathName, const char* fileSystemPath)
{
    if (s_PersistentManager == nullptr || pathName == nullptr)
        return;
    s_PersistentManager->SetPathRemap(pathName, fileSystemPath != nullptr ? fileSystemPath : "");
}

bool PersistentManager::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    // Keys that differ only in case count as equal, so the remap table holds one entry for them: a
    // remap set for "Library/X" is found by "library/x".
    return StrICmp(a.c_str(), b.c_str()) < 0;
}

PersistentManager::PersistentManager() : m_ActiveNameSpace(-1), m_ActiveWriteNameSpace(-1)
{
    // Published before the constructor finishes: the path tables of the
    // derived class are reached through the global from here on.
    s_PersistentManager = this;
    m_Remapper = TAVIX_NEW(InstanceIDRemapper, kMemSerialization)();
    RegisterBasicTypeConversions();
}

PersistentManager::~PersistentManager()
{
    {
        TrackedMutex::AutoLock lock(m_Mutex);
        for (size_t i = 0; i < m_Streams.size(); ++i)
            CloseStream(int32_t(i), true);
        TAVIX_DELETE(m_Remapper, kMemSerialization);
        m_Remapper = nullptr;
        ClearConversions();
    }
    {
        // Objects read but never integrated belong to no one else.
        TrackedMutex::AutoLock lock(m_IntegrationMutex);
        m_ThreadedObjectActivationMap.ForEach([](const ActivationMap::Entry& entry) {
            if (entry.object != nullptr)
                Object::DeleteDetachedObject(entry.object);
        });
        m_ThreadedObjectActivationMap.Reset();
    }
    if (s_PersistentManager == this)
        s_PersistentManager = nullptr;
}

// ---------------------------------------------------------------------------
// Locks
// ---------------------------------------------------------------------------

void PersistentManager::Lock()
{
    // The order is main mutex, threaded-object mutex, object mutex.
    if (!m_Mutex.IsHeldByCurrentThread())
    {
        // Checked on the first acquisition only, as a thread that holds the main mutex cannot wait
        // for itself. Otherwise thread A, holding the threaded-object mutex, could wait for the
        // main mutex while thread B, holding that, waits for A. The violation is reported and the
        // lock is taken all the same.
        if (m_IntegrationMutex.IsHeldByCurrentThread())
            ErrorString("Persistent manager lock order violated: the main mutex is taken while holding the "
                        "threaded-object mutex.");
        else if (IsObjectMutexHeldByCurrentThread())
            ErrorString("Persistent manager lock order violated: the main mutex is taken while holding the object "
                        "mutex.");
    }
    m_Mutex.Lock();
}

void PersistentManager::LockIntegrationMutex()
{
    m_IntegrationMutex.Lock();
}

bool PersistentManager::TryLockThreadedObjects()
{
    return m_IntegrationMutex.TryLock();
}

namespace
{
// Reports and returns false but stops nothing: IntegrateThreadedObject acts on the result, while
// GetStreamEntry, GetSerializedFile, LoadObject and LoadRemainingThreadedObjects go on after the
// message.
bool RequireHeld(const TrackedMutex& mutex, const char* mutexName, const char* operation)
{
    if (mutex.IsHeldByCurrentThread())
        return true;
    ErrorString(std::string("PersistentManager::") + operation + " needs the persistent manager's " + mutexName +
                " mutex held by the calling thread.");
    return false;
}
}

bool PersistentManager::RequireMainMutex(const char* operation) const
{
    return RequireHeld(m_Mutex, "main", operation);
}

bool PersistentManager::RequireIntegrationMutex(const char* operation) const
{
    return RequireHeld(m_IntegrationMutex, "threaded-object", operation);
}

bool PersistentManager::IsLockedByCurrentThread() const
{
    return m_Mutex.IsHeldByCurrentThread() || m_IntegrationMutex.IsHeldByCurrentThread();
}

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

void PersistentManager::AddStreamSlot()
{
    // The three arrays share the file index, so they grow together. Growing can move their
    // elements: a StreamNameSpace reference or pointer taken before InsertPathName must not be
    // used after it.
    m_Streams.emplace_back();
    m_GlobalToLocalNameSpace.emplace_back();
    m_LocalToGlobalNameSpace.emplace_back();
}

// Opens the file on first use. Null means an index out of range, while a slot with a null stream
// means that opening failed, so callers test both; a failed opening is tried again at the next
// call. The pointer holds until a new path adds a slot.
PersistentManager::StreamNameSpace* PersistentManager::GetStreamEntry(int32_t index)
{
    RequireMainMutex("GetStreamEntry");
    if (index < 0 || size_t(index) >= m_Streams.size())
        return nullptr;
    if (m_Streams[size_t(index)].stream == nullptr)
        OpenStream(index);
    return &m_Streams[size_t(index)];
}

// Leaves the slot's stream null on failure. An empty path name or a missing file returns before
// loadError is touched; a failing Init records its result there for GetLoadError.
void PersistentManager::OpenStream(int32_t index)
{
    const std::string pathName = PathIDToPathName(index);
    if (pathName.empty())
        return;
    const std::string fileSystemPath = RemapToAbsolutePath(pathName);
    if (!IsFileCreated(fileSystemPath.c_str()))
        return;

    uint32_t options = 0;
    if (StrICmp(pathName.c_str(), kDefaultResourcesPathName) == 0 ||
        StrICmp(pathName.c_str(), kEditorResourcesPathName) == 0)
        options = kSerializedFileBuiltinResources;

    ResourceImageGroup images;
    // The images lie beside the file under its remapped path: for "data/level0" they are
    // "data/level0.resG" in place 0 and "data/level0.res" in place 1. Either may be null.
    images.resourceImages[0] = LoadResourceImage(fileSystemPath + ".resG");
    images.resourceImages[1] = LoadResourceImage(fileSystemPath + ".res");

    SerializedFile* file = CreateSerializedFile();
    const int32_t result = file->Init(fileSystemPath.c_str(), images, kCacheBlockSize, options, 0, -1);
    StreamNameSpace& slot = m_Streams[size_t(index)];
    slot.loadError = result;
    if (result != kSerializedFileOk)
    {
        // Nothing has been handed to the slot yet, so file and images are given up here; after
        // success the slot owns both and CloseStream frees them.
        file->Release();
        FreeResourceImages(images);
        return;
    }
    slot.stream = file;
    slot.resourceImages = images;
    // Comes last because inserting the external paths can move m_Streams, which would leave the
    // reference slot dangling.
    AddStreamFileIDMaps(index);
}

void PersistentManager::AddStreamFileIDMaps(int32_t index)
{
    SerializedFile* file = m_Streams[size_t(index)].stream;
    int64_t& highest = m_Streams[size_t(index)].highestID;
    // The maximum keeps a higher value from an earlier opening, since CloseStream leaves highestID
    // alone. The reference must not be used after the loop below, which can move m_Streams.
    highest = std::max(highest, file->GetHighestPathID());
    // Inserting a path may add slots: index the tables again after each one.
    const std::vector<SerializedExternalReference>& externals = file->GetExternalReferences();
    // Local file index 0 is the file itself, so external n becomes n + 1: if externals[0] gets
    // global index 5, local 1 maps to 5 and global 5 back to 1. A new path gets a slot, but its
    // file is not opened here.
    for (size_t n = 0; n < externals.size(); ++n)
    {
        const int32_t global = InsertPathName(externals[n].pathName, true);
        SetLocalToGlobal(index, int32_t(n + 1), global);
        m_GlobalToLocalNameSpace[size_t(index)][global] = int32_t(n + 1);
    }
    // Written after the loop so that a file listing itself among its externals still finds itself
    // as local index 0.
    m_GlobalToLocalNameSpace[size_t(index)][index] = 0;
    SetLocalToGlobal(index, 0, index);
}

void PersistentManager::SetLocalToGlobal(int32_t index, int32_t localFileIndex, int32_t globalIndex)
{
    LocalFileIndexTable& table = m_LocalToGlobalNameSpace[size_t(index)];
    if (size_t(localFileIndex) >= table.size())
        table.resize(size_t(localFileIndex) + 1, -1);
    table[size_t(localFileIndex)] = globalIndex;
}

// Empties the slot but keeps it, with its path, loadError and highestID, so the index stays valid
// and the file can be opened again. The stream is released before the images it was opened with.
// With freeDestroyedList false the destroyed identifiers survive and stay hidden after a
// reopening.
void PersistentManager::CloseStream(int32_t index, bool freeDestroyedList)
{
    StreamNameSpace& slot = m_Streams[size_t(index)];
    if (slot.stream != nullptr)
        slot.stream->Release();
    slot.stream = nullptr;
    FreeResourceImages(slot.resourceImages);
    if (freeDestroyedList && slot.destroyedObjects != nullptr)
    {
        TAVIX_DELETE(slot.destroyedObjects, kMemSerialization);
        slot.destroyedObjects = nullptr;
    }
    m_GlobalToLocalNameSpace[size_t(index)].clear();
    m_LocalToGlobalNameSpace[size_t(index)].clear();
}

void PersistentManager::SetPathRemap(const std::string& pathName, const std::string& fileSystemPath)
{
    MainLock lock(*this);
    if (fileSystemPath.empty())
        m_Remapping.erase(pathName);
    else
        m_Remapping.emplace(pathName, fileSystemPath);
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& pathName)
{
    MainLock lock(*this);
    std::map<std::string, std::string, CaseInsensitiveLess>::const_iterator found = m_Remapping.find(pathName);
    if (found != m_Remapping.end())
        return found->second;
    return ToAbsolutePath(pathName.c_str());
}

// The caller must already hold the main mutex because it uses the pointer after this returns: once
// it lets go, UnloadStream or UnloadUnusedSerializedFiles on another thread may release the file.
// The inner lock ends with the call.
SerializedFile* PersistentManager::GetSerializedFile(const std::string& pathName)
{
    RequireMainMutex("GetSerializedFile");
    MainLock lock(*this);
    StreamNameSpace* slot = GetStreamEntry(InsertPathName(pathName, true));
    return slot != nullptr ? slot->stream : nullptr;
}

bool PersistentManager::IsStreamOpen(const std::string& pathName)
{
    MainLock lock(*this);
    const int32_t index = InsertPathName(pathName, false);
    return index != -1 && m_Streams[size_t(index)].stream != nullptr;
}

bool PersistentManager::IsStreamLoaded(const std::string& pathName)
{
    // The loaded paths have a mutex of their own, so this question does not wait for a load that
    // holds the main mutex. Streams from LoadExternalStream are listed; those opened on demand by
    // GetStreamEntry are not.
    TrackedMutex::AutoLock lock(m_LoadedPathsMutex);
    return m_LoadedPaths.count(pathName) != 0;
}

bool PersistentManager::LoadExternalStream(const std::string& pathName, const std::string& fileSystemPath,
                                           uint32_t flags, uint32_t readOffset, int64_t readableEnd)
{
    // Opens a file from a given location, past the remap table and without resource images. A path
    // whose stream is open is refused, and the first stream stays.
    MainLock lock(*this);
    const int32_t index = InsertPathName(pathName, true);
    if (m_Streams[size_t(index)].stream != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(fileSystemPath.c_str()))
        return false;
    SerializedFile* file = CreateSerializedFile();
    const int32_t result =
        file->Init(fileSystemPath.c_str(), ResourceImageGroup(), kCacheBlockSize, flags, readOffset, readableEnd);
    m_Streams[size_t(index)].loadError = result;
    if (result != kSerializedFileOk)
    {
        file->Release();
        return false;
    }
    // The mark keeps UnloadUnusedSerializedFiles from closing the stream, so m_LoadedPaths needs
    // updating only here and in UnloadStream.
    file->SetExplicitlyLoaded(true);
    m_Streams[size_t(index)].stream = file;
    AddStreamFileIDMaps(index);
    TrackedMutex::AutoLock pathLock(m_LoadedPathsMutex);
    m_LoadedPaths.insert(pathName);
    return true;
}

void PersistentManager::UnloadStream(const std::string& pathName, bool freeDestroyedList)
{
    MainLock lock(*this);
    const int32_t index = InsertPathName(pathName, false);
    if (index == -1 || m_Streams[size_t(index)].stream == nullptr)
        return;
    CloseStream(index, freeDestroyedList);
    TrackedMutex::AutoLock pathLock(m_LoadedPathsMutex);
    m_LoadedPaths.erase(pathName);
}

void PersistentManager::UnloadUnusedSerializedFiles()
{
    MainLock lock(*this);
    int32_t unloaded = 0;
    int32_t loaded = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamNameSpace& slot = m_Streams[i];
        if (slot.stream == nullptr)
            continue;
        // A file with destroyed objects stays open because closing it here frees that list, and
        // the next opening would bring those objects back. The files closed below are opened again
        // by GetStreamEntry when asked for.
        const bool keep = slot.stream->IsExplicitlyLoaded() ||
                          (slot.destroyedObjects != nullptr && !slot.destroyedObjects->empty());
        if (keep)
        {
            ++loaded;
            continue;
        }
        CloseStream(int32_t(i), true);
        ++unloaded;
    }
    PrintConsoleMessage("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, loaded);
}

std::string PersistentManager::GetLoadError(const std::string& pathName)
{
    MainLock lock(*this);
    StreamNameSpace* slot = GetStreamEntry(InsertPathName(pathName, true));
    const int32_t error = slot != nullptr ? slot->loadError : 0;
    if (error == kSerializedFileTooNew)
        return FormatString("Failed to load '%s' because its serialized file version is higher than what this version "
                            "of Tavix supports.",
                            pathName.c_str());
    if (error == kSerializedFileInvalid)
        return FormatString("Unknown error occurred while loading '%s'.", pathName.c_str());
    return std::string();
}

// ---------------------------------------------------------------------------
// Identifiers
// ---------------------------------------------------------------------------

InstanceID PersistentManager::LookupInstanceID(const std::string& pathName, int64_t localIdentifierInFile)
{
    // Gives an ID whether or not the file can be opened or contains the object: the path gets an
    // index and the identifier a mapping on first use. IsObjectAvailable tells whether an object
    // can be made from it.
    MainLock lock(*this);
    const int32_t index = InsertPathName(pathName, true);
    return m_Remapper->SerializedObjectIdentifierToInstanceID(SerializedObjectIdentifier(index, localIdentifierInFile));
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(InstanceID instanceID,
                                                               SerializedObjectIdentifier& identifier)
{
    MainLock lock(*this);
    return m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

bool PersistentManager::IsDestroyed(const StreamNameSpace& slot, int64_t localIdentifier) const
{
    return slot.destroyedObjects != nullptr && slot.destroyedObjects->count(localIdentifier) != 0;
}

// The common gate for lookups and reads: null if the file cannot be opened, lacks the identifier,
// or the object was marked destroyed. The last test is needed because the file still contains the
// object after MakeObjectUnpersistent.
SerializedFile* PersistentManager::GetSerializedFileForObject(int32_t fileIndex, int64_t localIdentifier)
{
    StreamNameSpace* slot = GetStreamEntry(fileIndex);
    if (slot == nullptr || slot->stream == nullptr || !slot->stream->HasObject(localIdentifier) ||
        IsDestroyed(*slot, localIdentifier))
        return nullptr;
    return slot->stream;
}

int32_t PersistentManager::GetSerializedClassID(InstanceID instanceID)
{
    MainLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return -1;
    SerializedFile* file = GetSerializedFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    return file != nullptr ? file->GetClassID(identifier.localIdentifierInFile) : -1;
}

int32_t PersistentManager::GetSerializedClassIDAtPath(const std::string& pathName, int64_t localIdentifierInFile)
{
    MainLock lock(*this);
    SerializedFile* file = GetSerializedFileForObject(InsertPathName(pathName, true), localIdentifierInFile);
    return file != nullptr ? file->GetClassID(localIdentifierInFile) : -1;
}

bool PersistentManager::IsObjectAvailable(InstanceID instanceID)
{
    MainLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    SerializedFile* file = GetSerializedFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return false;
    const Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.localIdentifierInFile));
    return rtti != nullptr && !rtti->isAbstract;
}

void PersistentManager::CollectLocalIdentifiers(int32_t index, std::vector<int64_t>& localIdentifiers,
                                                std::vector<int32_t>* classIDs)
{
    StreamNameSpace* slot = GetStreamEntry(index);
    if (slot == nullptr || slot->stream == nullptr)
        return;
    if (slot->destroyedObjects == nullptr && classIDs == nullptr)
    {
        slot->stream->GetAllPathIDs(localIdentifiers);
        return;
    }
    std::vector<int64_t> all;
    slot->stream->GetAllPathIDs(all);
    localIdentifiers.reserve(localIdentifiers.size() + all.size());
    for (int64_t localIdentifier : all)
    {
        if (IsDestroyed(*slot, localIdentifier))
            continue;
        // Both lists grow in step, so their new entries match by position: with 2 destroyed out of
        // {1, 2, 3}, the identifiers 1 and 3 are added with their two class IDs.
        localIdentifiers.push_back(localIdentifier);
        if (classIDs != nullptr)
            classIDs->push_back(slot->stream->GetClassID(localIdentifier));
    }
}

void PersistentManager::GetLocalIdentifiersOfFile(const std::string& pathName, std::vector<int64_t>& localIdentifiers)
{
    MainLock lock(*this);
    CollectLocalIdentifiers(InsertPathName(pathName, true), localIdentifiers, nullptr);
}

void PersistentManager::GetLocalIdentifiersAndClassIDsOfFile(const std::string& pathName,
                                                             std::vector<int64_t>& localIdentifiers,
                                                             std::vector<int32_t>& classIDs)
{
    MainLock lock(*this);
    CollectLocalIdentifiers(InsertPathName(pathName, true), localIdentifiers, &classIDs);
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const std::string& pathName, std::set<InstanceID>& instanceIDs)
{
    MainLock lock(*this);
    const int32_t index = InsertPathName(pathName, false);
    if (index != -1)
        m_Remapper->GetLoadedInstanceIDsOfFile(index, instanceIDs);
}

bool PersistentManager::ForgetInstanceIDsOfPath(const std::string& pathName)
{
    MainLock lock(*this);
    const int32_t index = InsertPathName(pathName, false);
    if (index == -1)
        return false;
    std::vector<InstanceID> removed;
    m_Remapper->RemoveFile(index, removed);
    return true;
}

void PersistentManager::MakeObjectUnpersistent(InstanceID instanceID, int32_t mode)
{
    Object* live;
    {
        // The object mutex is released before the main mutex is taken below, since the lock order
        // puts main first.
        ObjectMutexLock objectLock;
        live = FindLiveObject(instanceID);
    }
    if (live != nullptr && !live->IsPersistent())
        return;

    MainLock lock(*this);
    // Mode 1 also hides the stored object: its local identifier joins the destroyed list, and
    // GetSerializedFileForObject refuses it from then on. This must precede RemoveInstanceID,
    // after which the ID no longer leads to the file and identifier.
    if (mode == 1)
    {
        SerializedObjectIdentifier identifier;
        if (m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        {
            StreamNameSpace* slot = GetStreamEntry(identifier.serializedFileIndex);
            if (slot != nullptr && slot->stream != nullptr)
            {
                if (slot->destroyedObjects == nullptr)
                {
                    slot->destroyedObjects = TAVIX_NEW(DestroyedList, kMemSerialization)();
                    // Local identifiers are path IDs: the lowest values never name an object.
                    slot->destroyedObjects->set_empty_key(INT64_MIN);
                }
                slot->destroyedObjects->insert(identifier.localIdentifierInFile);
            }
        }
    }
    m_Remapper->RemoveInstanceID(instanceID);
    if (live != nullptr)
        live->SetIsPersistent(false);
}

InstanceID PersistentManager::LocalSerializedObjectIdentifierToInstanceID(
    int32_t fileIndex, const LocalSerializedObjectIdentifier& identifier)
{
    if (identifier.localIdentifierInFile == 0)
        return kInstanceIDNone;
    // A load resolves every reference it reads while it holds the main
    // mutex: taking it again per reference would only add its cost.
    if (m_Mutex.IsHeldByCurrentThread())
        return ResolveLocalIdentifier(fileIndex, identifier);
    MainLock lock(*this);
    return ResolveLocalIdentifier(fileIndex, identifier);
}

InstanceID PersistentManager::LockAndResolveActiveReadReference(const LocalSerializedObjectIdentifier& identifier)
{
    MainLock lock(*this);
    return ResolveLocalIdentifier(m_ActiveNameSpace, identifier);
}

LocalSerializedObjectIdentifier PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(InstanceID instanceID)
{
    LocalSerializedObjectIdentifier result;
    MainLock lock(*this);
    // Nothing here writes serialized files: with no file being written there
    // is no file to be relative to.
    const int32_t writeIndex = m_ActiveWriteNameSpace;
    if (instanceID == kInstanceIDNone || writeIndex < 0 || size_t(writeIndex) >= m_Streams.size())
        return result;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return result;
    // Turns the global index into the one the written file uses: 0 for itself, n + 1 for its
    // external n. A file not referenced yet is added to the externals below.
    FileIDMap& globalToLocal = m_GlobalToLocalNameSpace[size_t(writeIndex)];
    FileIDMap::const_iterator found = globalToLocal.find(identifier.serializedFileIndex);
    if (found != globalToLocal.end())
    {
        result.localSerializedFileIndex = found->second;
        result.localIdentifierInFile = identifier.localIdentifierInFile;
        return result;
    }
    SerializedFile* written = m_Streams[size_t(writeIndex)].stream;
    if (written == nullptr)
        return result;
    const uint32_t guid[4] = {0, 0, 0, 0};
    written->AddExternalReference(PathIDToPathName(identifier.serializedFileIndex).c_str(), guid, 0);
    // The new reference is the last one and externals count from 1, so their number is its local
    // index: after two references the new one gets 3. Both tables are updated, so the next object
    // of that file is found above.
    const int32_t fileID = int32_t(written->GetExternalReferences().size());
    globalToLocal[identifier.serializedFileIndex] = fileID;
    SetLocalToGlobal(writeIndex, fileID, identifier.serializedFileIndex);
    result.localSerializedFileIndex = fileID;
    result.localIdentifierInFile = identifier.localIdentifierInFile;
    return result;
}

void PersistentManager::ReserveLowInstanceIDs()
{
    MainLock lock(*this);
    // With nothing higher handed out, the next mapped ID is 10002, because IDs advance by two from
    // the highest.
    m_Remapper->RaiseHighestInstanceID(10000);
    Object::SkipReservedInstanceIDs();
}

// ---------------------------------------------------------------------------
// Creating and reading objects
// ---------------------------------------------------------------------------

Object* PersistentManager::ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier,
                                         InstanceID instanceID)
{
    // Makes the object without reading its data. Callers hold the main and threaded-object
    // mutexes: the first lets the script reference resolve without a new lock, the second is taken
    // again below by the same thread. Null means that the file gave no data for it or the class
    // could not be produced.
    ClassID classID = 0;
    SerializedScriptReference script;
    int32_t memoryLabel = kMemBaseObject;
    if (!file.GetProduceData(localIdentifier, classID, script, memoryLabel))
        return nullptr;
    Object* object = Object::Produce(classID, instanceID, memoryLabel, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        ErrorString(FormatString("Could not produce class with ID %d.\nThis could be caused by a class being stripped "
                                 "from the build even though it is needed. Try disabling 'Strip Engine Code' in Player "
                                 "Settings.",
                                 int(classID)));
        return nullptr;
    }

    if (IsDerivedFrom(classID, kClassMonoBehaviour) && script.localIdentifierInFile != 0)
    {
        LocalSerializedObjectIdentifier reference;
        reference.localSerializedFileIndex = script.localSerializedFileIndex;
        reference.localIdentifierInFile = script.localIdentifierInFile;
        const InstanceID scriptID = LocalSerializedObjectIdentifierToInstanceID(fileIndex, reference);
        // A script whose data is not read yet names no class: the component
        // gets only the reference now, and its script is read before its
        // own data (ReadScriptOfBehaviour).
        Object* scriptObject = nullptr;
        bool pending = false;
        {
            TrackedMutex::AutoLock lock(m_IntegrationMutex);
            if (const ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(scriptID))
            {
                // Three cases: an entry not completed gives no script object yet, a completed
                // entry gives its object, and without an entry the live objects are searched.
                pending = !found->completed;
                scriptObject = pending ? nullptr : found->object;
            }
        }
        if (scriptObject == nullptr && !pending)
        {
            ObjectMutexLock objectLock;
            scriptObject = FindLiveObject(scriptID);
        }
        if (scriptObject != nullptr && scriptObject->GetClassID() != kClassMonoScript)
            scriptObject = nullptr;
        const ScriptLoadingHooks& hooks = Seam<ScriptLoadingHooks>();
        if (hooks.setBehaviourScript != nullptr)
            hooks.setBehaviourScript(*object, scriptID, scriptObject);
    }
    return object;
}

// Gives the pending object of an ID, making it if there is none; the caller holds the
// threaded-object mutex. Setting loadStarted before the data is read ends cycles: if A refers to B
// and B to A, the reference back finds A's entry instead of starting another read. readBefore is
// written only for an existing entry, so it must be false beforehand.
Object* PersistentManager::FindOrProduceThreadedObject(SerializedFile& file, int32_t fileIndex,
                                                       int64_t localIdentifier, InstanceID instanceID, bool markRead,
                                                       uint32_t* position, bool* readBefore)
{
    Object* object;
    uint32_t at;
    if (ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(instanceID))
    {
        if (readBefore != nullptr)
            *readBefore = found->loadStarted;
        if (markRead)
            found->loadStarted = true;
        object = found->object;
        // An index rather than a pointer, because the map can gain or lose entries while the
        // object is read without the mutex.
        at = uint32_t(found - &m_ThreadedObjectActivationMap.At(0));
    }
    else
    {
        object = ProduceObject(file, fileIndex, localIdentifier, instanceID);
        if (object == nullptr)
            return nullptr;
        at = m_ThreadedObjectActivationMap.Add(instanceID, object, object->GetClassID(), markRead);
    }
    if (position != nullptr)
        *position = at;
    return object;
}

// The last step of a read, with the threaded-object mutex held. Once completed is set,
// IntegrateThreadedObject accepts the object, so AwakeFromLoadThreaded must come first. If the
// entry is gone by then, nothing is marked.
void PersistentManager::CompleteThreadedRead(Object& object, InstanceID instanceID, uint32_t position)
{
    object.AwakeFromLoadThreaded();
    if (ActivationMap::Entry* entry = m_ThreadedObjectActivationMap.Find(instanceID, &object, position))
        entry->completed = true;
}

void PersistentManager::ReadPendingObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier,
                                          bool setPersistent, Object& object)
{
    // Saved and restored rather than set to -1, because reads nest: while file 3 is loaded, a
    // component's script may come from file 5, and the index goes 3, 5, 3. References in the data
    // are resolved against it.
    const int32_t previous = m_ActiveNameSpace;
    m_ActiveNameSpace = fileIndex;
    file.ReadObject(localIdentifier, true, setPersistent, nullptr, nullptr, object);
    m_ActiveNameSpace = previous;
}

// Makes, reads and completes the entries in three phases, taking the threaded-object mutex for the
// first and third; the caller holds the main mutex. An entry whose reading began earlier is left
// to that read, and an object that cannot be made stays null and is passed over.
void PersistentManager::ReadBatchedObjects(ReadBatch& batch, LoadProgress* progress)
{
    if (batch.count == 0)
        return;
    // Bit i: entry i is a script, or a script component.
    uint32_t scripts = 0;
    // With a component at 0, its script at 1 and another object at 2, scripts is binary 010 and
    // behaviours 001, so the reading order is 1, 0, 2. The masks have 32 bits, so a batch may hold
    // no more than 32 entries.
    uint32_t behaviours = 0;
    {
        TrackedMutex::AutoLock lock(m_IntegrationMutex);
        for (int32_t i = 0; i < batch.count; ++i)
        {
            ReadBatch::Entry& entry = batch.entries[i];
            entry.object = FindOrProduceThreadedObject(*entry.file, entry.fileIndex, entry.localIdentifier,
                                                       entry.instanceID, true, &entry.position, &entry.readBefore);
            if (entry.object == nullptr || entry.readBefore)
                continue;
            const ClassID classID = entry.object->GetClassID();
            if (classID == kClassMonoScript)
                scripts |= 1u << i;
            else if (IsDerivedFrom(classID, kClassMonoBehaviour))
                behaviours |= 1u << i;
        }
    }
    // Read without the threaded-object mutex: the main thread may integrate
    // what earlier batches completed meanwhile. Scripts first: a script
    // component's data is read into an instance of its script's class.
    for (int32_t i = 0; scripts != 0 && i < batch.count; ++i)
    {
        const ReadBatch::Entry& entry = batch.entries[i];
        if ((scripts & (1u << i)) != 0)
            ReadPendingObject(*entry.file, entry.fileIndex, entry.localIdentifier, batch.setPersistent, *entry.object);
    }
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const ReadBatch::Entry& entry = batch.entries[i];
        if (entry.object == nullptr || entry.readBefore || (scripts & (1u << i)) != 0)
            continue;
        if ((behaviours & (1u << i)) != 0)
            ReadScriptOfBehaviour(*entry.object);
        ReadPendingObject(*entry.file, entry.fileIndex, entry.localIdentifier, batch.setPersistent, *entry.object);
    }
    {
        TrackedMutex::AutoLock lock(m_IntegrationMutex);
        for (int32_t i = 0; i < batch.count; ++i)
        {
            const ReadBatch::Entry& entry = batch.entries[i];
            // An object begun by an earlier read is completed by that read, not here: a nested
            // batch can meet one whose data is only half read.
            if (entry.object != nullptr && !entry.readBefore)
                CompleteThreadedRead(*entry.object, entry.instanceID, entry.position);
        }
    }
    // The callbacks only ever see completed objects.
    if (progress != nullptr)
    {
        for (int32_t i = 0; i < batch.count; ++i)
        {
            if (batch.entries[i].object != nullptr)
                progress->ObjectRead(batch.entries[i].object);
        }
    }
    batch.count = 0;
}

void PersistentManager::ReadScriptOfBehaviour(Object& behaviour)
{
    // Makes sure a component's script has been read before the component's own data. Nothing
    // happens if the hook is not set, the component names no script, or the script is live or its
    // reading has started.
    const ScriptLoadingHooks& hooks = Seam<ScriptLoadingHooks>();
    if (hooks.getBehaviourScript == nullptr)
        return;
    const InstanceID script = hooks.getBehaviourScript(behaviour);
    if (script == kInstanceIDNone)
        return;
    {
        TrackedMutex::AutoLock lock(m_IntegrationMutex);
        if (const ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(script))
        {
            // Made by a dereference and not read yet: read it now.
            if (found->loadStarted)
                return;
        }
        else
        {
            ObjectMutexLock objectLock;
            if (FindLiveObject(script) != nullptr)
                return;
        }
    }
    if (GetSerializedClassID(script) == kClassMonoScript)
        ReadObjectThreaded(script);
}

Object* PersistentManager::ReadObjectThreaded(InstanceID instanceID)
{
    MainLock lock(*this);
    {
        // An object whose reading has started is returned as it is, even half read, which stops
        // cycles. An entry made by a reference but not read yet goes on, and the batch reads into
        // that same object, so pointers to it stay valid.
        TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
        const ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(instanceID);
        if (found != nullptr && found->loadStarted)
            return found->object;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetSerializedFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return nullptr;
    ReadBatch batch;
    batch.Add(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID);
    ReadBatchedObjects(batch, nullptr);
    // ReadBatchedObjects has reset the count, but the entry keeps its object, or null if it could
    // not be made.
    return batch.entries[0].object;
}

Object* PersistentManager::ReadObject(InstanceID instanceID)
{
    // A finished object is integrated on its own, and IntegrateThreadedObject unlocks the mutex
    // taken here. Otherwise it is unlocked before the main mutex is requested, as the lock order
    // demands.
    LockIntegrationMutex();
    const ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(instanceID);
    if (found != nullptr && found->completed)
        return IntegrateThreadedObject(instanceID);
    m_IntegrationMutex.Unlock();

    Object* object;
    {
        MainLock lock(*this);
        // Main thread: the table is read without its mutex.
        if (Object* live = FindLiveObject(instanceID))
            return live;
        // The main mutex is held, so an active index belongs to a read further up this thread's
        // own stack; loading and awakening in the midst of it is refused.
        if (m_ActiveNameSpace != -1)
        {
            ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                        "(Constructors of C# classes may not load objects either eg. EditorGUIUtility.TextContent "
                        "should be moved to OnEnable. See stacktrace.)");
            return nullptr;
        }
        object = ReadObjectThreaded(instanceID);
    }
    // Awakened once the main mutex is released.
    if (object != nullptr)
        LoadAndIntegratePendingObjects();
    return object;
}

// Resolves a reference: to a live object, then to a pending one, otherwise to a new object without
// its data, so that the reference can point to it at once. LoadRemainingThreadedObjects reads it
// at the end of the enclosing load. A pending object may be returned unread.
Object* PersistentManager::LoadObject(InstanceID instanceID)
{
    {
        ObjectMutexLock objectLock;
        if (Object* live = FindLiveObject(instanceID))
            return live;
    }
    {
        TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
        if (const ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(instanceID))
            return found->object;
    }
    // Objects created here are read by the enclosing load; outside one they
    // would wait for the next.
    RequireMainMutex("LoadObject");
    MainLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetSerializedFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return nullptr;
    TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
    return FindOrProduceThreadedObject(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile,
                                       instanceID, false);
}

void PersistentManager::LoadRemainingThreadedObjects()
{
    // Reads entries made by references until no unread one is left. A pass can add more: reading A
    // may create B, which the second pass reads, and the third finds nothing. The IDs are copied
    // out first because reading adds entries to the map and runs without the threaded-object
    // mutex.
    RequireMainMutex("LoadRemainingThreadedObjects");
    std::vector<InstanceID> unread;
    unread.reserve(100);
    for (;;)
    {
        unread.clear();
        {
            TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
            m_ThreadedObjectActivationMap.ForEach([&unread](const ActivationMap::Entry& entry) {
                if (!entry.loadStarted)
                    unread.push_back(entry.instanceID);
            });
        }
        if (unread.empty())
            return;
        for (InstanceID instanceID : unread)
        {
            if (ReadObjectThreaded(instanceID) != nullptr)
                continue;
            // Its file no longer provides it: keep the created object as it
            // is, so the loop ends and references to it stay valid.
            TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
            ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(instanceID);
            if (found != nullptr && !found->loadStarted)
            {
                ErrorStringObject("A referenced object could not be read from its file.", instanceID);
                found->loadStarted = true;
                found->completed = true;
            }
        }
    }
}

// Overwrites IDs that need no reading with none instead of removing them, so entry i still matches
// the caller's local identifier i: with 4 and 8 pending, {2, 4, 6} becomes {2, none, 6}. Pending
// entries not read yet are struck out too; LoadRemainingThreadedObjects reads them at the end of
// the load.
void PersistentManager::RemoveAlreadyLoadedInstanceIDs(InstanceID* instanceIDs, int32_t count)
{
    std::vector<InstanceID> pending;
    {
        TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
        pending.reserve(m_ThreadedObjectActivationMap.size());
        m_ThreadedObjectActivationMap.ForEach(
            [&pending](const ActivationMap::Entry& entry) { pending.push_back(entry.instanceID); });
    }
    std::sort(pending.begin(), pending.end());
    for (int32_t i = 0; i < count; ++i)
    {
        if (std::binary_search(pending.begin(), pending.end(), instanceIDs[i]))
            instanceIDs[i] = kInstanceIDNone;
    }
    ObjectMutexLock objectLock;
    RemoveLiveInstanceIDs(instanceIDs, count);
}

void PersistentManager::LoadObjectsThreaded(const InstanceID* instanceIDs, int32_t count, LoadProgress* progress)
{
    if (count <= 0 || instanceIDs == nullptr)
        return;
    MainLock lock(*this);
    std::vector<InstanceID> ids(instanceIDs, instanceIDs + count);
    RemoveAlreadyLoadedInstanceIDs(ids.data(), count);
    ReserveActivationMap(ids.data(), count);
    ReadBatch batch;
    for (InstanceID instanceID : ids)
    {
        // Comes before the tests, so skipped IDs count as done as well: with weight 0.5 and a
        // total of 4, the first ID sets the output to 0.125.
        if (progress != nullptr)
            progress->Advance();
        if (instanceID == kInstanceIDNone)
            continue;
        SerializedObjectIdentifier identifier;
        if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
            continue;
        SerializedFile* file =
            GetSerializedFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
        if (file == nullptr)
            continue;
        batch.Add(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID);
        if (batch.IsFull())
            ReadBatchedObjects(batch, progress);
    }
    ReadBatchedObjects(batch, progress);
    LoadRemainingThreadedObjects();
}

int32_t PersistentManager::LoadFileCompletelyThreaded(const std::string& pathName,
                                                      std::vector<int64_t>& localIdentifiers,
                                                      std::vector<InstanceID>& instanceIDs, int32_t count,
                                                      int32_t flags, LoadProgress* progress)
{
    // Leaves the objects in the map for later integration. With count -1 the identifiers come from
    // the file and replace localIdentifiers; otherwise its first count entries are used, and a
    // count beyond its size is refused with kLoadFileCannotOpen. instanceIDs matches them by
    // position.
    MainLock lock(*this);
    const int32_t index = InsertPathName(pathName, true);
    StreamNameSpace* slot = GetStreamEntry(index);
    if (slot == nullptr || slot->stream == nullptr)
        return kLoadFileCannotOpen;
    // Kept apart from slot, since reading can open further files, whose external paths may move
    // the slots.
    SerializedFile* file = slot->stream;

    if (count == -1)
    {
        localIdentifiers.clear();
        CollectLocalIdentifiers(index, localIdentifiers, nullptr);
        count = int32_t(localIdentifiers.size());
        // Added rather than set, so one record can cover several files: 200 objects and then 100
        // give 300.
        if (progress != nullptr)
            progress->totalObjectCount += count;
    }
    else if (count < 0 || size_t(count) > localIdentifiers.size())
    {
        ErrorString(FormatString("LoadFileCompletelyThreaded: %d objects asked of '%s', %d local identifiers given.",
                                 count, pathName.c_str(), int(localIdentifiers.size())));
        return kLoadFileCannotOpen;
    }
    instanceIDs.assign(size_t(count), kInstanceIDNone);

    const bool freshBlock = (flags & kLoadFileFreshInstanceIDBlock) != 0;
    if (freshBlock)
    {
        // The block spans 0 to the largest identifier: for 1, 3 and 7 with highest ID 100 it
        // starts at 102, so 3 gets 108 and 7 gets 116. Negative identifiers do not change the
        // span.
        int64_t largest = 0;
        for (int32_t i = 0; i < count; ++i)
            largest = std::max(largest, localIdentifiers[size_t(i)]);
        m_Remapper->BeginBlock(index, largest);
    }
    m_Remapper->MapIdentifiersOfFile(index, localIdentifiers.data(), size_t(count), instanceIDs.data());
    // IDs of a new block were not in use before, so they cannot be pending or live; IDs mapped by
    // earlier loads can be.
    if (!freshBlock)
        RemoveAlreadyLoadedInstanceIDs(instanceIDs.data(), count);
    ReserveActivationMap(instanceIDs.data(), count);

    if (!(freshBlock && count == 0))
    {
        const int32_t previous = m_ActiveNameSpace;
        m_ActiveNameSpace = index;
        ReadBatch batch;
        // Objects of a fresh block are not marked persistent, as their IDs lose the link to the
        // file when the block ends.
        batch.setPersistent = !freshBlock;
        for (int32_t i = 0; i < count; ++i)
        {
            if (progress != nullptr)
                progress->Advance();
            const InstanceID instanceID = instanceIDs[size_t(i)];
            if (instanceID == kInstanceIDNone)
                continue;
            batch.Add(*file, index, localIdentifiers[size_t(i)], instanceID);
            if (batch.IsFull())
                ReadBatchedObjects(batch, progress);
        }
        ReadBatchedObjects(batch, progress);
        m_ActiveNameSpace = previous;
    }
    // Must precede EndBlock: ReadObjectThreaded needs the block's mapping to get from a referenced
    // object's ID back to the file. After the block ends that lookup fails, and the object would
    // stay without its data.
    LoadRemainingThreadedObjects();
    if (freshBlock)
        m_Remapper->EndBlock();
    return kLoadFileDone;
}

int32_t PersistentManager::LoadFileCompletely(const std::string& pathName)
{
    LoadProgress progress;
    std::vector<int64_t> localIdentifiers;
    std::vector<InstanceID> instanceIDs;
    AwakeQueue queue(kMemTempAlloc);
    int32_t result;
    bool taken;
    {
        // The pending objects are taken while the main mutex still keeps
        // other threads' loads out: taken after it, they would include
        // objects another thread has made but not read yet.
        MainLock lock(*this);
        result = LoadFileCompletelyThreaded(pathName, localIdentifiers, instanceIDs, -1, 0, &progress);
        taken = TakeAllThreadedObjects(queue);
    }
    // Awakening runs without it.
    if (taken)
        AwakenBatch(queue);
    return result;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    MainLock lock(*this);
    const InstanceID instanceID = object->GetInstanceID();
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", instanceID);
        return false;
    }
    SerializedFile* file = GetSerializedFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", instanceID);
        return false;
    }
    // The data is read into the existing object, which does not enter the activation map.
    // References in it can still create pending objects, so the index is set to resolve them and
    // LoadAndIntegratePendingObjects runs at the end.
    const int32_t previous = m_ActiveNameSpace;
    m_ActiveNameSpace = identifier.serializedFileIndex;
    file->ReadObject(identifier.localIdentifierInFile, true, true, nullptr, nullptr, *object);
    object->AwakeFromLoadThreaded();
    m_ActiveNameSpace = previous;
    // Given up before the repair and AwakeFromLoad, as an awakening object may wait for another
    // thread's load. The index is restored first, while the mutex still guards it.
    lock.Release();
    CheckConsistencyAlone(*object);
    object->AwakeFromLoad(kDidLoadFromDisk);
    LoadAndIntegratePendingObjects();
    return true;
}

// ---------------------------------------------------------------------------
// Integration
// ---------------------------------------------------------------------------

void PersistentManager::ReserveActivationMap(const InstanceID* instanceIDs, int32_t count)
{
    size_t toRead = 0;
    for (int32_t i = 0; i < count; ++i)
        toRead += instanceIDs[i] != kInstanceIDNone;
    TrackedMutex::AutoLock lock(m_IntegrationMutex);
    m_ThreadedObjectActivationMap.Reserve(toRead);
}

Object* PersistentManager::IntegrateThreadedObject(InstanceID instanceID)
{
    // Without the mutex nothing is touched, and nothing is released that
    // this thread does not hold.
    if (!RequireIntegrationMutex("IntegrateThreadedObject"))
        return nullptr;
    // The caller's lock is released on both ways out from here. An entry still being read is left
    // in the map.
    ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(instanceID);
    if (found == nullptr || !found->completed)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = found->object;
    // Erased under the mutex, so a second thread cannot integrate the same object; the pointer is
    // copied first because the entry is gone afterwards.
    m_ThreadedObjectActivationMap.Erase(*found);
    if (object != nullptr)
    {
        // Registered before the threaded-object mutex is released, so the object does not vanish
        // in between: a thread that takes that mutex finds it either in the map or among the live
        // ones.
        ObjectMutexLock objectLock;
        Object::RegisterLoadedObject(object);
    }
    m_IntegrationMutex.Unlock();
    if (object != nullptr)
    {
        CheckConsistencyAlone(*object);
        object->AwakeFromLoad(kDidLoadFromDisk);
    }
    return object;
}

bool PersistentManager::TakeAllThreadedObjects(AwakeQueue& queue)
{
    // Hands the objects to the queue without awakening them. False means that the map was empty.
    TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
    if (m_ThreadedObjectActivationMap.empty())
        return false;
    // Exact room per class array: a whole file's objects would otherwise
    // reserve ten times their number.
    size_t counts[AwakeQueue::kArrayCount] = {};
    // A load's objects come in runs of one class: the last class's array is kept.
    ClassID lastClass = -1;
    int32_t lastIndex = 0;
    auto queueIndex = [&lastClass, &lastIndex](ClassID classID) {
        if (classID != lastClass)
        {
            lastClass = classID;
            lastIndex = AwakeQueue::GetQueueIndex(classID);
        }
        return lastIndex;
    };
    m_ThreadedObjectActivationMap.ForEach([&counts, &queueIndex](const ActivationMap::Entry& entry) {
        if (entry.object != nullptr)
            ++counts[queueIndex(entry.classID)];
    });
    for (int32_t index = 0; index < AwakeQueue::kArrayCount; ++index)
        queue.ReserveArray(index, counts[index]);
    // In the order the objects were made: a load's objects arrive sorted.
    m_ThreadedObjectActivationMap.ForEach([&queue, &queueIndex](const ActivationMap::Entry& entry) {
        if (entry.object != nullptr)
            queue.Add(*entry.object, entry.instanceID, entry.classID, queueIndex(entry.classID));
    });
    m_ThreadedObjectActivationMap.Reset();
    return true;
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeQueue queue(kMemTempAlloc);
    if (TakeAllThreadedObjects(queue))
        AwakenBatch(queue);
}

void PersistentManager::LoadAndIntegratePendingObjects()
{
    // Reading needs the main mutex; awakening runs with neither mutex held,
    // so that an AwakeFromLoad that waits for a load on another thread
    // (which takes them) cannot deadlock. Awakened objects may reference
    // further objects: the loop ends when nothing is pending.
    for (;;)
    {
        AwakeQueue queue(kMemTempAlloc);
        {
            // One hold of the main mutex covers both steps; if it were released in between,
            // another thread's load could add unread objects that would be taken with the rest.
            MainLock lock(*this);
            LoadRemainingThreadedObjects();
            if (!TakeAllThreadedObjects(queue))
                return;
        }
        AwakenBatch(queue);
    }
}

void PersistentManager::CopyThreadedObjectsToAwakeQueue(const InstanceID* instanceIDs, int32_t count,
                                                        AwakeQueue& awakeQueue)
{
    TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
    // A negative count becomes 0 before the cast, where -1 would turn into a huge size.
    awakeQueue.Reserve(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
    {
        // IDs without an entry are passed over, as is a repeated one on its second turn. The
        // completed flag is not looked at, so the caller must ask only for objects whose load has
        // ended.
        ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(instanceIDs[i]);
        if (found == nullptr)
            continue;
        if (found->object != nullptr)
            awakeQueue.Add(*found->object);
        m_ThreadedObjectActivationMap.Erase(*found);
    }
}

void PersistentManager::QueueThreadedObjectIDs(InstanceIDSink sink, void* userData)
{
    // The sink runs with the threaded-object mutex held, so it must not take the main mutex. It
    // gets the IDs of unread entries as well.
    TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
    m_ThreadedObjectActivationMap.ForEach(
        [sink, userData](const ActivationMap::Entry& entry) { sink(entry.instanceID, userData); });
}

void PersistentManager::QueueThreadedObjectIDs(std::vector<InstanceID>& queue)
{
    QueueThreadedObjectIDs([](InstanceID instanceID, void* userData) {
        static_cast<std::vector<InstanceID>*>(userData)->push_back(instanceID);
    }, &queue);
}

Object* PersistentManager::FindThreadedObject(InstanceID instanceID)
{
    TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
    const ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(instanceID);
    return found != nullptr ? found->object : nullptr;
}

Object* PersistentManager::FindCompletedThreadedObject(InstanceID instanceID)
{
    TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
    // Null for an object still being read as well as for an unknown ID, so another thread does not
    // get half-read data. The object may still await its AwakeFromLoad.
    const ActivationMap::Entry* found = m_ThreadedObjectActivationMap.Find(instanceID);
    return found != nullptr && found->completed ? found->object : nullptr;
}

bool PersistentManager::HasThreadedObjects()
{
    TrackedMutex::AutoLock threadedLock(m_IntegrationMutex);
    return !m_ThreadedObjectActivationMap.empty();
}
