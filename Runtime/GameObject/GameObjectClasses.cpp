/*
 * Puts the game-object classes into the class registry, one registration per class; Behaviour
 * alone also hands over an initialise and a clean-up callback, with null for the one between.
 */
#include "Runtime/GameObject/GameObjectClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/GameObject/TagManager.h"

void RegisterGameObjectClasses()
{
    AddClassRegistration<NamedObject>();
    AddClassRegistration<Component>();
    AddClassRegistration<GameObject>();
    AddClassRegistration<Behaviour>(&Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass);
    AddClassRegistration<TagManager>();
}
