#pragma once
// What the animation module needs of the Animator (class 95), whose code
// sits above this area: its pose and avatar answers for skinned meshes and
// its skinning job. The Animator's area fills the query entries from its own
// start-up; the player fills the job entry (InstallEngineSeams, which runs
// before modules are created), so the module can hand it to skinned meshes
// at its creation.
//
// With the entries empty an animator keeps no skeleton: skeleton look-ups
// fail, the fence is the module's own never-scheduled one, skinned meshes
// get no animator skinning job and no name is in the animator's property
// table (clips are never humanoid by their curves).
//
// Threads: filled on the main thread at start-up and clean-up; the queries
// run on the main thread, the job on job threads.

#include <cstdint>

#include "Runtime/Utilities/Seam.h"

class Object;
struct JobFence;

TAVIX_SEAMS(AnimatorSeams,
    // True when the animator animates live bone transforms (it keeps its
    // transform hierarchy), so skinned meshes read the transforms.
    bool (*hasTransformHierarchy)(Object& animator);
    // The animator's avatar constant (binding the animator first when it is
    // not bound), null when it has none; a constant without skeleton has no
    // nodes.
    const void* (*getAvatarSkeleton)(Object& animator);
    // The skeleton node with the path hash, -1 when none.
    int32_t (*findSkeletonNode)(const void* skeleton, uint32_t pathHash);
    // The animator's Avatar asset, null when it has none (its name and
    // instance ID go into the bone-mismatch message).
    Object* (*getAvatar)(Object& animator);
    // The fence guarding the animator's evaluated pose.
    JobFence* (*getAnimatorFence)(Object& animator);
    // The skinning job (a JobFunc): bone matrices of a skinned mesh from the
    // animator's evaluated pose; it frees its job data.
    void (*animatorSkinningJob)(void* jobData);
    // The index of a name in the animator's property table of 155 names
    // (0-6 the motion, 7-13 the root properties, then the humanoid goals,
    // muscles, fingers and translation degrees of freedom) by the name's
    // CRC-32; -1 when none.
    int32_t (*findAnimatorPropertyIndex)(uint32_t nameHash);
)
