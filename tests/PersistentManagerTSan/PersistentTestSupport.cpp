/*
 * Supplies the linked test objects, the files they are loaded from and the fixture around each
 * test. The write helpers swap in a loader that turns instance IDs into file and path IDs, so
 * links can be written without a manager knowing the targets. When such an object is read or
 * awakened, static switches decide whether it resolves links, destroys a neighbour or waits for
 * another thread. Awakenings are logged and counted in shared state, which the fixture resets
 * before each test because it outlives them.
 */
#include "tests/PersistentManagerTSan/PersistentTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(LinkedAsset, false)

std::atomic<bool> LinkedAssetBehaviour::s_ResolveLinksWhileReading{false};
std::atomic<bool> LinkedAssetBehaviour::s_DereferenceWhileReading{false};
std::atomic<bool> LinkedAssetBehaviour::s_DereferenceOnAwake{false};
std::atomic<bool> LinkedAssetBehaviour::s_WaitForAnotherThreadsLoadOnAwake{false};
std::atomic<bool> LinkedAssetBehaviour::s_DestroyNextOnAwake{false};
std::atomic<int> LinkedAssetBehaviour::s_AwakenedHoldingManagerLock{0};
std::atomic<int> LinkedAssetBehaviour::s_AnotherThreadsLoadBlocked{0};

namespace
{
// Guards s_AwakeLog, because objects can awaken on the loading thread while the main thread
// awakens others.
std::mutex s_AwakeLogMutex;
std::vector<std::pair<InstanceID, int32_t>> s_AwakeLog;

// While files are written, references are given in file form directly:
// instance ID = file ID * 1000000 + path ID.
class FileFormWriterLoader : public PersistentObjectLoader
{
public:
    InstanceID LookupInstanceID(const char*, int64_t) override { return 0; }
    Object* ReadObjectThreaded(InstanceID) override { return nullptr; }
    Object* LoadObject(InstanceID) override { return nullptr; }
    Object* FindPendingThreadedObject(InstanceID) override { return nullptr; }
    bool IsObjectAvailable(InstanceID) override { return false; }
    void MakeObjectUnpersistent(InstanceID, int32_t) override {}
    void InstanceIDToLocalFileAndPathID(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
    {
        // Undoes FileFormReference: 1000003 splits into file ID 1 and path ID 3. Path IDs have to
        // stay below 1000000, or they would carry over into the file ID.
        fileID = instanceID / 1000000;
        pathID = instanceID % 1000000;
    }
    InstanceID LocalFileAndPathIDToInstanceID(int32_t, int64_t) override { return 0; }
    void LoadObjectsThreaded(const InstanceID*, int32_t) override {}
    int32_t LoadFileCompletely(const char*) override { return 1; }
    void DoneLoadingManagers() override {}
};
}

// Transfer calls this last when reading, so m_Links is already filled. What it stores are raw
// pointers, which tests compare with the live objects later.
void LinkedAsset::AfterRead(bool threaded)
{
    if (LinkedAssetBehaviour::s_ResolveLinksWhileReading)
    {
        // Starting from empty keeps m_Resolved matching m_Links index by index, even if the object
        // is read again.
        m_Resolved.clear();
        for (const PPtr<LinkedAsset>& link : m_Links)
            m_Resolved.push_back(InstanceIDToObjectOrLoadThreaded(link.GetInstanceID(), threaded));
    }
    // Replaces whatever the block above stored with a single entry, so with both switches set only
    // the first link's result remains.
    if (LinkedAssetBehaviour::s_DereferenceWhileReading && !m_Links.empty())
        m_Resolved.assign(1, InstanceIDToObject(m_Links[0].GetInstanceID()));
}

void LinkedAsset::AwakeFromLoad(int32_t awakeMode)
{
    {
        // The lock ends with this small block. The steps below can load and awaken further linked
        // assets on the same thread, and those log here too; std::mutex is not recursive, so
        // holding it on would deadlock.
        std::lock_guard<std::mutex> lock(s_AwakeLogMutex);
        s_AwakeLog.emplace_back(GetInstanceID(), awakeMode);
    }
    if (GetPersistentManagerPtr() != nullptr && GetPersistentManagerPtr()->IsLockedByCurrentThread())
        ++LinkedAssetBehaviour::s_AwakenedHoldingManagerLock;
    if (LinkedAssetBehaviour::s_DestroyNextOnAwake)
    {
        // Only an object that is already live is destroyed; if none has that ID, nothing happens.
        if (Object* next = FindLiveObject(GetInstanceID() + 2))
            Object::DestroySingleObject(next);
    }
    if (LinkedAssetBehaviour::s_DereferenceOnAwake)
    {
        // The conversion to a pointer is what dereferences the link; the result itself is not
        // needed.
        for (const PPtr<LinkedAsset>& link : m_Links)
            (void)static_cast<LinkedAsset*>(link);
    }
    if (LinkedAssetBehaviour::s_WaitForAnotherThreadsLoadOnAwake)
    {
        struct Rendezvous
        {
            std::mutex mutex;
            std::condition_variable changed;
            bool done = false;
        };
        // Shared ownership lets the state outlive this call. The detached thread may still be
        // waiting for the manager after the timeout and touches the mutex and flag only later, so
        // it captures the pointer by value.
        std::shared_ptr<Rendezvous> rendezvous = std::make_shared<Rendezvous>();
        std::thread loader([rendezvous] {
            // Blocks until the manager's lock is free. Giving it back at once is enough, since
            // only getting it is tested, and done is set after that.
            GetPersistentManager().Lock();
            GetPersistentManager().Unlock();
            std::lock_guard<std::mutex> lock(rendezvous->mutex);
            rendezvous->done = true;
            rendezvous->changed.notify_one();
        });
        {
            std::unique_lock<std::mutex> lock(rendezvous->mutex);
            // The predicate covers a notification sent before the wait began as well as spurious
            // wake-ups. The result is false only if done is still unset after 10 seconds, and that
            // is counted as a blocked load.
            if (!rendezvous->changed.wait_for(lock, std::chrono::seconds(10), [&] { return rendezvous->done; }))
                ++LinkedAssetBehaviour::s_AnotherThreadsLoadBlocked;
        }
        // A blocked loader gets the mutex once the awakening's caller lets
        // go; joining it here would never return.
        loader.detach();
    }
}

std::vector<std::pair<InstanceID, int32_t>> TakeAwakeLog()
{
    std::lock_guard<std::mutex> lock(s_AwakeLogMutex);
    std::vector<std::pair<InstanceID, int32_t>> log;
    // Swapping empties the shared log, so each call returns just the awakenings since the previous
    // one.
    log.swap(s_AwakeLog);
    return log;
}

void RegisterPersistentTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(kClassLinkedAsset), &LinkedAsset::RegisterClass, nullptr, nullptr, nullptr);
}

