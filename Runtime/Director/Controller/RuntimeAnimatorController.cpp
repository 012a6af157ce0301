/*
 * Keeps a controller's clip links in step with its clip list and lets go of both link lists before
 * the object is destroyed. Serialisation adds nothing to the base class's data.
 */
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"

#include "Runtime/Serialize/TransferUtility.h"

IMPLEMENT_OBJECT_CLASS(RuntimeAnimatorController, true)

RuntimeAnimatorController::RuntimeAnimatorController(int32_t memoryLabel, int32_t creationMode)
    : NamedObject(memoryLabel, creationMode), m_UserList(this), m_ClipLinks(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    m_ClipLinks.Clear();
    m_UserList.Clear();
    Super::CleanupBeforeDestroy();
}

void RuntimeAnimatorController::RebuildClipLinks()
{
    const AnimationClipVector clips = CopyAnimationClipList();
    // Old links go first, so a clip dropped from the list stops reaching this controller.
    m_ClipLinks.Clear();
    m_ClipLinks.Reserve(int32_t(clips.size()));
    for (const PPtr<AnimationClip>& reference : clips)
    {
        // A reference that does not resolve gives null and is skipped: of 5 references with 2
        // missing, 3 clips are linked.
        if (AnimationClip* clip = reference)
            clip->AddUser(m_ClipLinks);
    }
}

template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// The template body lives in this source file, so each transfer type used elsewhere needs its
// instantiation here to link.
template void RuntimeAnimatorController::Transfer<BinaryWrite>(BinaryWrite&);
template void RuntimeAnimatorController::Transfer<BinaryRead>(BinaryRead&);
template void RuntimeAnimatorController::Transfer<ReferenceRemap>(ReferenceRemap&);
template void RuntimeAnimatorController::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void RuntimeAnimatorController::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void RuntimeAnimatorController::Transfer<VersionedRead>(VersionedRead&);
