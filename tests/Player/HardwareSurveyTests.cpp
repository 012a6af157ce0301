// The hardware survey: the form of fixed facts against a golden, the escape,
// the cleaned version, the masks of a capabilities record, and the send
// against a server on 127.0.0.1 with what keeps it from going.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Player/HardwareSurvey.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/BundleInfo.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/WebRequest/WWW.h"
#include "tests/Player/PlayerTestSupport.h"
#include "tests/WebRequest/TestHttpServer.h"

namespace
{
// The length matters: the send test shows that a text one character shorter keeps the survey from
// going.
const char kSurveyDigestText[] = "0123456789abcdefghijklmnopqr";  // 28 characters

// Fixed values make the form identical on any machine. The project identifier stays unset, which
// keeps its field out of the golden body.
HardwareSurveyFacts FixedSurveyFacts()
{
    HardwareSurveyFacts facts;
    facts.os = "iPhone OS 9.3";
    facts.cpu = "arm64";
    facts.gfxName = "llvmpipe (LLVM 15.0.6, 256 bits)";
    facts.gfxVendor = "Mesa/X.org";
    // Ends with the driver string below, so the golden body also covers the cleaning: the form
    // carries just "OpenGL ES 3.2".
    facts.gfxVersion = "OpenGL ES 3.2 Mesa 22.3.6";
    facts.gfxDriver = "Mesa 22.3.6";
    facts.gfxShader = 50;
    facts.hasDevice = true;
    facts.gfxApi = 11;
    facts.gfxTex = 5;
    facts.gfxRT = 3;
    facts.gfxFlags = 8193;
    facts.cpuCount = 4;
    facts.ramMB = 2048;
    facts.vramMB = 512;
    facts.screenWidth = 640;
    facts.screenHeight = 1136;
    facts.dpi = 326;
    facts.platform = 8;
    // 0xC1000840, which is the flags value 0xC0000840 of the mask test with bit 24 added.
    facts.flags = 3238004800u;
    facts.appId = "com.example.game";
    facts.uuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    facts.model = "iPhone8,1";
    facts.engineVersion = "5.3.2p4";
    facts.build = "1.0";
    return facts;
}
} // namespace

TEST(HardwareSurveyForm, FixedFactsGiveTheGoldenBody)
{
    // The hash: MD5 of the digest text, uuid, os, cpu, renderer, vendor and
    // "OpenGL ES 3.2", worked out apart from the engine.
    const std::string golden =
        "os=iPhone+OS+9.3&cpu=arm64&gfxname=llvmpipe+(LLVM+15.0.6,+256+bits)&gfxvendor=Mesa%2fX.org"
        "&gfxversion=OpenGL+ES+3.2&gfxdriver=Mesa+22.3.6&gfxshader=50&gfxapi=11&gfxtex=5&gfxrt=3&gfxflags=8193"
        "&cpucount=4&cpufreq=0&ram=2048&vram=512&screen=640+x+1136&dpi=326&platform=8&flags=3238004800"
        "&hash=7f93bb8a2d1db633f132baa73abdc1fd&appId=com.example.game&uuid=6F9619FF-8B86-D011-B42D-00C04FC964FF"
        "&model=iPhone8,1&tavix=5.3.2p4&build=1.0";
    HardwareSurveyFacts facts = FixedSurveyFacts();
    // Compares the whole body, so field order, escaping and hash are all pinned. "cpufreq=0"
    // appears although no fact above sets it, and the screen field joins width and height with " x
    // " before the spaces turn into plus signs.
    EXPECT_EQ(golden, BuildHardwareSurveyForm(facts, kSurveyDigestText));

    // No device: no gfxapi; a project identifier comes last.
    facts.hasDevice = false;
    facts.projectId = "a1b2";
    const std::string form = BuildHardwareSurveyForm(facts, kSurveyDigestText);
    EXPECT_EQ(std::string::npos, form.find("gfxapi="));
    // The neighbours of the missing field are adjacent, so it is dropped with its name and not
    // sent empty.
    EXPECT_NE(std::string::npos, form.find("&gfxshader=50&gfxtex=5&"));
    // Cuts as many characters from the end as the expected text has, so anything after projectId
    // would fail the comparison.
    EXPECT_EQ("&build=1.0&projectId=a1b2", form.substr(form.size() - std::string("&build=1.0&projectId=a1b2").size()));
}