bool WriteObjectsFile(const std::string& path, const std::vector<std::string>& externals,
                      const std::vector<std::pair<int64_t, Object*>>& objects)
{
    // The loader is a global, and fileForm lives on this stack frame, so the previous loader must
    // be back in place before returning. The exchange has to span the AddObject calls, where
    // references are turned into file form.
    PersistentObjectLoader* previous = GetPersistentObjectLoader();
    FileFormWriterLoader fileForm;
    SetPersistentObjectLoader(&fileForm);
    SerializedFileWriter writer;
    for (const std::string& external : externals)
        writer.AddExternalReference(external.c_str());
    for (const std::pair<int64_t, Object*>& object : objects)
        writer.AddObject(object.first, *object.second, kReadWriteFromSerializedFile);
    SetPersistentObjectLoader(previous);
    return writer.WriteToFile(path.c_str());
}

bool WriteLinkedFile(const std::string& path, const std::vector<std::string>& externals,
                     const std::vector<FileObject>& objects)
{
    PersistentObjectLoader* previous = GetPersistentObjectLoader();
    FileFormWriterLoader fileForm;
    SetPersistentObjectLoader(&fileForm);
    SerializedFileWriter writer;
    for (const std::string& external : externals)
        writer.AddExternalReference(external.c_str());
    for (const FileObject& description : objects)
    {
        // Each object exists only long enough to be added and is destroyed before the file is
        // written, so none stays live to be mistaken for a loaded one.
        LinkedAsset* object = static_cast<LinkedAsset*>(
            Object::Produce(ClassID(kClassLinkedAsset), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        object->m_Value = description.value;
        // A link {1, 3} becomes instance ID 1000003, which the substituted loader splits again
        // while the object is written.
        for (const FileLink& link : description.links)
            object->m_Links.push_back(PPtr<LinkedAsset>::FromInstanceID(FileFormReference(link.fileID, link.pathID)));
        writer.AddObject(description.pathID, *object, kReadWriteFromSerializedFile);
        Object::DestroySingleObject(object);
    }
    SetPersistentObjectLoader(previous);
    return writer.WriteToFile(path.c_str());
}

// ---------------------------------------------------------------------------
// Fixture
// ---------------------------------------------------------------------------

std::string PersistentManagerTest::s_Folder;

void PersistentManagerTest::SetUpTestSuite()
{
    char pattern[] = "/tmp/tavix_persistent_XXXXXX";
    const char* folder = mkdtemp(pattern);
    ASSERT_NE(nullptr, folder);
    s_Folder = folder;
    // File ID 0 means the file itself and 1 its first external. Object 1 with value 10 therefore
    // links to object 2 here and to object 1 of "b.assets". The files are written once and shared
    // by the suite's tests.
    ASSERT_TRUE(WriteLinkedFile(PathIn("a.assets"), {"b.assets"},
                                {{1, 10, {{0, 2}, {1, 1}}}, {2, 20, {}}, {5, 50, {{1, 3}}}}));
    ASSERT_TRUE(WriteLinkedFile(PathIn("b.assets"), {"a.assets"}, {{1, 100, {{1, 1}}}, {3, 300, {}}}));
}

void PersistentManagerTest::TearDownTestSuite()
{
    std::string command = "rm -rf '" + s_Folder + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", s_Folder.c_str());
}

void PersistentManagerTest::SetUp()
{
    // The switches and counters are static, so a value set by one test would otherwise leak into
    // the next.
    LinkedAssetBehaviour::s_ResolveLinksWhileReading = false;
    LinkedAssetBehaviour::s_DereferenceWhileReading = false;
    LinkedAssetBehaviour::s_DereferenceOnAwake = false;
    LinkedAssetBehaviour::s_WaitForAnotherThreadsLoadOnAwake = false;
    LinkedAssetBehaviour::s_DestroyNextOnAwake = false;
    LinkedAssetBehaviour::s_AwakenedHoldingManagerLock = 0;
    LinkedAssetBehaviour::s_AnotherThreadsLoadBlocked = 0;
    CreatePersistentManager();
    Remap("a.assets");
    Remap("b.assets");
    // Called for its side effect: it drops awakenings logged before this test, including those
    // from the previous teardown.
    TakeAwakeLog();
}

void PersistentManagerTest::TearDown()
{
    // The objects are collected first and destroyed from the list, while the manager still exists.
    std::vector<Object*> left;
    Object::FindAllDerivedObjects(ClassID(kClassLinkedAsset), left, false);
    for (Object* object : left)
        Object::DestroySingleObject(object);
    CleanupPersistentManager();
}
