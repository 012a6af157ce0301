#pragma once
// Shared by the scene-loading tests: engine start-up with the persistent
// manager, the runtime scene manager and the scene loading installed; a
// listener component that records "OnLevelWasLoaded"; scene files written
// with the engine's serialized-file writer into a temporary folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

enum : int32_t { kClassLevelListener = 7 };

// Records every "OnLevelWasLoaded" it receives (the build index).
class LevelListener : public Component
{
    DECLARE_OBJECT_CLASS(LevelListener, Component, ClassID(kClassLevelListener))
public:
    LevelListener(int32_t label, int32_t mode) : Component(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Tag, "m_Tag");
    }

    int32_t m_Tag = 0;
    std::vector<int32_t> levelsLoaded;
};

void RegisterLevelListener();

// One game object of a scene file: a name, active or not, a listener with
// a tag, and the index of its parent in the list (-1 for a root).
struct SceneObjectSpec
{
    std::string name;
    bool active;
    int32_t tag;
    int32_t parent;
};
// Writes a scene file of game objects, each with a Transform and a
// LevelListener, followed by the extra live objects (not destroyed).
bool WriteSceneFile(const std::string& path, const std::vector<SceneObjectSpec>& objects,
                    const std::vector<Object*>& extras = {});

// A reference written in file form: the live object's instance ID stands
// for {file ID, path ID} (file ID 0: the file being written, n: its n-th
// external reference).
struct FileFormReference
{
    InstanceID instanceID;
    int32_t fileID;
    int64_t pathID;
};
// Writes live objects under their path IDs with the given external files.
bool WriteObjectsFile(const std::string& path, const std::vector<std::string>& externals,
                      const std::vector<std::pair<int64_t, Object*>>& objects,
                      const std::vector<FileFormReference>& references);

// Live game objects by name (first match), and their listener.
GameObject* FindGameObject(const std::string& name);
LevelListener* ListenerOf(GameObject* gameObject);
int32_t CountLiveGameObjects();
