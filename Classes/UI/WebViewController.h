#pragma once
// A web page over the game: a page view of fixed size with a "Close" button
// below it, for native code that wants an in-game page. Closing resumes the
// player, whether or not it was paused before.
//
// The host has no web engine: the page view is a rectangle over the game
// (registered with the host's touches, so the game does not get its
// touches), and loading logs the address it would show, or the error page's
// text when the address cannot be parsed as an absolute URL.
//
// Main thread only.

#include <string>

#include "Classes/Tavix/HostTouches.h"

class WebViewController
{
public:
    WebViewController();
    ~WebViewController();
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // Shows the views and loads the page.
    void Load(const char* url);
    // The close button's action: hides the views and resumes the player.
    void Action();
    // The page could not be loaded: the error page shows the description.
    void DidFailLoadWithError(const char* description);

    const HostOverlayView& GetWebView() const { return m_webView; }
    const HostOverlayView& GetCloseButton() const { return m_closeButton; }
    const char* GetCloseButtonTitle() const { return "Close"; }
    // What the page view shows: the address loaded, or the error page.
    const std::string& GetShownURL() const { return m_ShownURL; }
    const std::string& GetShownHTML() const { return m_ShownHTML; }

private:
    HostOverlayView m_webView;
    HostOverlayView m_closeButton;
    bool m_Registered = false;
    std::string m_ShownURL;
    std::string m_ShownHTML;
};
