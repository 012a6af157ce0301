/*
 * Builds a RectTransform game object and hangs it under a given parent, handing back the child.
 */
#include "bench/scenes/CanvasBenchObjects.h"

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

GameObject* MakeRectChild(GameObject& parent, const char* name)
{
    // The trailing nullptr ends the list of component names.
    GameObject* go = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
    go->GetTransformPtr()->SetParent(parent.GetTransformPtr());
    return go;
}
