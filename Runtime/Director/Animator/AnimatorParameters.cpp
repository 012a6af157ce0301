// What scripts ask of an Animator: name hashes, parameters by hash over the
// controller nodes of its tree, Play, speed.
#include <cmath>
#include <cstdio>
#include <limits>

#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Utilities/Crc32.h"

// The cast keeps all 32 bits, so the parameter calls get the same CRC back by casting to uint32_t:
// a CRC of 0xFFFFFFFF travels as -1.
int32_t Animator::StringToHash(const char* utf8, size_t length)
{
    if (utf8 == nullptr || length == 0)
        return 0;
    return int32_t(ComputeCrc32(utf8, length));
}

// The nodes' codes are merged bit by bit: one node that sets the parameter (1) and one that lacks
// it (4) give 5, which is neither plain "done" nor a code with a text. An empty node list gives 0.
uint32_t Animator::SetBool(int32_t hash, bool value)
{
    if (m_Root == nullptr)
        return kParameterNoTree;
    uint32_t result = 0;
    for (AnimatorControllerPlayable* node : GetControllerPlayables())
        result |= node->SetBool(uint32_t(hash), value);
    return result;
}

uint32_t Animator::SetInteger(int32_t hash, int32_t value)
{
    if (m_Root == nullptr)
        return kParameterNoTree;
    uint32_t result = 0;
    for (AnimatorControllerPlayable* node : GetControllerPlayables())
        result |= node->SetInteger(uint32_t(hash), value);
    return result;
}

uint32_t Animator::SetTrigger(int32_t hash)
{
    if (m_Root == nullptr)
        return kParameterNoTree;
    // Only the first node receives the trigger, so its code comes back unmerged; an empty list
    // counts as no tree, unlike for bools and integers.
    const dynamic_array<AnimatorControllerPlayable*>& nodes = GetControllerPlayables();
    return nodes.empty() ? uint32_t(kParameterNoTree) : nodes[0]->SetTrigger(uint32_t(hash));
}

uint32_t Animator::ResetTrigger(int32_t hash)
{
    if (m_Root == nullptr)
        return kParameterNoTree;
    const dynamic_array<AnimatorControllerPlayable*>& nodes = GetControllerPlayables();
    return nodes.empty() ? uint32_t(kParameterNoTree) : nodes[0]->ResetTrigger(uint32_t(hash));
}

void Animator::PlayState(int32_t hash, int32_t layer, float normalizedTime)
{
    if (m_Controller.IsNull() || m_ControllerPlayable == nullptr)
        return;
    for (AnimatorControllerPlayable* node : GetControllerPlayables())
        node->GotoState(uint32_t(hash), layer, normalizedTime, 0.0f, 0.0f);
}

void Animator::SetSpeed(float value)
{
    // Stored ahead of the checks below, so a speed set while there is no controller node is still
    // kept in the Animator.
    m_Speed = value > 0.0f ? value : 0.0f;  // NaN too
    if (m_Controller.IsNull() || m_ControllerPlayable == nullptr)
        return;
    if (kinovar::ControllerMemory* memory = m_ControllerPlayable->GetControllerMemory())
    {
        memory->m_InPlayback = false;
        m_ControllerPlayable->SetSpeed(m_Speed);
    }
}

// The code is matched whole, not bit by bit, so a merged value such as 5 returns false and leaves
// the buffer untouched. A text longer than the buffer is cut and still terminated.
bool FormatAnimatorParameterOutcome(uint32_t code, const char* name, char* buffer, size_t size)
{
    const char* format = nullptr;
    switch (code)
    {
        case kParameterDrivenByCurve: format = "Parameter '%s' is controlled by a curve."; break;
        case kParameterMissing: format = "Parameter '%s' does not exist."; break;
        case kParameterWrongType: format = "Parameter type '%s' does not match."; break;
        default: return false;
    }
    std::snprintf(buffer, size, format, name != nullptr ? name : "");
    return true;
}
