#pragma once
// PlayerDataBuilder: makes engine objects through the class registry, places
// each in a named serialized file under a local identifier and writes every
// file with the serialized-file writer. Object references between placed
// objects are written in file form: {0, local identifier} inside the same
// file, {external index, local identifier} into another file (the external
// reference is added on first use).
//
// Script objects (MonoBehaviour) are written with a type record of their
// own script (a negative type ID per script and file, its tree generated
// from the live script instance) and a script reference to the MonoScript
// their "m_Script" names, so that each reads with its own layout.
//
// Needs the engine's class registration (RegisterAllClasses and the manager
// context) before the first object is made. While writing, the builder
// installs its own object loader so references resolve to its placement
// table; the previous loader is restored afterwards. Main thread only; one
// builder at a time.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

class GameObject;
class Component;
class TypeTree;
class MonoBehaviour;
class SerializedFileWriter;
class BuilderObjectLoader;

class PlayerDataBuilder
{
public:
    struct Options
    {
        bool typeTrees = true;
        bool bigEndian = false;
    };

    PlayerDataBuilder();
    explicit PlayerDataBuilder(const Options& options);
    // Destroys every object the builder made.
    ~PlayerDataBuilder();
    PlayerDataBuilder(const PlayerDataBuilder&) = delete;
    PlayerDataBuilder& operator=(const PlayerDataBuilder&) = delete;

    // A new object of the class (through the registry, then Reset), owned by
    // the builder; null (logged) for an unregistered or abstract class.
    Object* Produce(ClassID classID);
    template<class T> T* Produce() { return static_cast<T*>(Produce(T::GetClassIDStatic())); }

    // Takes over an object made elsewhere (a component a script added), so
    // that the builder destroys it with its own; an object owned already is
    // left as it is.
    void Adopt(Object* object);
    bool IsPlaced(const Object* object) const;

    // Places the object in the file under the local identifier (0: one above
    // the file's highest so far). Returns the identifier, or 0 (logged) when
    // it is taken or the object is placed already.
    int64_t Place(const std::string& fileName, Object* object, int64_t localIdentifier = 0);

    // A game object with a Transform (or the transform class given, a
    // RectTransform), placed (with its transform) in the file and parented
    // under parent's transform when given.
    GameObject* AddGameObject(const std::string& fileName, const char* name, GameObject* parent = nullptr,
                              ClassID transformClass = kClassTransform);
    // A component of the class added to the game object and placed in the
    // game object's file; null (logged) when the class is not a component.
    Component* AddComponent(GameObject* gameObject, ClassID classID);

    // Where a placed object lives; false for an object not placed.
    bool GetPlacement(InstanceID instanceID, std::string& fileName, int64_t& localIdentifier) const;
    // The object placed in the file under the identifier, null when none.
    Object* FindPlaced(const std::string& fileName, int64_t localIdentifier) const;

    // The path name other files reference the file by (default: its name),
    // for files the engine finds under a path of their own (the built-in
    // resources: "library/tavix default resources").
    void SetReferencePathName(const std::string& fileName, const std::string& pathName);

    // Writes a placed object's bytes (little-endian, in its class's stored
    // layout) instead of its write transfer, for objects whose engine write
    // leaves data out (shaders drop their compiled programs). The writer
    // runs while the file is written, so references resolve to placements;
    // false fails the file. The type tree stored for the object's class is
    // its generated tree, or the tree writer's (objects whose bytes carry
    // fields the class does not describe: script objects written without a
    // script runtime).
    typedef std::function<bool(Object& object, std::vector<uint8_t>& bytes)> ObjectBytesWriter;
    typedef std::function<void(Object& object, TypeTree& tree)> ObjectTypeTreeWriter;
    void SetObjectBytesWriter(Object* object, ObjectBytesWriter writer, ObjectTypeTreeWriter treeWriter = nullptr);
    // A file of plain bytes written beside the serialized files (a clip's
    // sample bank); not among GetFileNames. A second call replaces it.
    void AddRawFile(const std::string& fileName, std::vector<uint8_t> bytes);
    const std::map<std::string, std::vector<uint8_t>>& GetRawFiles() const { return m_RawFiles; }
    // Files in order of first use.
    const std::vector<std::string>& GetFileNames() const { return m_FileOrder; }

    // Writes every file (and every raw file) into the folder (which must exist). False (logged)
    // when a file cannot be written.
    bool WriteAll(const std::string& folder);
    // One file's bytes.
    bool WriteFile(const std::string& fileName, std::vector<uint8_t>& out);

private:
    struct Placement
    {
        std::string fileName;
        int64_t localIdentifier;
    };
    struct FileContents
    {
        std::map<int64_t, Object*> objects;
    };
    friend class BuilderObjectLoader;
    bool WriteScriptObject(SerializedFileWriter& writer, BuilderObjectLoader& loader, int64_t localIdentifier,
                           MonoBehaviour& behaviour, std::map<InstanceID, int32_t>& scriptTypes);

    Options m_Options;
    std::vector<Object*> m_Owned;
    std::map<std::string, FileContents> m_Files;
    std::vector<std::string> m_FileOrder;
    std::map<InstanceID, Placement> m_Placements;
    std::map<std::string, std::string> m_ReferencePathNames;
    std::map<InstanceID, std::pair<ObjectBytesWriter, ObjectTypeTreeWriter>> m_BytesWriters;
    std::map<std::string, std::vector<uint8_t>> m_RawFiles;
};
