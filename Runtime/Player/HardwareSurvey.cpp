/*
 * Collects facts about the device, encodes them as one URL-encoded form with an MD5 digest, and
 * posts that form when every precondition holds. TavixSendHardwareSurvey drives the flow: it
 * checks session, settings and configuration, gathers the facts, has BuildHardwareSurveyForm
 * clean, escape and digest them, and leaves the request in the caller's slot. The format and
 * feature masks take their bit positions from the order of the lists here, so reordering a list
 * changes the meaning of the number sent. The slot holds the request until
 * TavixReleaseHardwareSurvey gives it up.
 */
#include "Runtime/Player/HardwareSurvey.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/BundleInfo.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/DeviceInfo.h"
#include "Runtime/Utilities/MD5Digest.h"
#include "Runtime/Utilities/PhysicalMemory.h"
#include "Runtime/Utilities/PlatformQueries.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/WebRequest/WWW.h"

const char* const kHardwareSurveyURLKey = "HardwareSurveyURL";
const char* const kHardwareSurveyDigestTextKey = "HardwareSurveyDigestText";
const char* const kHardwareSurveyDoneKey = "StatsDone";

namespace
{
// The digest text must have exactly this length; a shorter or longer one stops the survey before
// anything is marked or sent.
constexpr size_t kHardwareSurveyDigestTextLength = 28;
// Indexed by a value from 0 to 15; the digest and the percent escapes share it, so both come out
// in lower case.
const char kHardwareSurveyHexDigits[] = "0123456789abcdef";

WWW* s_PlayerHardwareSurvey = nullptr;

// Entry i of the list sets bit i + 1, and bit 0 is set whatever the device supports. With {12, 33,
// 34} and only 33 supported the result is 1 | 1 << 2 = 5. A list may hold at most 31 entries, or
// the shift would leave the 32-bit mask.
uint32_t MaskOfFormats(const GraphicsCaps& caps, const int32_t* formats, size_t count, bool renderTexture)
{
    uint32_t mask = 1;
    for (size_t i = 0; i < count; ++i)
    {
        const bool supported = renderTexture ? caps.SupportsRenderTextureFormat(formats[i])
                                             : caps.SupportsTextureFormat(formats[i]);
        if (supported)
            mask |= 1u << (i + 1);
    }
    return mask;
}

// The survey carries the device's identifier: it goes over TLS, or in the
// clear only to this machine (a local relay, or a test's server).
bool IsSurveyEndpoint(std::string url)
{
    // Scheme and host are compared in lower case; the parameter is a copy, so the URL used for the
    // request keeps its spelling.
    ToLowerASCII(url);
    if (url.compare(0, 8, "https://") == 0)
        return url.size() > 8;
    if (url.compare(0, 7, "http://") != 0)
        return false;
    // Without a path, query or fragment find_first_of gives npos, and the length is still large
    // enough for substr to take the whole rest.
    std::string authority = url.substr(7, url.find_first_of("/?#", 7) - 7);
    // The host starts after the last "@": "user@localhost:8080" becomes "localhost:8080", and the
    // port is cut next.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    const size_t portColon = authority.rfind(':');
    const size_t bracket = authority.rfind(']');
    // Colons inside brackets belong to an IPv6 address. In "[::1]" the last colon (2) lies before
    // the bracket (4) and stays; in "[::1]:8080" it lies after it (5), so the port is cut.
    if (portColon != std::string::npos && (bracket == std::string::npos || portColon > bracket))
        authority.erase(portColon);
    return authority == "127.0.0.1" || authority == "localhost" || authority == "[::1]";
}
} // namespace

uint32_t HardwareSurveyTextureMask(const GraphicsCaps& caps)
{
    // Format 12 is bit 1 and format 18 is bit 9; a device with all nine gives 0x3FF.
    static const int32_t kFormats[] = {12, 33, 34, 36, 47, 57, 20, 17, 18};
    return MaskOfFormats(caps, kFormats, sizeof(kFormats) / sizeof(kFormats[0]), false);
}

uint32_t HardwareSurveyRenderTextureMask(const GraphicsCaps& caps)
{
    // Seven formats fill bits 1 to 7, so full support gives 0xFF.
    static const int32_t kFormats[] = {1, 3, 2, 11, 8, 14, 13};
    return MaskOfFormats(caps, kFormats, sizeof(kFormats) / sizeof(kFormats[0]), true);
}

