/*
 * Makes engine objects, records the file and local identifier of each, and turns that record into
 * files on disk. Place enters an object in two tables that have to agree: the file's objects by
 * identifier, and the placements by instance ID. WriteFile walks the first table while a
 * BuilderObjectLoader, installed as the global loader, answers references from the second, so
 * whatever a file references must be placed before that file is written. An object goes out by one
 * of three routes: its own bytes writer, the script path, or the ordinary write transfer. WriteAll
 * does this for the files in order of first use, then adds the raw files.
 */
#include "tools/DataBuilder/PlayerDataBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"

// Answers the object core's questions while one file is written: where each
// placed object lives, relative to that file. Loading is never asked for.
class BuilderObjectLoader : public PersistentObjectLoader
{
public:
    // The loader keeps references, not copies, so the file name and the writer must outlive it.
    // WriteFile holds it on its own stack for just this reason.
    BuilderObjectLoader(const PlayerDataBuilder& builder, const std::string& fileName, SerializedFileWriter& writer)
        : m_Builder(builder), m_FileName(fileName), m_Writer(writer)
    {
    }

    void InstanceIDToLocalFileAndPathID(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
    {
        // Both outputs start at zero, so an unplaced object leaves here as the null reference {0,
        // 0}.
        fileID = 0;
        pathID = 0;
        auto it = m_Builder.m_Placements.find(instanceID);
        if (it == m_Builder.m_Placements.end())
        {
            // A reference to an object that is not part of the data set would
            // load as null: say so rather than write it silently.
            char buffer[160];
            std::snprintf(buffer, sizeof(buffer),
                          "Data builder: \"%s\" references instance %d, which is placed in no file; written as null.",
                          m_FileName.c_str(), instanceID);
            WarningString(buffer);
            return;
        }
        pathID = it->second.localIdentifier;
        // This test comes before the external lookup, so a file never lists itself as an external
        // reference.
        if (it->second.fileName == m_FileName)
            return;
        // The cache is keyed by the builder's file name, not by the path name. Ten references into
        // one other file add a single external reference and share its ID.
        auto known = m_ExternalIDs.find(it->second.fileName);
        if (known == m_ExternalIDs.end())
        {
            auto renamed = m_Builder.m_ReferencePathNames.find(it->second.fileName);
            const std::string& pathName =
                renamed != m_Builder.m_ReferencePathNames.end() ? renamed->second : it->second.fileName;
            known = m_ExternalIDs.emplace(it->second.fileName, m_Writer.AddExternalReference(pathName.c_str())).first;
        }
        fileID = known->second;
    }

    // The file ID (0: this file) and local identifier of a placed object;
    // false for one placed nowhere.
    bool Locate(InstanceID instanceID, int32_t& fileID, int64_t& pathID)
    {
        // Checking first lets a caller treat a missing object as an error. The call below would
        // only warn and hand back zeros.
        if (m_Builder.m_Placements.find(instanceID) == m_Builder.m_Placements.end())
            return false;
        InstanceIDToLocalFileAndPathID(instanceID, fileID, pathID);
        return true;
    }

    // The lookups answer with no ID and the loads with no object, so a write cannot pull in
    // anything that the builder did not place.
    InstanceID LookupInstanceID(const char*, int64_t) override { return kInstanceIDNone; }
    Object* ReadObjectThreaded(InstanceID) override { return nullptr; }
    Object* LoadObject(InstanceID) override { return nullptr; }
    Object* FindPendingThreadedObject(InstanceID) override { return nullptr; }
    bool IsObjectAvailable(InstanceID) override { return false; }
    void MakeObjectUnpersistent(InstanceID, int32_t) override {}
    InstanceID LocalFileAndPathIDToInstanceID(int32_t, int64_t) override { return kInstanceIDNone; }
    void LoadObjectsThreaded(const InstanceID*, int32_t) override {}
    int32_t LoadFileCompletely(const char*) override { return 1; }
    void DoneLoadingManagers() override {}

private:
    const PlayerDataBuilder& m_Builder;
    const std::string& m_FileName;
    SerializedFileWriter& m_Writer;
    // External IDs handed out so far, by file name. They belong to one output file, which is why
    // each WriteFile makes a new loader.
    std::map<std::string, int32_t> m_ExternalIDs;
};

PlayerDataBuilder::PlayerDataBuilder() : PlayerDataBuilder(Options()) {}

PlayerDataBuilder::PlayerDataBuilder(const Options& options) : m_Options(options) {}

PlayerDataBuilder::~PlayerDataBuilder()
{
    // Game objects let go of their components first, so no destruction
    // order leaves a pointer to a freed object behind.
    for (Object* object : m_Owned)
    {
        GameObject* gameObject = dynamic_object_cast<GameObject>(object);
        if (gameObject == nullptr)
            continue;
        // Taking the last component each time keeps the remaining indices valid while the list
        // shrinks.
        while (gameObject->GetComponentCount() > 0)
            gameObject->RemoveComponentAtIndex(gameObject->GetComponentCount() - 1);
    }
    // The second pass runs from the newest object to the oldest, once no game object holds
    // components any more.
    for (auto it = m_Owned.rbegin(); it != m_Owned.rend(); ++it)
        Object::DestroySingleObject(*it);
}

void PlayerDataBuilder::Adopt(Object* object)
{
    // The search keeps an object from entering the list twice, which would destroy it twice. It
    // walks the whole list, so adopting costs more as the builder grows.
    if (object == nullptr || std::find(m_Owned.begin(), m_Owned.end(), object) != m_Owned.end())
        return;
    m_Owned.push_back(object);
}

bool PlayerDataBuilder::IsPlaced(const Object* object) const
{
    return object != nullptr && m_Placements.count(object->GetInstanceID()) != 0;
}

Object* PlayerDataBuilder::Produce(ClassID classID)
{
    // Managers are made under a memory label of their own; other classes share the base object
    // label.
    const int32_t label = IsDerivedFrom(classID, kClassGameManager) ? kMemManager : kMemBaseObject;
    Object* object = Object::Produce(classID, kInstanceIDNone, label, kCreateObjectDefault);
    if (object == nullptr)
    {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "Data builder: class %d cannot be produced (unregistered or abstract).",
                      classID);
        ErrorString(buffer);
        return nullptr;
    }
    // Reset runs before the caller sees the object, so whatever the caller sets afterwards stays.
    object->Reset();
    m_Owned.push_back(object);
    return object;
}

