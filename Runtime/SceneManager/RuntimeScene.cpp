/*
 * Keeps a scene's root transforms in an intrusive list and keeps each transform's scene pointer in
 * step with it. Adding a root links it and sets the pointer, while removing one only unlinks it,
 * so the destructor also has to search all live transforms for pointers to this scene.
 */
#include "Runtime/SceneManager/RuntimeScene.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"

// A path such as "Levels/Intro.scene" gives the name "Intro". The level manager IDs start at zero,
// meaning absent.
RuntimeScene::RuntimeScene(int32_t handle, const std::string& path, const std::string& sharedAssetsName,
                           const UUIDBytes& guid, int32_t buildIndex)
    : m_Handle(handle), m_Path(path), m_Name(DeletePathNameExtension(GetLastPathNameComponent(path))),
      m_SharedAssetsName(sharedAssetsName), m_GUID(guid), m_BuildIndex(buildIndex), m_LoadingState(kNotLoaded),
      m_LevelManagers{}
{
}

RuntimeScene::~RuntimeScene()
{
    while (!m_Roots.empty())
    {
        // Read before unlinking, because the front of the list changes once the node is out.
        Transform* root = m_Roots.front();
        m_Roots.begin()->RemoveFromList();
        if (root != nullptr && root->GetScene() == this)
            root->SetScene(nullptr);
    }
    // A transform taken out of the list keeps its scene pointer (a former
    // root, a don't-destroy-on-load object); none may point at a freed record.
    if (GetInstanceIDMap() == nullptr)
        return;
    std::vector<Object*> transforms;
    Object::FindAllDerivedObjects(kClassTransform, transforms, false);
    for (Object* object : transforms)
    {
        Transform* transform = static_cast<Transform*>(object);
        if (transform->GetScene() == this)
            transform->SetScene(nullptr);
    }
}

void RuntimeScene::AddRootTransform(RuntimeScene& scene, Transform& transform)
{
    // The node can be in one list at a time. A root that is already linked is left alone, so
    // moving it to another scene needs an explicit relink, as MergeScenes does.
    ListNode<Transform>& node = transform.GetSceneRootNode();
    if (node.IsInList())
        return;
    scene.m_Roots.push_back(node);
    transform.SetScene(&scene);
}

void RuntimeScene::RemoveRootTransform(Transform& transform)
{
    transform.GetSceneRootNode().RemoveFromList();
}

void RuntimeScene::GetRootTransforms(std::vector<Transform*>& roots) const
{
    // Earlier contents of the vector are discarded, so one vector can be reused.
    roots.clear();
    for (const ListNode<Transform>* node = m_Roots.begin(); node != m_Roots.end(); node = node->GetNext())
        roots.push_back(node->GetOwner());
}
