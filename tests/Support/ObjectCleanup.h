#pragma once
// Taking down what a test made, without the engine's destroy rules (no
// messages, no scripts): a game object with its hierarchy, or every object
// created since a snapshot of the live instance IDs. Main thread.

#include <vector>

#include "Runtime/BaseClasses/InstanceID.h"

class GameObject;

// Destroys the game object, its components and every game object below it,
// children first.
void DestroyHierarchy(GameObject* gameObject);

// The live instance IDs, ascending.
std::vector<InstanceID> LiveInstanceIDs();
// Destroys every object alive now that was not in the snapshot: game objects
// first, each with its components (detached from its hierarchy), then the rest.
void DestroyObjectsCreatedSince(const std::vector<InstanceID>& before);