int64_t PlayerDataBuilder::Place(const std::string& fileName, Object* object, int64_t localIdentifier)
{
    if (object == nullptr || fileName.empty())
    {
        ErrorString("Data builder: nothing to place, or no file name.");
        return 0;
    }
    // An object can live in one place only, because references are resolved by instance ID alone
    // and could not choose between two files.
    if (m_Placements.count(object->GetInstanceID()) != 0)
    {
        ErrorString("Data builder: an object is placed twice.");
        return 0;
    }
    auto fileIt = m_Files.find(fileName);
    if (fileIt == m_Files.end())
    {
        fileIt = m_Files.emplace(fileName, FileContents()).first;
        m_FileOrder.push_back(fileName);
    }
    FileContents& file = fileIt->second;
    // The map is sorted, so its last key is the highest. A file holding 1 and 7 gives 8 next; gaps
    // are not filled, and an empty file starts at 1.
    if (localIdentifier == 0)
        localIdentifier = file.objects.empty() ? 1 : file.objects.rbegin()->first + 1;
    if (localIdentifier < 0 || file.objects.count(localIdentifier) != 0)
    {
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "Data builder: local identifier %lld of \"%s\" is taken or invalid.",
                      static_cast<long long>(localIdentifier), fileName.c_str());
        ErrorString(buffer);
        return 0;
    }
    // The two tables are filled together, and only after the checks above, so a refused placement
    // leaves no entry in either.
    file.objects.emplace(localIdentifier, object);
    m_Placements.emplace(object->GetInstanceID(), Placement{fileName, localIdentifier});
    return localIdentifier;
}

GameObject* PlayerDataBuilder::AddGameObject(const std::string& fileName, const char* name, GameObject* parent,
                                             ClassID transformClass)
{
    GameObject* gameObject = Produce<GameObject>();
    // The class is checked before the cast, since Produce returns a plain Object. If only one of
    // the two objects can be made, the builder still owns it and destroys it later.
    Transform* transform = IsDerivedFrom(transformClass, kClassTransform)
                               ? static_cast<Transform*>(Produce(transformClass))
                               : nullptr;
    if (gameObject == nullptr || transform == nullptr)
        return nullptr;
    gameObject->SetName(name);
    // The transform joins its game object before it gets a parent, so the hierarchy is built from
    // a transform that already has an owner.
    gameObject->AddComponentInternal(transform);
    if (parent != nullptr && parent->GetTransformPtr() != nullptr)
        transform->SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays | Transform::kDisableNotifications);
    // The game object is placed first and its transform next. In a file whose highest identifier
    // is 4 they become 5 and 6.
    Place(fileName, gameObject);
    Place(fileName, transform);
    return gameObject;
}

