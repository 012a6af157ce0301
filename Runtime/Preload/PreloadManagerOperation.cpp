/*
 * Supplies defaults for an operation whose whole work is in Perform: nothing to integrate, no
 * forced completion, no hold on the preload thread.
 */
#include "Runtime/Preload/PreloadManagerOperation.h"

bool PreloadManagerOperation::IntegrateTimeSliced(int32_t)
{
    return true;
}

void PreloadManagerOperation::IntegrateMainThread()
{
}

bool PreloadManagerOperation::MustCompleteNextFrame()
{
    return false;
}

bool PreloadManagerOperation::CanContinueBeforeIntegration()
{
    return true;
}

void PreloadManagerOperation::SetState(int32_t state)
{
    // A sequentially consistent store is a full barrier before the state.
    m_State.store(state, std::memory_order_seq_cst);
}

void PreloadManagerOperation::SetFailed(const std::string& message)
{
    if (m_Failed.load(std::memory_order_relaxed))
        return;
    // Written before the flag, so a reader that sees HasFailed return true also sees the text.
    m_ErrorMessage = message;
    m_Failed.store(true, std::memory_order_release);
}
