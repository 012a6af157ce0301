#include "Classes/Tavix/HostGameKit.h"

#include "Classes/Tavix/HostTouches.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/GameKit/GameKit.h"

namespace
{
// The shown view, as an overlay over the whole main view.
HostOverlayView s_GameKitOverlay;
bool s_GameKitViewShown = false;

void PresentGameKitView(const GameKitView* view)
{
    // A second present while a view is shown refreshes the overlay's size but does not register it
    // twice.
    s_GameKitOverlay = HostOverlayView{0.0f, 0.0f, GetHostMainViewWidth(), GetHostMainViewHeight(), false};
    if (!s_GameKitViewShown)
        RegisterHostOverlayView(&s_GameKitOverlay);
    s_GameKitViewShown = true;
    PrintConsoleMessage("Game Center: the %s view is shown over the game (the input line \"gamecenter done\" closes it).\n",
                        view->kind == GameKitView::kSignInView ? "sign-in" : "Game Center");
}

void DismissGameKitView(const GameKitView*)
{
    if (!s_GameKitViewShown)
        return;
    UnregisterHostOverlayView(&s_GameKitOverlay);
    s_GameKitViewShown = false;
    PrintConsoleMessage("Game Center: the view is closed.\n");
}
}

void InstallHostGameKit()
{
    GameKitHostSeams& host = Seam<GameKitHostSeams>();
    // Hooks that are already set are kept, so a caller can install its own first. The completion
    // setting below is changed either way.
    if (host.presentView == nullptr)
        host.presentView = &PresentGameKitView;
    if (host.dismissView == nullptr)
        host.dismissView = &DismissGameKitView;
    GetGameKitSettings().completions = kGameKitCompleteOnMainThread;
}

bool HostGameKitViewShown()
{
    return s_GameKitViewShown;
}
