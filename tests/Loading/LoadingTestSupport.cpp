#include "LoadingTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void OnLevelWasLoaded(void* receiver, int32_t, MessageData& data)
{
    static_cast<LevelListener*>(receiver)->levelsLoaded.push_back(data.GetInt());
}

void InitializeLevelListener()
{
    GameObject::RegisterMessageHandler(ClassID(kClassLevelListener), kLevelWasLoaded, OnLevelWasLoaded,
                                       kMessageIntParameter);
}

// While writing: references of live objects in file form.
class FileFormLoader : public PersistentObjectLoader
{
public:
    std::vector<FileFormReference> references;

    InstanceID LookupInstanceID(const char*, int64_t) override { return 0; }
    Object* ReadObjectThreaded(InstanceID) override { return nullptr; }
    Object* LoadObject(InstanceID) override { return nullptr; }
    Object* FindPendingThreadedObject(InstanceID) override { return nullptr; }
    bool IsObjectAvailable(InstanceID) override { return false; }
    void MakeObjectUnpersistent(InstanceID, int32_t) override {}
    void InstanceIDToLocalFileAndPathID(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
        for (const FileFormReference& entry : references)
        {
            if (entry.instanceID == instanceID)
            {
                fileID = entry.fileID;
                pathID = entry.pathID;
            }
        }
    }
    InstanceID LocalFileAndPathIDToInstanceID(int32_t, int64_t) override { return 0; }
    void LoadObjectsThreaded(const InstanceID*, int32_t) override {}
    int32_t LoadFileCompletely(const char*) override { return 1; }
    void DoneLoadingManagers() override {}
};

GameObject* MakeLiveGameObject(const SceneObjectSpec& spec, GameObject* parent)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(spec.name.c_str());
    Transform* transform = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    go->AddComponentInternal(transform);
    LevelListener* listener = static_cast<LevelListener*>(
        Object::Produce(ClassID(kClassLevelListener), 0, kMemBaseObject, kCreateObjectDefault));
    listener->m_Tag = spec.tag;
    go->AddComponentInternal(listener);
    if (parent != nullptr)
        transform->SetParent(&parent->GetTransform(), Transform::kLocalPositionStays | Transform::kDisableNotifications);
    go->SetSelfActive(spec.active);
    return go;
}

}

IMPLEMENT_OBJECT_CLASS(LevelListener, false)

void RegisterLevelListener()
{
    AddClassRegistrationCallbacks(ClassID(kClassLevelListener), &LevelListener::RegisterClass,
                                  &InitializeLevelListener, nullptr, nullptr);
}

bool WriteObjectsFile(const std::string& path, const std::vector<std::string>& externals,
                      const std::vector<std::pair<int64_t, Object*>>& objects,
                      const std::vector<FileFormReference>& references)
{
    FileFormLoader loader;
    loader.references = references;
    PersistentObjectLoader* previous = GetPersistentObjectLoader();
    SetPersistentObjectLoader(&loader);
    SerializedFileWriter writer;
    for (const std::string& external : externals)
        writer.AddExternalReference(external.c_str());
    for (const auto& entry : objects)
        writer.AddObject(entry.first, *entry.second, kReadWriteFromSerializedFile);
    SetPersistentObjectLoader(previous);
    return writer.WriteToFile(path.c_str());
}

bool WriteSceneFile(const std::string& path, const std::vector<SceneObjectSpec>& objects,
                    const std::vector<Object*>& extras)
{
    std::vector<GameObject*> live;
    for (const SceneObjectSpec& spec : objects)
        live.push_back(MakeLiveGameObject(spec, spec.parent >= 0 ? live[size_t(spec.parent)] : nullptr));

    int64_t nextPathID = 1;
    std::vector<std::pair<int64_t, Object*>> written;
    for (GameObject* go : live)
    {
        written.push_back({ nextPathID++, go });
        for (int32_t i = 0; i < go->GetComponentCount(); ++i)
            written.push_back({ nextPathID++, &go->GetComponentAtIndex(i) });
    }
    for (Object* extra : extras)
        written.push_back({ nextPathID++, extra });
    std::vector<FileFormReference> references;
    for (const auto& entry : written)
        references.push_back({ entry.second->GetInstanceID(), 0, entry.first });

    const bool writtenOK = WriteObjectsFile(path, {}, written, references);
    for (size_t i = live.size(); i-- > 0;)
    {
        if (live[i]->GetTransform().GetParent() == nullptr)
            DestroyHierarchy(live[i]);
    }
    return writtenOK;
}

GameObject* FindGameObject(const std::string& name)
{
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(kClassGameObject, ids, true);
    for (InstanceID id : ids)
    {
        GameObject* go = dynamic_object_cast<GameObject>(FindLiveObject(id));
        if (go != nullptr && name == go->GetName())
            return go;
    }
    return nullptr;
}

LevelListener* ListenerOf(GameObject* gameObject)
{
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<LevelListener*>(gameObject->QueryComponentExactClassID(ClassID(kClassLevelListener)));
}

int32_t CountLiveGameObjects()
{
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(kClassGameObject, ids, false);
    return int32_t(ids.size());
}