TEST(HardwareSurveyForm, EscapeAndVersionCleaning)
{
    struct EscapeCase
    {
        std::string text;
        const char* escaped;
    };
    // A space becomes a plus, and the punctuation of the second row becomes a percent sign with
    // lowercase hex digits. Control and non-ASCII characters are escaped byte by byte, so the two
    // UTF-8 bytes c3 a9 give "%c3%a9". The fourth row passes unchanged. The explicit length 6
    // counts the bytes of the third text.
    const EscapeCase escapes[] = {
        {"640 x 1136", "640+x+1136"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {std::string("a\x01\x7f\xc3\xa9z", 6), "a%01%7f%c3%a9z"},
        {"(),.-_~*$[]{}|^`", "(),.-_~*$[]{}|^`"},
        {"", ""},
    };
    for (const EscapeCase& c : escapes)
        EXPECT_EQ(c.escaped, UrlEscape(c.text)) << c.text;

    struct VersionCase
    {
        const char* version;
        const char* driver;
        const char* cleaned;
    };
    // The driver is cut out of the version together with the character before it. In the first row
    // it is found at position 14, so the cut starts at 13 and leaves "OpenGL ES 3.2". A match at
    // position 0 or 1 leaves the version whole, as do an empty driver and one that does not occur.
    const VersionCase versions[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"OpenGL ES 3.0 Apple A9 GPU - 103.1", "Apple A9 GPU - 103.1", "OpenGL ES 3.0"},
        {"Mesa 22.3.6", "Mesa 22.3.6", "Mesa 22.3.6"},      // at position 0
        {"xMesa 22.3.6", "Mesa 22.3.6", "xMesa 22.3.6"},    // at position 1
        {"ab-Mesa x", "Mesa", "ab x"},                      // the character before goes with it
        {"OpenGL ES 3.2", "", "OpenGL ES 3.2"},
        {"ES 3", "OpenGL ES 3", "ES 3"},                    // a driver longer than the version
        {"OpenGL ES 3.2 Mesa", "Apple", "OpenGL ES 3.2 Mesa"},
    };
    for (const VersionCase& c : versions)
        EXPECT_EQ(c.cleaned, CleanHardwareSurveyVersion(c.version, c.driver)) << c.version;
}

TEST(HardwareSurveyForm, MasksOfACapabilitiesRecord)
{
    // The defaults support texture formats 0-21 and render-texture formats 7 and 9.
    GraphicsCaps caps;
    // Mask bits are not format numbers: format 36 shows up as bit 4, value 16. Format 18 being off
    // is enough to keep bit 9 out, though the other formats named beside it are supported.
    caps.supportsTextureFormat[36] = true;   // bit 4
    caps.supportsTextureFormat[18] = false;  // bit 9 off; 12, 20 and 17 stay on
    caps.supportsRenderTextureFormat[3] = true;   // bit 2
    caps.supportsRenderTextureFormat[13] = true;  // bit 7
    caps.npotTextures = kNPOTFull;
    caps.hasInstancing = true;
    caps.hasTimerQuery = true;
    caps.has3DTexture = true;
    EXPECT_EQ(1u | 2u | 16u | 128u | 256u, HardwareSurveyTextureMask(caps));
    // Bit 0 comes from the defaults; formats 3 and 13 add 4 and 128.
    EXPECT_EQ(1u | 4u | 128u, HardwareSurveyRenderTextureMask(caps));
    EXPECT_EQ(1u | 2u | 8u | 4096u | 8192u, HardwareSurveyFeatureMask(caps));
    EXPECT_EQ(0xC0000840u, HardwareSurveyFlags(caps));

    // The same record is used again, so the timer query and 3D texture support set above still
    // count in the second feature mask.
    caps.npotTextures = kNPOTRestricted;  // only full support counts
    caps.hasComputeShaders = caps.hasRenderToCubemap = caps.hasNativeShadowMap = caps.hasSparseTextures = true;
    caps.hasHalfFloatVertices = caps.hasInstancing = true;
    caps.hasNativeDepthTexture = true;
    // 0xF02 is bits 8-11 plus bit 1, the one for full NPOT support, so the expected mask is
    // 0x30FD.
    EXPECT_EQ(0x3FFFu & ~0xF02u, HardwareSurveyFeatureMask(caps));  // bits 8-11 report nothing
    // Bits 24 and 25 come from the changes made since the first flags check; the base value stays.
    EXPECT_EQ(0xC0000840u | (1u << 24) | (1u << 25), HardwareSurveyFlags(caps));
}

