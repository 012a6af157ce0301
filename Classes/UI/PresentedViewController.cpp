/*
 * Keeps at most one player controller on show in a single static slot, which owns a reference to
 * it. Presenting fills the slot and queues the end of the presentation for the next run-loop turn;
 * dismissing or resetting empties it.
 */
#include "Classes/UI/PresentedViewController.h"

#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/HostTouches.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/AVFoundation/AVPlayerViewController.h"

namespace
{
AVPlayerViewController* s_HostPresented = nullptr;

// Runs on the turn after the presentation, even when the controller has been dismissed by then.
void EndHostPresentation(void* object)
{
    AVPlayerViewController* controller = static_cast<AVPlayerViewController*>(object);
    controller->endPresentation();
    controller->Release();  // the pending completion's reference
}
}

AVPlayerViewController* GetHostPresentedViewController() { return s_HostPresented; }

bool IsHostTopMostController(const AVPlayerViewController* controller)
{
    return controller != nullptr && controller == s_HostPresented;
}

bool HostPresentViewController(AVPlayerViewController* controller, bool)
{
    if (controller == nullptr)
        return false;
    if (s_HostPresented != nullptr)
    {
        ErrorString("A view controller is already presented");
        return false;
    }
    controller->Retain();
    s_HostPresented = controller;
    MPViewFrame& view = controller->view();
    view.x = view.y = 0.0f;
    view.width = GetHostMainViewWidth();
    view.height = GetHostMainViewHeight();
    controller->beginPresentation();
    // A second reference, apart from the slot's: a dismissal before the next turn releases only
    // the slot's, and the queued call still needs a live object.
    controller->Retain();
    HostPerformOnNextTurn(&EndHostPresentation, controller);
    return true;
}

void HostDismissPresentedViewController(bool)
{
    AVPlayerViewController* controller = s_HostPresented;
    // A repeated call during a dismissal stops here, so the slot's reference is released once.
    if (controller == nullptr || controller->isBeingDismissed())
        return;
    controller->dismiss();
    s_HostPresented = nullptr;
    controller->Release();
}

void ResetHostPresentation()
{
    if (s_HostPresented == nullptr)
        return;
    AVPlayerViewController* controller = s_HostPresented;
    // The slot is emptied and the delegate detached before dismiss runs, so the delegate has no
    // say; the release comes last because the calls above still use the controller.
    s_HostPresented = nullptr;
    controller->setTransitioningDelegate(nullptr);
    controller->dismiss();
    controller->Release();
}