uint32_t HardwareSurveyFeatureMask(const GraphicsCaps& caps)
{
    uint32_t mask = 1;
    // The position in this array is the bit number less one: compute shaders and instancing alone
    // give 1 | 4 | 8 = 13. Partial non-power-of-two support leaves bit 1 clear.
    const bool bits[] = {
        caps.npotTextures == kNPOTFull, caps.hasComputeShaders,  caps.hasInstancing,        caps.hasRenderToCubemap,
        caps.hasNativeShadowMap,        caps.hasSparseTextures,  caps.hasHalfFloatVertices,
    };
    for (size_t i = 0; i < sizeof(bits) / sizeof(bits[0]); ++i)
        if (bits[i])
            mask |= 1u << (i + 1);
    // Bits 8-11: four further capabilities this record does not report.
    if (caps.hasTimerQuery)
        mask |= 1u << 12;
    if (caps.has3DTexture)
        mask |= 1u << 13;
    return mask;
}

uint32_t HardwareSurveyFlags(const GraphicsCaps& caps)
{
    // The four fixed bits make 0xC0000840; with both depth textures and shadow maps the result is
    // 0xC3000840. The literals are unsigned so that bit 31 can be set without signed overflow.
    uint32_t flags = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    if (caps.hasNativeDepthTexture)
        flags |= 1u << 24;
    if (caps.hasNativeShadowMap)
        flags |= 1u << 25;
    return flags;
}

// Device, screen, player settings and build settings may each be absent; their fields then keep
// the defaults of HardwareSurveyFacts, and the survey still goes out.
HardwareSurveyFacts GatherHardwareSurveyFacts()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    HardwareSurveyFacts facts;
    facts.os = GetOperatingSystemName();
    facts.cpu = GetProcessorArchitectureName();
    facts.gfxName = caps.rendererString;
    facts.gfxVendor = caps.vendorString;
    facts.gfxVersion = caps.versionString;
    facts.gfxDriver = caps.driverVersionString;
    facts.gfxShader = caps.shaderCaps;
    // hasDevice separates a missing device from a renderer whose number is 0.
    if (const GfxDevice* device = GetUncheckedGfxDevice())
    {
        facts.hasDevice = true;
        facts.gfxApi = int32_t(device->GetRenderer());
    }
    facts.gfxTex = HardwareSurveyTextureMask(caps);
    facts.gfxRT = HardwareSurveyRenderTextureMask(caps);
    facts.gfxFlags = HardwareSurveyFeatureMask(caps);
    facts.cpuCount = TavixGetCPUCount();
    facts.ramMB = GetPhysicalMemoryMB();
    facts.vramMB = int32_t(caps.videoMemoryMB);
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        facts.screenWidth = uint32_t(screen->GetWidth());
        facts.screenHeight = uint32_t(screen->GetHeight());
        facts.dpi = int32_t(screen->GetDPI());
    }
    facts.platform = GetRuntimePlatform();
    facts.flags = HardwareSurveyFlags(caps);
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        facts.appId = settings->bundleIdentifier;
        facts.projectId = settings->cloudProjectId;
    }
    facts.uuid = GetDeviceUniqueIdentifier();
    facts.model = GetDeviceModel();
    facts.engineVersion = kSerializedFileEngineVersion;
    if (const BuildSettings* build = GetBuildSettingsPtr())
        facts.build = build->m_Version;
    return facts;
}

std::string CleanHardwareSurveyVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty() || driver.size() > version.size())
        return version;
    // Only the first occurrence is removed. Version "4.6 535.1" with driver "535.1" matches at 4,
    // so six characters from position 3 go and "4.6" remains.
    const size_t at = version.find(driver);
    // At position 0 there is no character before the match, and at - 1 would wrap round to a huge
    // offset.
    if (at == std::string::npos || at < 2)
        return version;
    std::string cleaned = version;
    cleaned.erase(at - 1, driver.size() + 1);
    return cleaned;
}

std::string HardwareSurveyDigest(const std::string& digestText, const HardwareSurveyFacts& facts)
{
    // The parts are joined raw, without separators or URL escapes, and in this order; a change to
    // either gives a different digest. The version is cleaned just as in the form, so both use the
    // same text.
    const std::string text = digestText + facts.uuid + facts.os + facts.cpu + facts.gfxName + facts.gfxVendor +
                             CleanHardwareSurveyVersion(facts.gfxVersion, facts.gfxDriver);
    uint8_t digest[16] = {};
    ComputeMD5(text.data(), text.size(), digest);
    std::string hex(32, '0');
    for (size_t i = 0; i < 16; ++i)
    {
        // The high half of the byte comes first: 0xA7 is written as "a7".
        hex[2 * i] = kHardwareSurveyHexDigits[digest[i] >> 4];
        hex[2 * i + 1] = kHardwareSurveyHexDigits[digest[i] & 15];
    }
    return hex;
}