Component* PlayerDataBuilder::AddComponent(GameObject* gameObject, ClassID classID)
{
    if (gameObject == nullptr || !IsDerivedFrom(classID, kClassComponent))
    {
        ErrorString("Data builder: a component needs a game object and a component class.");
        return nullptr;
    }
    // The placement is looked up before anything is produced, because the component goes into the
    // same file as its game object.
    auto placement = m_Placements.find(gameObject->GetInstanceID());
    if (placement == m_Placements.end())
    {
        ErrorString("Data builder: components go on placed game objects.");
        return nullptr;
    }
    Component* component = static_cast<Component*>(Produce(classID));
    if (component == nullptr)
        return nullptr;
    gameObject->AddComponentInternal(component);
    Place(placement->second.fileName, component);
    return component;
}

bool PlayerDataBuilder::GetPlacement(InstanceID instanceID, std::string& fileName, int64_t& localIdentifier) const
{
    // On false both outputs keep the values the caller passed in.
    auto it = m_Placements.find(instanceID);
    if (it == m_Placements.end())
        return false;
    fileName = it->second.fileName;
    localIdentifier = it->second.localIdentifier;
    return true;
}

Object* PlayerDataBuilder::FindPlaced(const std::string& fileName, int64_t localIdentifier) const
{
    auto file = m_Files.find(fileName);
    if (file == m_Files.end())
        return nullptr;
    auto object = file->second.objects.find(localIdentifier);
    return object != file->second.objects.end() ? object->second : nullptr;
}

void PlayerDataBuilder::SetReferencePathName(const std::string& fileName, const std::string& pathName)
{
    // This changes only how other files refer to the file; WriteAll still saves it under its own
    // name. Set it before the referencing files are written, as the loader reads it at that
    // moment.
    m_ReferencePathNames[fileName] = pathName;
}

void PlayerDataBuilder::SetObjectBytesWriter(Object* object, ObjectBytesWriter writer, ObjectTypeTreeWriter treeWriter)
{
    // A second call for the same object replaces both functions. The first must hold a function,
    // while an empty tree writer selects the generated tree.
    if (object != nullptr)
        m_BytesWriters[object->GetInstanceID()] = {std::move(writer), std::move(treeWriter)};
}

bool PlayerDataBuilder::WriteFile(const std::string& fileName, std::vector<uint8_t>& out)
{
    auto fileIt = m_Files.find(fileName);
    if (fileIt == m_Files.end())
    {
        ErrorString(("Data builder: no file named \"" + fileName + "\".").c_str());
        return false;
    }
    SerializedFileWriter writer(kSerializedFileVersionCurrent, m_Options.bigEndian, m_Options.typeTrees);
    BuilderObjectLoader loader(*this, fileName, writer);
    // The previous loader is put back after the loop. There is no return in between, and one added
    // there would leave the global pointer on a dead local object.
    PersistentObjectLoader* previous = GetPersistentObjectLoader();
    SetPersistentObjectLoader(&loader);
    bool ok = true;
    // Type IDs of the scripts of this file's script objects, by script.
    std::map<InstanceID, int32_t> scriptTypes;
    // Objects reach the writer in ascending identifier order, whatever order they were placed in.
    // A failed object is logged and skipped, so one run reports the other failures too.
    for (auto& [localIdentifier, object] : fileIt->second.objects)
    {
        auto custom = m_BytesWriters.find(object->GetInstanceID());
        // A bytes writer takes precedence over the script path, so a script object that has one is
        // written under its class's own type ID.
        MonoBehaviour* behaviour = custom == m_BytesWriters.end() ? dynamic_object_cast<MonoBehaviour>(object) : nullptr;
        if (behaviour != nullptr && behaviour->GetScriptReference() != kInstanceIDNone)
        {
            ok &= WriteScriptObject(writer, loader, localIdentifier, *behaviour, scriptTypes);
            continue;
        }
        if (custom == m_BytesWriters.end())
        {
            // Also the route of a MonoBehaviour without a script: it has no script type to point
            // to.
            writer.AddObject(localIdentifier, *object, kReadWriteFromSerializedFile);
            continue;
        }
        std::vector<uint8_t> bytes;
        TypeTree tree(kMemTypeTree);
        if (custom->second.second)
            custom->second.second(*object, tree);
        else
            GenerateTypeTree(*object, tree, 0);
        // The tree is needed even when type trees are not stored, because it tells the swap how
        // wide each field is. The bytes must follow it exactly for big-endian output.
        if (!custom->second.first(*object, bytes) || (m_Options.bigEndian && !SwapObjectBytesByTypeTree(bytes, tree)))
        {
            ErrorString(("Data builder: an object of \"" + fileName + "\" could not be written.").c_str());
            ok = false;
            continue;
        }
        const ClassID classID = object->GetClassID();
        // One type record serves the whole class in this file. If it exists already, this object's
        // tree still guides its swap but is not stored.
        if (!writer.HasType(classID))
            writer.AddType(classID, m_Options.typeTrees ? &tree : nullptr);
        writer.AddObject(localIdentifier, classID, int16_t(classID), bytes.data(), bytes.size());
    }
    SetPersistentObjectLoader(previous);
    // Write comes first in the condition, so the output is filled even when an object failed; the
    // result is false all the same.
    return writer.Write(out) && ok;
}

