/*
 * Holds a stored controller from its reading to its cleanup. Transfer fills the fields and, on a
 * read, hands them to ValidateAfterRead, which drops the constant when an index or range does not
 * fit. AwakeFromLoad then links the clips and builds the animation set over that constant. A
 * clip's modify or delete message reaches ForwardClipChange, which marks the set stale and tells
 * the users; the new set is built later, in RefreshAnimationSet. A set lives in one of two
 * allocators, and m_AnimationSetRebuilt records which, since the two are freed in different ways.
 */
#include "Runtime/Director/Controller/AnimatorController.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Director/Bindings/AnimationSetBindings.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Director/Constant/ConstantValidation.h"
#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(AnimatorController, false)

namespace
{
constexpr int32_t kAnimatorControllerVersion = 5;

// A clip of the clip list changed or is going away: the users rebind, to an
// animation set built again (a going clip still answers now, so the set is
// built when it is next bound to).
void ForwardClipChange(void* receiver, int32_t, MessageData&)
{
    AnimatorController& controller = *static_cast<AnimatorController*>(receiver);
    // Marked before the message goes out, so that a user that binds again while handling it
    // already finds the set stale.
    controller.MarkAnimationSetStale();
    MessageData data;
    controller.GetUserList().SendMessage(kDidModifyAnimatorController, data);
}

// Checks both steps by which a message finds its behaviours: a range addresses the index list, and
// an entry of that list addresses the behaviour list.
bool ValidateBehaviours(const StateMachineBehaviourVectorDescription& description, size_t behaviourCount,
                        std::string& reason)
{
    const size_t indexCount = description.m_StateMachineBehaviourIndices.size();
    for (const StateRangeList::Entry& entry : description.m_StateMachineBehaviourRanges.entries)
    {
        // Summed in 64 bits: in 32 bits a start of 4294967295 with a count of 2 would wrap to 1
        // and pass. A range may end exactly at the list's end: start 3 and count 2 fit 5 indices.
        if (uint64_t(entry.second.m_StartIndex) + entry.second.m_Count > indexCount)
        {
            reason = FormatString("the behaviours of state %u on layer %d run past the %zu behaviour indices",
                                  entry.first.m_StateID, entry.first.m_LayerIndex, indexCount);
            return false;
        }
    }
    for (uint32_t index : description.m_StateMachineBehaviourIndices)
    {
        if (index >= behaviourCount)
        {
            reason = FormatString("behaviour index %u of %zu behaviours", index, behaviourCount);
            return false;
        }
    }
    return true;
}
}

AnimatorController::AnimatorController(int32_t memoryLabel, int32_t creationMode)
    : RuntimeAnimatorController(memoryLabel, creationMode), m_AnimationClips(kMemDynamicArray), m_Allocator(4096),
      m_Controller(nullptr), m_ControllerSize(0), m_SetAllocator(kMemAnimation), m_AnimationSet(nullptr),
      m_AnimationSetStale(false), m_AnimationSetRebuilt(false), m_StateMachineBehaviours(kMemDynamicArray)
{
}

AnimatorController::~AnimatorController()
{
    // After CleanupBeforeDestroy the set pointer is null and the rebuilt flag clear, so no set is
    // destroyed twice.
    ReleaseControllerData();
}

void AnimatorController::InitializeClass()
{
    RegisterMessageHandler(kClassAnimatorController, kDidModifyMotion, &ForwardClipChange, kMessageNoParameter);
    RegisterMessageHandler(kClassAnimatorController, kDidDeleteMotion, &ForwardClipChange, kMessageNoParameter);
}

void AnimatorController::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // An existing set marks the first awakening as done. A controller whose data was refused has
    // no constant and gets no set.
    if (m_AnimationSet != nullptr || m_Controller == nullptr)
        return;
    RebuildClipLinks();
    // In the blob's allocator: it goes with the blob's blocks.
    m_AnimationSet = kinovar::CreateControllerSetBindings(m_Controller, GetAnimationClipList(), m_Allocator);
    m_AnimationSetStale = false;
}

