#pragma once
// The one-time hardware survey: during the player's graphics start-up, one
// form POST (application/x-www-form-urlencoded) describing the system, the
// processor, the graphics hardware, memory, screen and application goes to
// the statistics endpoint, once per installation (preference "StatsDone",
// set before the request is made, so a failed send is not retried). Nothing
// reads the response; the player keeps the request until its clean-up.
//
// It carries the installation's vendor identifier off the machine, so it is
// off until configured: the endpoint ("HardwareSurveyURL", an http or https
// URL) and the 28-character text the statistics service agrees on for the
// digest ("HardwareSurveyDigestText") are keys of the application's info
// file, which the data builder leaves out. Without both nothing is sent and
// "StatsDone" stays unset; nor in batch or automated mode, nor when the
// player setting "submitAnalytics" is off. Nothing of the form is logged.
//
// Main thread.

#include <cstdint>
#include <map>
#include <string>

class WWW;
struct GraphicsCaps;

extern const char* const kHardwareSurveyURLKey;        // "HardwareSurveyURL"
extern const char* const kHardwareSurveyDigestTextKey; // "HardwareSurveyDigestText"
extern const char* const kHardwareSurveyDoneKey;       // "StatsDone"

// The facts a survey reports, in the form's order.
struct HardwareSurveyFacts
{
    std::string os;          // "<system name> <system version>"
    std::string cpu;         // the machine's architecture, "UNKNOWN" when unknown
    std::string gfxName;
    std::string gfxVendor;
    std::string gfxVersion;  // as the device reports it (cleaned when the form is made)
    std::string gfxDriver;
    int32_t gfxShader = 0;
    bool hasDevice = false;  // gfxapi is sent only with a graphics device
    int32_t gfxApi = 0;
    uint32_t gfxTex = 0;
    uint32_t gfxRT = 0;
    uint32_t gfxFlags = 0;
    int32_t cpuCount = 0;
    int32_t ramMB = 0;
    int32_t vramMB = 0;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    int32_t dpi = 0;
    int32_t platform = 0;
    uint32_t flags = 0;
    std::string appId;
    std::string uuid;
    std::string model;
    std::string engineVersion;
    std::string build;
    std::string projectId;   // sent only when not empty
};

// The masks of a capabilities record: texture formats (bit 0, then formats
// 12, 33, 34, 36, 47, 57, 20, 17, 18), render-texture formats (bit 0, then
// 1, 3, 2, 11, 8, 14, 13), features (bit 0; 1 full non-power-of-two
// textures, 2 compute, 3 instancing, 4 cube-map rendering, 5 shadow maps, 6
// sparse textures, 7 half-float vertices, 8-11 none, 12 timer queries, 13
// 3D textures) and the flags (bits 6, 11, 30, 31; 24 native depth textures,
// 25 native shadow maps).
uint32_t HardwareSurveyTextureMask(const GraphicsCaps& caps);
uint32_t HardwareSurveyRenderTextureMask(const GraphicsCaps& caps);
uint32_t HardwareSurveyFeatureMask(const GraphicsCaps& caps);
uint32_t HardwareSurveyFlags(const GraphicsCaps& caps);

// The facts of this device, its graphics capabilities, screen and settings.
HardwareSurveyFacts GatherHardwareSurveyFacts();

// The version without the driver text and the one character before it,
// when the driver (not empty, not longer) first occurs at position 2 or
// later; else the version unchanged.
std::string CleanHardwareSurveyVersion(const std::string& version, const std::string& driver);
// MD5 of digest text, uuid, os, cpu, gfxname, gfxvendor and the cleaned
// version, as 32 lower-case hexadecimal digits.
std::string HardwareSurveyDigest(const std::string& digestText, const HardwareSurveyFacts& facts);
// The form body: "os=...&cpu=...&...", escaped fields through UrlEscape.
std::string BuildHardwareSurveyForm(const HardwareSurveyFacts& facts, const std::string& digestText);

// A space as "+"; control bytes, bytes above 0x7E and @&;:<>=?"'/\!#%+ as
// "%" and two lower-case hexadecimal digits; other bytes as they are.
std::string UrlEscape(const std::string& text);
void AddHeaderIfAbsent(std::map<std::string, std::string>& headers, const std::string& name, const std::string& value);

// Sends the survey when it is due (see above), the request kept in slot.
void TavixSendHardwareSurvey(WWW*& slot);
// Releases the request in slot, if any, and clears it.
void TavixReleaseHardwareSurvey(WWW*& slot);
// The player's slot: the request PlayerInitEngineGraphics started, released
// by PlayerCleanup.
WWW*& GetPlayerHardwareSurveySlot();
