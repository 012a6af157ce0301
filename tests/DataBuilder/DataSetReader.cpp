/*
 * Opens a set of built files from memory, produces an object for each entry whose class can be
 * made, and then fills those objects from the files. The work is split into two passes, so that by
 * the time references are read their targets already exist, whatever file or position they come
 * from. During the second pass a DataSetLoader stands in as the global persistent object loader
 * and sends each file and path pair to DataSetReader::Resolve. The previous loader is put back
 * after each file. The reader owns the objects and the opened files, and its destructor ends both.
 */
#include "tests/DataBuilder/DataSetReader.h"

#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/Writer/MemorySerializedFile.h"

// Maps the reader's file-form references to the objects produced for them,
// relative to the file being read.
class DataSetLoader : public PersistentObjectLoader
{
public:
    // Keeps a reference to the reader, so a loader must not outlive it. The name is that of the
    // file being read, because file numbers have a meaning only relative to that file's own
    // external list.
    DataSetLoader(const DataSetReader& reader, const std::string& current) : m_Reader(reader), m_Current(current) {}

    // A reference that finds no object becomes kInstanceIDNone, so it reads as a null reference
    // and the rest of the object is still read.
    InstanceID LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) override
    {
        Object* object = m_Reader.Resolve(m_Current, fileID, pathID);
        return object != nullptr ? object->GetInstanceID() : kInstanceIDNone;
    }
    // The remaining overrides do no loading: the objects have been produced before any loader is
    // installed, so there is nothing to fetch on demand.
    InstanceID LookupInstanceID(const char*, int64_t) override { return kInstanceIDNone; }
    Object* ReadObjectThreaded(InstanceID) override { return nullptr; }
    Object* LoadObject(InstanceID) override { return nullptr; }
    Object* FindPendingThreadedObject(InstanceID) override { return nullptr; }
    bool IsObjectAvailable(InstanceID) override { return false; }
    void MakeObjectUnpersistent(InstanceID, int32_t) override {}
    void InstanceIDToLocalFileAndPathID(InstanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
    }
    void LoadObjectsThreaded(const InstanceID*, int32_t) override {}
    int32_t LoadFileCompletely(const char*) override { return 1; }
    void DoneLoadingManagers() override {}

private:
    const DataSetReader& m_Reader;
    std::string m_Current;
};

DataSetReader::DataSetReader(const std::map<std::string, std::vector<uint8_t>>& files)
{
    for (const auto& [name, bytes] : files)
    {
        int32_t result = 0;
        File& entry = m_Files[name];
        entry.file = OpenSerializedFileFromMemory(bytes.data(), bytes.size(), 0, name.c_str(), result);
        if (entry.file == nullptr)
        {
            // The entry stays in m_Files with a null file, which is why the later loops and
            // Resolve test for it.
            m_AllOpened = false;
            continue;
        }
        for (const SerializedFile::ObjectInfo& info : entry.file->GetObjects())
        {
            Object* object = Object::Produce(info.classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
            // A class that cannot be produced is left out. Find then gives null for its
            // identifier, and references to it resolve to none.
            if (object == nullptr)
                continue;
            entry.objects[info.pathID] = object;
            m_Objects.push_back(object);
        }
    }
    PersistentObjectLoader* previous = GetPersistentObjectLoader();
    for (auto& [name, entry] : m_Files)
    {
        if (entry.file == nullptr)
            continue;
        DataSetLoader loader(*this, name);
        SetPersistentObjectLoader(&loader);
        for (auto& [pathID, object] : entry.objects)
            entry.file->ReadObject(pathID, false, false, nullptr, nullptr, *object);
        // The loader is a local of this iteration, so the global pointer must be put back before
        // it goes out of scope.
        SetPersistentObjectLoader(previous);
    }
}

void DataSetReader::ReadAgain(ClassID classID)
{
    PersistentObjectLoader* previous = GetPersistentObjectLoader();
    for (auto& [name, entry] : m_Files)
    {
        if (entry.file == nullptr)
            continue;
        DataSetLoader loader(*this, name);
        SetPersistentObjectLoader(&loader);
        for (auto& [pathID, object] : entry.objects)
        {
            // Refills the existing objects in place, so pointers and instance IDs obtained earlier
            // remain valid.
            if (IsDerivedFrom(object->GetClassID(), classID))
                entry.file->ReadObject(pathID, false, false, nullptr, nullptr, *object);
        }
        SetPersistentObjectLoader(previous);
    }
}

DataSetReader::~DataSetReader()
{
    for (Object* object : m_Objects)
    {
        if (GameObject* gameObject = dynamic_object_cast<GameObject>(object))
        {
            // Components are entries of m_Objects in their own right and are destroyed one by one
            // below, so the game objects let go of them first. Removing from the end keeps the
            // index valid as the count shrinks.
            while (gameObject->GetComponentCount() > 0)
                gameObject->RemoveComponentAtIndex(gameObject->GetComponentCount() - 1);
        }
    }
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        Object::DestroySingleObject(*it);
    for (auto& [name, entry] : m_Files)
    {
        if (entry.file != nullptr)
            entry.file->Release();
    }
}

SerializedFile* DataSetReader::GetFile(const std::string& name) const
{
    auto it = m_Files.find(name);
    return it != m_Files.end() ? it->second.file : nullptr;
}

Object* DataSetReader::Find(const std::string& name, int64_t localIdentifier) const
{
    auto it = m_Files.find(name);
    if (it == m_Files.end())
        return nullptr;
    auto object = it->second.objects.find(localIdentifier);
    return object != it->second.objects.end() ? object->second : nullptr;
}

// Searches by pointer through all entries. The two outputs are left untouched when it returns
// false.
bool DataSetReader::Locate(const Object* object, std::string& name, int64_t& localIdentifier) const
{
    for (const auto& [fileName, entry] : m_Files)
    {
        for (const auto& [pathID, candidate] : entry.objects)
        {
            if (candidate == object)
            {
                name = fileName;
                localIdentifier = pathID;
                return true;
            }
        }
    }
    return false;
}

Object* DataSetReader::Resolve(const std::string& fromFile, int32_t fileID, int64_t pathID) const
{
    auto from = m_Files.find(fromFile);
    if (from == m_Files.end() || from->second.file == nullptr)
        return nullptr;
    std::string target = fromFile;
    if (fileID != 0)
    {
        const auto& externals = from->second.file->GetExternalReferences();
        // File number 0 is the current file and external numbers start at 1: with two externals, 1
        // and 2 select elements 0 and 1, and 3 gives null.
        if (fileID < 1 || size_t(fileID) > externals.size())
            return nullptr;
        target = externals[size_t(fileID) - 1].pathName;
        // The built-in resources are named by their place in the player
        // ("library/tavix default resources"), read here by file name.
        const size_t slash = target.rfind('/');
        // The full path wins if the set has it. Otherwise "library/x" is looked up as "x".
        if (m_Files.count(target) == 0 && slash != std::string::npos)
            target = target.substr(slash + 1);
    }
    return Find(target, pathID);
}