bool PlayerDataBuilder::WriteScriptObject(SerializedFileWriter& writer, BuilderObjectLoader& loader,
                                          int64_t localIdentifier, MonoBehaviour& behaviour,
                                          std::map<InstanceID, int32_t>& scriptTypes)
{
    const InstanceID script = behaviour.GetScriptReference();
    int32_t fileID = 0;
    int64_t scriptIdentifier = 0;
    // A script placed nowhere fails the object here, before any type is added for it. Written on,
    // it would carry a null script reference.
    if (!loader.Locate(script, fileID, scriptIdentifier))
    {
        ErrorString(FormatString("Data builder: the script of the script object \"%s\" is placed in no file.",
                                 behaviour.GetName()));
        return false;
    }
    BlockMemoryCacheWriter sink(kMemSerialization);
    BinaryWrite transfer(kReadWriteFromSerializedFile, sink);
    // The references inside the script object resolve through the loader that WriteFile has
    // installed, so this must run while that loader is in place.
    behaviour.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(sink.GetDataLength());
    // The sink keeps its data in blocks of fixed size. With a length of two blocks and 10 bytes,
    // the loop copies a block, a block and then 10 bytes; the minimum stops it at the end of the
    // data.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, sink.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(behaviour, tree, 0);
    auto known = scriptTypes.find(script);
    if (known == scriptTypes.end())
    {
        // Script types take the negative IDs, one per script of the file.
        const int32_t typeID = -1 - int32_t(scriptTypes.size());
        // The ID is taken from the map's size before the insertion: the first script gets -1, the
        // second -2. Later objects of the same script reuse its ID and the tree of its first
        // instance.
        known = scriptTypes.emplace(script, typeID).first;
        writer.AddType(typeID, m_Options.typeTrees ? &tree : nullptr);
    }
    if (m_Options.bigEndian && !SwapObjectBytesByTypeTree(bytes, tree))
    {
        ErrorString("Data builder: a script object's bytes do not follow its type tree.");
        return false;
    }
    const int16_t scriptIndex = writer.AddScriptReference(fileID, scriptIdentifier);
    // The type ID is the script's negative one, while the class stays MonoBehaviour; the script
    // index ties the object to its MonoScript.
    writer.AddObject(localIdentifier, known->second, int16_t(kClassMonoBehaviour), bytes.data(), bytes.size(),
                     scriptIndex);
    return true;
}

void PlayerDataBuilder::AddRawFile(const std::string& fileName, std::vector<uint8_t> bytes)
{
    m_RawFiles[fileName] = std::move(bytes);
}

bool PlayerDataBuilder::WriteAll(const std::string& folder)
{
    // Serialized files come first, then raw files in name order. The loop stops at the first
    // failure, and files already written stay on disk.
    std::vector<std::string> names = m_FileOrder;
    for (const auto& raw : m_RawFiles)
        names.push_back(raw.first);
    for (const std::string& fileName : names)
    {
        std::vector<uint8_t> bytes;
        // The bytes are complete before the target is opened, so a file that fails to serialize
        // does not truncate an earlier one. Raw bytes win if both kinds share a name.
        auto raw = m_RawFiles.find(fileName);
        if (raw != m_RawFiles.end())
            bytes = raw->second;
        else if (!WriteFile(fileName, bytes))
            return false;
        const std::string path = folder.empty() ? fileName : folder + "/" + fileName;
        FILE* file = std::fopen(path.c_str(), "wb");
        bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // Buffered data may reach the disk only on closing, so a full disk can first show here.
        if (file != nullptr && std::fclose(file) != 0)
            written = false;
        if (!written)
        {
            ErrorString(("Data builder: could not write \"" + path + "\".").c_str());
            return false;
        }
    }
    return true;
}
