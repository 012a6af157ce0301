#pragma once
// What a mesh tells the intermediate renderers drawing it. Kept apart from
// IntermediateRenderer.h, which brings the device's types (their transform
// type enumeration cannot meet the Transform's in one file, and meshes see
// transforms).

#include <cstddef>
#include <cstdint>

#include "Runtime/GameObject/ListNode.h"

class IntermediateRenderer;

enum IntermediateUserNotification : int32_t
{
    kIntermediateUserMeshDeleted = 0,
    kIntermediateUserMeshBoundsChanged = 1,
};

struct IntermediateUsers
{
    // Every user in list order: kind 0 the mesh is being destroyed, kind 1
    // its bounds or geometry changed; other kinds do nothing.
    static void Notify(List<IntermediateRenderer>& users, int32_t kind);
};
