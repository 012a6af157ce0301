#pragma once
// The data of the animation module's skinning job (AnimatorSeams.h's
// animatorSkinningJob): the skinned mesh renderer builds one block of it in
// temporary job memory ("TempJobAlloc") per job; the job writes one bone
// matrix per bone from the animator's skeleton pose, releases the bind
// poses' reference and frees the block, whatever happens.

#include <cstdint>

class Object;
class Matrix4x4f;

struct AnimatorSkinningJobData
{
    Object* animator = nullptr;
    // Per bone its node in the animator's avatar skeleton.
    const int16_t* boneIndices = nullptr;
    int32_t rootBoneIndex = 0;
    // One per bone, or null; released through releaseBindPoses (when set)
    // with bindPosesOwner when the job ends.
    const Matrix4x4f* bindPoses = nullptr;
    void (*releaseBindPoses)(void* owner) = nullptr;
    void* bindPosesOwner = nullptr;
    // Bone matrices as the skeleton has them (no root frame, no bind pose).
    bool raw = false;
    int32_t boneCount = 0;
    Matrix4x4f* output = nullptr;
};
