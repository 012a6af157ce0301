#pragma once
// Shared by the persistent manager suites: a test class whose objects link
// to each other, serialized files written with the engine's writer into a
// temporary folder, and a fixture that creates the manager around each test.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/PersistentManager/ResourceImage.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Support/LogCapture.h"

enum : int32_t { kClassLinkedAsset = 7 };

// What the test class does beyond reading its fields (set per test).
struct LinkedAssetBehaviour
{
    // Resolve every link while reading (a loading thread's dereference).
    static std::atomic<bool> s_ResolveLinksWhileReading;
    // Dereference the first link on the main thread while reading.
    static std::atomic<bool> s_DereferenceWhileReading;
    // Dereference every link in AwakeFromLoad.
    static std::atomic<bool> s_DereferenceOnAwake;
    // In AwakeFromLoad, wait (up to 10 s) for another thread that takes the
    // manager's main mutex, as a load on another thread would.
    static std::atomic<bool> s_WaitForAnotherThreadsLoadOnAwake;
    // In AwakeFromLoad, destroy the live object whose ID is two above.
    static std::atomic<bool> s_DestroyNextOnAwake;

    // Counted by every AwakeFromLoad (reset per test): awakenings while the
    // calling thread held one of the manager's mutexes, and waits for
    // another thread's load that did not end.
    static std::atomic<int> s_AwakenedHoldingManagerLock;
    static std::atomic<int> s_AnotherThreadsLoadBlocked;
};

// Every AwakeFromLoad call, in order: {instance ID, mode}.
std::vector<std::pair<InstanceID, int32_t>> TakeAwakeLog();

class LinkedAsset : public EditorExtension
{
    DECLARE_OBJECT_CLASS(LinkedAsset, EditorExtension, ClassID(kClassLinkedAsset))
public:
    LinkedAsset(int32_t memoryLabel, int32_t creationMode) : EditorExtension(memoryLabel, creationMode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Value);
        TRANSFER(m_Links);
        if constexpr (TransferFunction::kIsReading)
        {
            for (int slot = 0; slot < CachedReader::kResourceImageSlots; ++slot)
            {
                const ResourceImage* image = transfer.GetCachedReader().GetResourceImage(slot);
                m_ResourceImages[slot] =
                    image != nullptr ? std::string(reinterpret_cast<const char*>(image->GetData()), image->GetSize())
                                     : std::string("(none)");
            }
            AfterRead(transfer.IsThreadedSerialization());
        }
    }
    void AwakeFromLoad(int32_t awakeMode) override;
    void AwakeFromLoadThreaded() override { m_PostLoaded = true; }

    int32_t m_Value = 0;
    std::vector<PPtr<LinkedAsset>> m_Links;
    // Filled while reading when s_ResolveLinksWhileReading is set.
    std::vector<Object*> m_Resolved;
    bool m_PostLoaded = false;
    // The contents of the resource images the reader had attached, or
    // "(none)", by slot.
    std::string m_ResourceImages[CachedReader::kResourceImageSlots];

private:
    void AfterRead(bool threaded);
};

// A link in file form: the file ID inside the file and the path ID.
struct FileLink
{
    int32_t fileID;
    int64_t pathID;
};
struct FileObject
{
    int64_t pathID;
    int32_t value;
    std::vector<FileLink> links;
};
// Writes a file of LinkedAssets with the given external references (file ID
// n + 1 is externals[n]).
bool WriteLinkedFile(const std::string& path, const std::vector<std::string>& externals,
                     const std::vector<FileObject>& objects);

// Writes live objects of any class, each under its path ID. References are
// written in file form: a reference's instance ID is file ID * 1000000 +
// path ID (FileFormReference).
bool WriteObjectsFile(const std::string& path, const std::vector<std::string>& externals,
                      const std::vector<std::pair<int64_t, Object*>>& objects);
inline InstanceID FileFormReference(int32_t fileID, int64_t pathID)
{
    return InstanceID(fileID * 1000000 + pathID);
}

void RegisterPersistentTestClasses();

// A temporary folder with "a.assets" and "b.assets" referring to each other:
//   a: 1 {10, -> a:2, b:1}   2 {20}   5 {50, -> b:3}
//   b: 1 {100, -> a:1}       3 {300}
// and a manager created per test, whose path remaps point the two path
// names into the folder.
class PersistentManagerTest : public testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::string Folder() { return s_Folder; }
    static std::string PathIn(const char* name) { return s_Folder + "/" + name; }
    // Remaps the path name into the folder.
    void Remap(const char* name) { GetPersistentManager().SetPathRemap(name, PathIn(name)); }
    LinkedAsset* Deref(InstanceID instanceID) { return PPtr<LinkedAsset>::FromInstanceID(instanceID); }
    InstanceID Lookup(const char* path, int64_t localIdentifier)
    {
        return GetPersistentManager().LookupInstanceID(path, localIdentifier);
    }

    static std::string s_Folder;
};