namespace
{
// Runs the real send against a local server. Command line, preferences and bundle info are state
// of the process that decides whether a survey goes, so SetUp prepares a configuration that can
// send and TearDown puts things back.
class HardwareSurveySend : public testing::Test
{
protected:
    void SetUp() override
    {
        // A proxy named in the environment could take the request away from the local server.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            unsetenv(name);
        // Kept before a test parses its own options, so that TearDown can parse the originals
        // again. Just the pointer is stored, not a copy of the arguments.
        m_ArgumentCount = GetCommandLineArgumentCount();
        m_Arguments = GetCommandLineArguments();
        // Preferences can outlast a run, and a leftover mark would make the send return without a
        // request.
        PlayerPrefsDeleteKey(kHardwareSurveyDoneKey);
        TestHttpRoute route;
        route.body = {'o', 'k'};
        server.SetRoute("/HWStats.cgi", route);
        Configure(server.Url("/HWStats.cgi"), kSurveyDigestText);
    }
    void TearDown() override
    {
        // Also reached with a null slot, when nothing was sent or the test has released it
        // already.
        TavixReleaseHardwareSurvey(slot);
        SetBundleInfo({});
        PlayerPrefsDeleteKey(kHardwareSurveyDoneKey);
        ParseCommandLine(m_ArgumentCount, m_Arguments);
    }
    // An empty argument leaves its key out instead of storing an empty value. The entries start
    // fresh on each call, and the cases lacking one rely on SetBundleInfo replacing what an
    // earlier call set.
    void Configure(const std::string& url, const std::string& digestText)
    {
        BundleInfoEntries entries;
        if (!url.empty())
            entries[kHardwareSurveyURLKey] = url;
        if (!digestText.empty())
            entries[kHardwareSurveyDigestTextKey] = digestText;
        SetBundleInfo(entries);
    }
    // Polls for at most 20000 rounds, so an answer that never comes fails the test instead of
    // hanging it. The slot must not be null.
    bool WaitForSurvey()
    {
        for (int i = 0; i < 20000 && !slot->IsDownloadDone(); ++i)
            ThreadSleep(0.001);
        return slot->IsDownloadDone();
    }

    TestHttpServer server;
    // Filled by TavixSendHardwareSurvey when a request starts and left null when none does, which
    // is how the tests tell the two apart.
    WWW* slot = nullptr;
    int32_t m_ArgumentCount = 0;
    const char* const* m_Arguments = nullptr;
};
} // namespace

TEST_F(HardwareSurveySend, PostsTheFormOnceWithItsContentTypeAndMarksItDone)
{
    ManagerInContext<PlayerSettings> settings(ManagerContext::kPlayerSettings);
    settings->submitAnalytics = true;
    settings->bundleIdentifier = "com.example.game";
    TavixSendHardwareSurvey(slot);
    ASSERT_NE(nullptr, slot);
    // Checked before the wait: the mark is set by sending, without waiting here for the server's
    // answer.
    EXPECT_TRUE(GetPreferenceBool(kHardwareSurveyDoneKey, false));
    ASSERT_TRUE(WaitForSurvey());
    EXPECT_EQ("", slot->GetError());

    const std::vector<TestHttpRequest> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/HWStats.cgi", requests[0].target);
    // at() throws when the header is missing, which GoogleTest reports as a failure of this test.
    EXPECT_EQ("application/x-www-form-urlencoded", requests[0].headers.at("Content-Type"));
    EXPECT_EQ("5.3.2p4", requests[0].headers.at("X-Tavix-Version"));
    const std::string& body = requests[0].body;
    EXPECT_EQ(0u, body.find("os=")) << body;
    // The ampersands on both sides make the match exact, so a platform of 80 would not pass for 8.
    EXPECT_NE(std::string::npos, body.find("&platform=8&")) << body;
    EXPECT_NE(std::string::npos, body.find("&appId=com.example.game&")) << body;

    // The next start finds the preference and sends nothing.
    WWW* first = slot;
    // The slot still holds the first request, so an unchanged pointer alone would not rule out a
    // second WWW object; the live count does.
    const int32_t live = WWW::GetLiveCount();
    TavixSendHardwareSurvey(slot);
    EXPECT_EQ(first, slot);
    EXPECT_EQ(live, WWW::GetLiveCount());
    TavixReleaseHardwareSurvey(slot);
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ(1u, server.Requests().size());
}