std::string BuildHardwareSurveyForm(const HardwareSurveyFacts& facts, const std::string& digestText)
{
    std::string form;
    // The separator goes before each field except the first, so the body neither starts nor ends
    // with "&".
    auto field = [&form](const char* name, const std::string& value) {
        if (!form.empty())
            form += '&';
        form += name;
        form += '=';
        form += value;
    };
    // The 64-bit parameter holds both signed counts and unsigned masks: flags of 0xC0000840 are
    // written as 3221227584, not as a negative number.
    auto number = [&field](const char* name, int64_t value) { field(name, std::to_string(value)); };
    field("os", UrlEscape(facts.os));
    field("cpu", UrlEscape(facts.cpu));
    field("gfxname", UrlEscape(facts.gfxName));
    field("gfxvendor", UrlEscape(facts.gfxVendor));
    field("gfxversion", UrlEscape(CleanHardwareSurveyVersion(facts.gfxVersion, facts.gfxDriver)));
    field("gfxdriver", UrlEscape(facts.gfxDriver));
    number("gfxshader", facts.gfxShader);
    if (facts.hasDevice)
        number("gfxapi", facts.gfxApi);
    number("gfxtex", facts.gfxTex);
    number("gfxrt", facts.gfxRT);
    number("gfxflags", facts.gfxFlags);
    number("cpucount", facts.cpuCount);
    number("cpufreq", 0);
    number("ram", facts.ramMB);
    number("vram", facts.vramMB);
    // The spaces become "+" here, so 1170 by 2532 is sent as "1170+x+2532".
    field("screen", UrlEscape(FormatString("%u x %u", facts.screenWidth, facts.screenHeight)));
    number("dpi", facts.dpi);
    number("platform", facts.platform);
    number("flags", facts.flags);
    // The digest is computed from the unescaped facts, not from the text already in the form.
    field("hash", HardwareSurveyDigest(digestText, facts));
    field("appId", UrlEscape(facts.appId));
    field("uuid", facts.uuid);
    field("model", facts.model);
    field("tavix", facts.engineVersion);
    field("build", facts.build);
    if (!facts.projectId.empty())
        field("projectId", facts.projectId);
    return form;
}

std::string UrlEscape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        // Where char is signed, a byte such as 0xC3 would be negative, and both the range tests
        // and the digit index would go wrong.
        const unsigned char byte = static_cast<unsigned char>(c);
        // A real "+" is escaped below as "%2b", so it stays distinct from a space: "A/B 1" becomes
        // "A%2fB+1".
        if (c == ' ')
            escaped += '+';
        else if (byte < 0x20 || byte > 0x7E || (byte != 0 && std::strchr("@&;:<>=?\"'/\\!#%+", c) != nullptr))
        {
            escaped += '%';
            escaped += kHardwareSurveyHexDigits[byte >> 4];
            escaped += kHardwareSurveyHexDigits[byte & 15];
        }
        else
            escaped += c;
    }
    return escaped;
}

void AddHeaderIfAbsent(std::map<std::string, std::string>& headers, const std::string& name, const std::string& value)
{
    // emplace leaves an existing entry untouched. Names are compared with their case, so
    // "content-type" does not count as "Content-Type".
    headers.emplace(name, value);
}

void TavixSendHardwareSurvey(WWW*& slot)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // The done preference reads as false when it was never stored, which lets the first run
    // through.
    if (!IsInteractiveSession() || settings == nullptr || !settings->GetSubmitAnalytics() ||
        GetPreferenceBool(kHardwareSurveyDoneKey, false))
        return;
    std::string url;
    std::string digestText;
    // Configuration is checked before the preference is set, so a refused URL or a digest text of
    // the wrong length leaves the survey due for a later start.
    if (!GetBundleInfoString(kHardwareSurveyURLKey, url) || !IsSurveyEndpoint(url) ||
        !GetBundleInfoString(kHardwareSurveyDigestTextKey, digestText) ||
        digestText.size() != kHardwareSurveyDigestTextLength)
        return;
    SetPreferenceBool(kHardwareSurveyDoneKey, true);
    // Facts, including the device identifier, are gathered only after every check has passed.
    const std::string form = BuildHardwareSurveyForm(GatherHardwareSurveyFacts(), digestText);
    std::map<std::string, std::string> headers;
    AddHeaderIfAbsent(headers, "Content-Type", "application/x-www-form-urlencoded");
    // Storing the new request over an old one would lose the only pointer to it here, so the old
    // one is released first.
    TavixReleaseHardwareSurvey(slot);
    slot = WWW::Create(url.c_str(), form.data(), int32_t(form.size()), headers, false, 0, 0, 0);
}

// The slot is passed by reference so that the caller's pointer is cleared too; a second call then
// does nothing.
void TavixReleaseHardwareSurvey(WWW*& slot)
{
    if (slot == nullptr)
        return;
    slot->Release();
    slot = nullptr;
}

// Returns a reference, so sending and releasing through it change the same static pointer.
WWW*& GetPlayerHardwareSurveySlot()
{
    return s_PlayerHardwareSurvey;
}