void AnimatorController::DestroyRebuiltAnimationSet()
{
    // A set built by AwakeFromLoad did not come from m_SetAllocator and must not be given back to
    // it; for that one only the pointer is dropped.
    if (m_AnimationSetRebuilt)
        kinovar::DestroyAnimationSetBindings(m_AnimationSet, m_SetAllocator);
    m_AnimationSet = nullptr;
    m_AnimationSetRebuilt = false;
}

void AnimatorController::RefreshAnimationSet()
{
    if (!m_AnimationSetStale || m_Controller == nullptr)
        return;
    // A clip reloaded under its ID is linked again; a destroyed one is not.
    RebuildClipLinks();
    // Outside the blob, whose blocks are only given back all at once: a
    // controller whose clips change again and again keeps one set.
    DestroyRebuiltAnimationSet();
    m_AnimationSet = kinovar::CreateControllerSetBindings(m_Controller, GetAnimationClipList(), m_SetAllocator);
    // A failed build leaves the flag false, so no null set is handed to the destroy call later.
    m_AnimationSetRebuilt = m_AnimationSet != nullptr;
    m_AnimationSetStale = false;
}

void AnimatorController::CleanupBeforeDestroy()
{
    ReleaseControllerData();
    m_TOS.clear();
    m_AnimationClips.clear_dealloc();
    m_StateMachineBehaviours.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.entries.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.clear_dealloc();
    // The users drop what they took from the controller; it is gone already.
    SendToUsers();
    Super::CleanupBeforeDestroy();
}

void AnimatorController::SendToUsers()
{
    MessageData data;
    m_UserList.SendMessage(kDidModifyAnimatorController, data);
}

const std::string& AnimatorController::LookupName(uint32_t hash) const
{
    // Static, because the caller receives a reference that must outlive this call.
    static const std::string s_Empty;
    const NameTable::const_iterator found = m_TOS.find(hash);
    return found != m_TOS.end() ? found->second : s_Empty;
}

AnimationClipVector AnimatorController::CopyAnimationClipList() const
{
    return AnimationClipVector(m_AnimationClips, m_AnimationClips.get_memory_label());
}

void AnimatorController::ReleaseControllerData()
{
    // ReleaseAll does not reach m_SetAllocator, so a rebuilt set is destroyed by itself, while the
    // flag still tells where it came from.
    DestroyRebuiltAnimationSet();
    m_AnimationSetStale = false;
    m_Controller = nullptr;
    m_Allocator.ReleaseAll();
}

void AnimatorController::ValidateAfterRead(const char* readFailure)
{
    std::string reason;
    // A read failure is reported without looking at the constant. A missing constant with no
    // failure is accepted silently. Otherwise both checks must pass, and the first to fail
    // supplies the reason.
    if (readFailure != nullptr)
        reason = readFailure;
    else if (m_Controller == nullptr ||
             (kinovar::ValidateControllerConstant(*m_Controller, uint32_t(m_AnimationClips.size()), reason) &&
              ValidateBehaviours(m_StateMachineBehaviourVectorDescription, m_StateMachineBehaviours.size(), reason)))
        return;
    const std::string message = FormatString("AnimatorController '%s' has invalid data (%s) and will not play.",
                                             GetName(), reason.c_str());
    LogMessage(message.c_str(), 0, "", __LINE__, kLogError, GetInstanceID());
    // Only the constant and the animation set go; names, clips and behaviours stay as read.
    ReleaseControllerData();
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAnimatorControllerVersion);
    // A failure is kept, not acted on at once: the remaining fields are still transferred in their
    // stored order.
    const char* failure = kinovar::TransferControllerConstant(transfer, m_Controller, m_ControllerSize, m_Allocator);
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        // Asked after the last field, so that an overrun in any of them counts; an earlier failure
        // keeps its own text.
        if (failure == nullptr && transfer.GetCachedReader().IsOutOfBounds())
            failure = "its data runs past the end of the stored controller";
        ValidateAfterRead(failure);
    }
}