TEST_F(HardwareSurveySend, NothingGoesWithoutAnInteractiveSessionTheSettingOrAnEndpoint)
{
    struct Case
    {
        const char* name;
        const char* option;        // on the command line
        bool submitAnalytics;
        bool endpoint;
        std::string digestText;
        const char* scheme;
    };
    // Each row departs from a configuration that would send in one respect, so a failure points at
    // the condition named in its trace. Dropping the first of the 28 characters gives the text of
    // 27.
    const Case cases[] = {
        {"batch mode", "-batchmode", true, true, kSurveyDigestText, "http"},
        {"automated", "-automated", true, true, kSurveyDigestText, "http"},
        {"submitAnalytics off", nullptr, false, true, kSurveyDigestText, "http"},
        {"no endpoint", nullptr, true, false, kSurveyDigestText, "http"},
        {"no digest text", nullptr, true, true, "", "http"},
        {"a digest text of 27", nullptr, true, true, std::string(kSurveyDigestText).substr(1), "http"},
        {"not a web endpoint", nullptr, true, true, kSurveyDigestText, "ftp"},
    };
    ManagerInContext<PlayerSettings> settings(ManagerContext::kPlayerSettings);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const char* argv[] = {"tavix_player", c.option};
        // Without an option the count is 1, which keeps the null second entry from being read.
        ParseCommandLine(c.option != nullptr ? 2 : 1, argv);
        settings->submitAnalytics = c.submitAnalytics;
        std::string url = server.Url("/HWStats.cgi");
        // Swaps the four letters "http" at the front, so "ftp" gives a URL with the same host,
        // port and path and another scheme.
        url.replace(0, 4, c.scheme);
        Configure(c.endpoint ? url : "", c.digestText);
        TavixSendHardwareSurvey(slot);
        EXPECT_EQ(nullptr, slot);
        // A refused send must leave the preference unset, or a later start that may send would
        // find the survey marked as done.
        EXPECT_EQ("", GetPreferenceString(kHardwareSurveyDoneKey, ""));
        // Restored in the loop as well, so the URL checks after it run with the original command
        // line and not with the last case's.
        ParseCommandLine(m_ArgumentCount, m_Arguments);
    }
    // In the clear, only to this machine: the survey carries the device's identifier.
    settings->submitAnalytics = true;
    // The second host merely begins with the loopback address, and in the third "localhost" is the
    // user part before the @. A comparison of the URL's beginning would take both for this
    // machine, so the host itself has to be examined.
    for (const char* url : {"http://example.com/HWStats.cgi", "http://127.0.0.1.example.com/HWStats.cgi",
                            "http://localhost@example.com:80/HWStats.cgi"})
    {
        SCOPED_TRACE(url);
        Configure(url, kSurveyDigestText);
        TavixSendHardwareSurvey(slot);
        EXPECT_EQ(nullptr, slot);
        EXPECT_EQ("", GetPreferenceString(kHardwareSurveyDoneKey, ""));
    }
    EXPECT_TRUE(server.Requests().empty());
    // Without player settings too.
    TavixSendHardwareSurvey(slot);
    EXPECT_EQ(nullptr, slot);
}

TEST(HardwareSurveyHeaders, AddHeaderIfAbsentKeepsAHeaderAlreadyThere)
{
    std::map<std::string, std::string> headers = {{"Content-Type", "text/plain"}};
    // Shows both outcomes: the existing value is kept, and a missing header is added. If the
    // second were not added, operator[] would yield an empty string and the check would fail.
    AddHeaderIfAbsent(headers, "Content-Type", "application/x-www-form-urlencoded");
    AddHeaderIfAbsent(headers, "X-A", "1");
    EXPECT_EQ("text/plain", headers["Content-Type"]);
    EXPECT_EQ("1", headers["X-A"]);
}
