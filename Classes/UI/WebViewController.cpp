/*
 * Keeps a simulated page view: two overlay rectangles over the game plus a record of what the page
 * would show. Load registers the views on first use, unhides them and checks the address with
 * curl's URL parser, which leaves either a shown URL or an error page's HTML, with the other
 * string empty. Action hides the views and lets the player run again; they stay registered until
 * the destructor.
 */
#include "Classes/UI/WebViewController.h"


#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/WebRequest/CurlLibrary.h"

namespace
{
// False with curl's reason when the text is no absolute URL; else true, with
// the URL as it may be logged (without a user name or password it carries).
bool ParseURL(const char* text, std::string& loggable, std::string& error)
{
    const CurlFunctions* curl = LoadCurlLibrary();
    if (curl == nullptr)
    {
        error = kCurlNotLoaded;
        return false;
    }
    CURLU* url = curl->curl_url();
    if (url == nullptr)
    {
        error = "out of memory";
        return false;
    }
    // CURLU_NON_SUPPORT_SCHEME accepts schemes curl itself cannot transfer; the text is parsed
    // here, not fetched.
    const CURLUcode code = curl->curl_url_set(url, CURLUPART_URL, text, CURLU_NON_SUPPORT_SCHEME);
    if (code != CURLUE_OK)
    {
        curl->curl_url_cleanup(url);
        error = curl->curl_url_strerror(code);
        return false;
    }
    // Setting a part to null removes it. If the stripped URL cannot be built, loggable stays empty
    // and the result is still true, because the address did parse.
    curl->curl_url_set(url, CURLUPART_USER, nullptr, 0);
    curl->curl_url_set(url, CURLUPART_PASSWORD, nullptr, 0);
    char* redacted = nullptr;
    if (curl->curl_url_get(url, CURLUPART_URL, &redacted, 0) == CURLUE_OK && redacted != nullptr)
        loggable = redacted;
    curl->curl_free(redacted);
    curl->curl_url_cleanup(url);
    return true;
}
} // namespace

WebViewController::WebViewController()
{
    // Laid out for a 320-point-wide screen, below the status bar.
    m_webView.x = 0.0f;
    m_webView.y = 16.0f;
    m_webView.width = 320.0f;
    m_webView.height = 432.0f;
    m_closeButton.x = 0.0f;
    m_closeButton.y = 448.0f;
    m_closeButton.width = 320.0f;
    m_closeButton.height = 32.0f;
}

WebViewController::~WebViewController()
{
    // The host was given the addresses of these two members, so they must be taken off its list
    // before they are destroyed.
    if (m_Registered)
    {
        UnregisterHostOverlayView(&m_webView);
        UnregisterHostOverlayView(&m_closeButton);
    }
}

void WebViewController::Load(const char* url)
{
    if (!m_Registered)
    {
        RegisterHostOverlayView(&m_webView);
        RegisterHostOverlayView(&m_closeButton);
        m_Registered = true;
    }
    m_webView.hidden = false;
    m_closeButton.hidden = false;
    m_ShownURL.clear();
    m_ShownHTML.clear();

    std::string loggable, error;
    if (url == nullptr || !ParseURL(url, loggable, error))
    {
        DidFailLoadWithError(url == nullptr ? "no URL" : error.c_str());
        return;
    }
    // The shown URL is the text as given; the log line uses the redacted form.
    m_ShownURL = url;
    LogString(("WebViewController: loading " + loggable).c_str());
}

void WebViewController::Action()
{
    m_webView.hidden = true;
    m_closeButton.hidden = true;
    SetPlayerPause(kPlayerRunning, true);
}

void WebViewController::DidFailLoadWithError(const char* description)
{
    m_ShownURL.clear();
    m_ShownHTML = "<html><center><font size=+5 color='red'>An error occurred:<br>";
    m_ShownHTML += description != nullptr ? description : "";
    m_ShownHTML += "</font></center></html>";
    LogString(("WebViewController: " + m_ShownHTML).c_str());
}
