// The periphery tests' helpers (TavixEngine.Tests.PeripheryFixtures): an
// in-memory asset bundle, bundle load operations, a recording host keyboard,
// engine culling groups, the main thread's pass over finalised records, and
// the real natives of the calls that recording fakes answer elsewhere
// (registered under the fixture's own names, so both live in one process).
#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Input/KeyboardOnScreen.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Platform/DeviceServices/AdBanners.h"
#include "Runtime/Platform/DeviceServices/Notifications.h"
#include "Runtime/Utilities/DeviceInfo.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/WebRequest/iPhoneWWW.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Threads/CurrentThread.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/WebRequest/TestHttpServer.h"

namespace
{
// ---- Asset bundle: "assets/hero.txt" holds the text assets "hero" and
// "hero_sub" (in that order), "assets/villain.txt" the text asset "villain".
std::vector<InstanceID> s_BundleObjects;

// Destroys what the last MakeBundle made, in creation order: the bundle first, then its text
// assets. The list holds instance IDs instead of pointers, so an object that a test has already
// destroyed is looked up, not found and skipped. With nothing made, this does nothing.
void DestroyBundle()
{
    for (InstanceID id : s_BundleObjects)
        if (Object* object = InstanceIDToObject(id))
            Object::DestroySingleObject(object);
    s_BundleObjects.clear();
}

// Creates one named text asset and records its ID, which is what lets DestroyBundle find it later.
// The bundle's container gets only a PPtr to it.
Object* MakeText(const char* name)
{
    Object* text = Object::Produce(kClassTextAsset, 0, kMemTextAsset, kCreateObjectDefault);
    text->SetName(name);
    text->AwakeFromLoad(0);
    s_BundleObjects.push_back(text->GetInstanceID());
    return text;
}

// Builds the bundle in memory by filling its container directly, with no bundle file read. Returns
// the managed wrapper; the native objects stay listed in s_BundleObjects until DestroyBundle or
// the next MakeBundle.
ScriptingObject* MakeBundle()
{
    // Only one bundle exists at a time: a second call destroys the first one and its assets, so
    // wrappers from the earlier call must not be used afterwards.
    DestroyBundle();
    AssetBundle* bundle = static_cast<AssetBundle*>(
        Object::Produce(kClassAssetBundle, 0, kMemFile, kCreateObjectDefault));
    s_BundleObjects.push_back(bundle->GetInstanceID());
    // Two entries share a path on purpose, so one path leads to more than one asset. They are
    // inserted in table order, which puts "hero" ahead of "hero_sub".
    const struct
    {
        const char* path;
        const char* name;
    } kEntries[] = {{"assets/hero.txt", "hero"}, {"assets/hero.txt", "hero_sub"}, {"assets/villain.txt", "villain"}};
    for (const auto& entry : kEntries)
    {
        AssetInfo info;
        info.asset = PPtr<Object>(MakeText(entry.name));
        bundle->m_Container.emplace(entry.path, info);
    }
    // Has to follow the loop: the entries went straight into m_Container, so an index built
    // earlier would not cover them.
    bundle->RebuildNameIndex();
    return GetOrCreateScriptingWrapper(bundle);
}

// ---- Bundle load operations (their creator's reference and the feeding
// download's, both released by ReleaseLoad).
intptr_t MakeLoad()
{
    // The pointer travels to the script as an integer. No managed object owns it, so the test must
    // hand it back to ReleaseLoad.
    return reinterpret_cast<intptr_t>(new AssetBundleLoadFromAsyncOperation("test.bundle"));
}

// Reads the flag back from the native operation, so a test can see what a script call set on it.
// The handle must come from MakeLoad and not have been released yet.
ScriptingBool LoadChecksCompatibility(intptr_t operation)
{
    return reinterpret_cast<AssetBundleLoadFromAsyncOperation*>(operation)->GetCompatibilityChecks();
}

// Call once for each MakeLoad. The handle is dead after the second Release, and the local pointer
// is not touched again.
void ReleaseLoad(intptr_t operation)
{
    auto* load = reinterpret_cast<AssetBundleLoadFromAsyncOperation*>(operation);
    load->Release();
    load->Release();
}

// ---- A recording host keyboard.
std::string s_KeyboardCalls;
// Kept apart from the call log: this is the text that KeyboardGetText reports back, and taking the
// log leaves it in place.
std::string s_KeyboardText;
bool s_KeyboardActive = false;

// Logs one entry in a fixed format that ends in a space, so entries can simply be appended. Type 0
// with autocorrection on, the other flags off, text "hi" and a null placeholder gives: params(0,
// true, false, false, false, "hi", "(null)").
void KeyboardSetParams(int32_t type, int32_t autocorrection, bool multiline, bool secure, int32_t alert,
                       const char* text, const char* placeholder)
{
    s_KeyboardCalls += "params(" + std::to_string(type) + ", " + (autocorrection ? "true" : "false") + ", " +
                       (multiline ? "true" : "false") + ", " + (secure ? "true" : "false") + ", " +
                       (alert ? "true" : "false") + ", \"" + (text != nullptr ? text : "(null)") + "\", \"" +
                       (placeholder != nullptr ? placeholder : "(null)") + "\") ";
    // A null text is logged as (null) but stored as empty, because a std::string can't be assigned
    // from a null pointer.
    s_KeyboardText = text != nullptr ? text : "";
}
// Show and hide also flip the active flag, so KeyboardIsActive follows the calls made, while done
// and canceled below are fixed answers.
void KeyboardShow()
{
    s_KeyboardCalls += "show ";
    s_KeyboardActive = true;
}
void KeyboardHide()
{
    s_KeyboardCalls += "hide ";
    s_KeyboardActive = false;
}
void KeyboardSetText(const char* text)
{
    s_KeyboardCalls += std::string("text(") + text + ") ";
    s_KeyboardText = text;
}
// The pointer is into s_KeyboardText and holds only until the next KeyboardSetText,
// KeyboardSetParams or BeginKeyboard changes that string.
const char* KeyboardGetText() { return s_KeyboardText.c_str(); }
bool KeyboardIsActive() { return s_KeyboardActive; }
bool KeyboardIsDone() { return true; }
bool KeyboardWasCanceled() { return true; }
void KeyboardSetInputHidden(bool hidden) { s_KeyboardCalls += hidden ? "hidden(true) " : "hidden(false) "; }

// The seams as they were before the first BeginKeyboard, held by value until EndKeyboard puts them
// back.
KeyboardSeams s_PreviousKeyboard;
bool s_KeyboardInstalled = false;

// With host false: no host keyboard at all.
void BeginKeyboard(ScriptingBool host)
{
    // Saved only on the first Begin. A second Begin without an End between would otherwise save
    // the recording functions as the previous ones, and EndKeyboard would leave them installed.
    if (!s_KeyboardInstalled)
        s_PreviousKeyboard = Seam<KeyboardSeams>();
    s_KeyboardInstalled = true;
    // Drops a keyboard request that is still waiting, so that the next KeyboardFrame can't show
    // one from before this call.
    ClearPendingOnScreenKeyboard();
    s_KeyboardCalls.clear();
    s_KeyboardText.clear();
    s_KeyboardActive = false;
    KeyboardSeams& seams = Seam<KeyboardSeams>();
    // Resets every seam first. Without a host the function stops here with the defaults, and with
    // one, any seam not assigned below keeps its default.
    seams = KeyboardSeams();
    if (!host)
        return;
    seams.setParams = &KeyboardSetParams;
    seams.show = &KeyboardShow;
    seams.hide = &KeyboardHide;
    seams.setText = &KeyboardSetText;
    seams.getText = &KeyboardGetText;
    seams.isActive = &KeyboardIsActive;
    seams.isDone = &KeyboardIsDone;
    seams.wasCanceled = &KeyboardWasCanceled;
    seams.setInputHidden = &KeyboardSetInputHidden;
}

// Restores the saved seams only if a Begin installed something, so an End without a Begin can't
// overwrite the real ones with an empty set. The pending request is dropped in both cases.
void EndKeyboard()
{
    if (s_KeyboardInstalled)
        Seam<KeyboardSeams>() = s_PreviousKeyboard;
    s_KeyboardInstalled = false;
    ClearPendingOnScreenKeyboard();
}

ScriptingString* TakeKeyboardCalls()
{
    std::string calls;
    // The swap empties the log in the same step, so each take returns only the calls recorded
    // since the one before.
    calls.swap(s_KeyboardCalls);
    return ScriptingStringNew(calls.c_str());
}

// What the host does before each frame.
void KeyboardFrame()
{
    ShowPendingOnScreenKeyboard();
}

// ---- Culling groups: an engine group bound to the managed one, registered
// with the manager, held in its handle. Without a script binding the group
// holds no handle of the managed object, which can then be collected.
void AttachCullingGroup(ScriptingObject* managed, ScriptingBool bindScript)
{
    // The constructor argument decides the binding; the native handle below is set either way, so
    // the managed object reaches its group even when the group does not know it.
    CullingGroup* group = TAVIX_NEW(CullingGroup, kMemCulling)(bindScript ? managed : nullptr);
    GetCullingGroupManagerPtr()->Register(*group);
    ScriptingObjectSetNativeHandle(managed, group);
}

int32_t CullingGroupCount()
{
    // A missing manager counts as no groups, so the count can be read before anything has been
    // registered.
    CullingGroupManager* manager = GetCullingGroupManagerPtr();
    return manager != nullptr ? manager->GetGroupCount() : 0;
}

// Runs the queued releases within the call, so a test can collect garbage, call this and then read
// a count such as CullingGroupCount or LiveDownloads.
void RunFinalizedReleases()
{
    RunReleasesQueuedByFinalizers();
}

// ---- Downloads from a loopback server: "/hello" answers "hello world",
// "/missing" 404 with "nothing here", "/stall" holds its answer until the
// server is released.
std::unique_ptr<TestHttpServer> s_Server;

// Starts the server on first use and returns that same one from then on, so every test in the
// process shares its routes and its list of requests.
TestHttpServer& Server()
{
    if (s_Server == nullptr)
    {
        s_Server = std::make_unique<TestHttpServer>();
        TestHttpRoute hello;
        hello.body.assign({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
        s_Server->SetRoute("/hello", hello);
        TestHttpRoute missing;
        missing.status = 404;
        // Named so that begin and end come from one string; two separate temporaries would give
        // iterators of different objects.
        const std::string text = "nothing here";
        missing.body.assign(text.begin(), text.end());
        s_Server->SetRoute("/missing", missing);
        TestHttpRoute stall;
        stall.body.assign(64, 'x');
        stall.stallAfter = 0;
        s_Server->SetRoute("/stall", stall);
    }
    return *s_Server;
}

// Turns a path such as "/hello" into the full address on the running server, and starts the server
// if no test has needed it yet.
ScriptingString* ServerUrl(ScriptingString* path)
{
    return ScriptingStringNew(Server().Url(ScriptingStringToUTF8(path)).c_str());
}

// The last request's header by name, ignoring case; null when not sent.
ScriptingString* LastRequestHeader(ScriptingString* name)
{
    // A snapshot taken once, so the emptiness check and the read of the last request see the same
    // list.
    const std::vector<TestHttpRequest> requests = Server().Requests();
    if (requests.empty())
        return nullptr;
    const std::string wanted = ScriptingStringToUTF8(name);
    // The first match wins if the request carried the header more than once.
    for (const auto& header : requests.back().headers)
        if (strcasecmp(header.first.c_str(), wanted.c_str()) == 0)
            return ScriptingStringNew(header.second.c_str());
    return nullptr;
}

ScriptingString* LastRequestMethodAndBody()
{
    const std::vector<TestHttpRequest> requests = Server().Requests();
    // A GET without a body gives "GET " with the space kept; no request at all gives an empty
    // string. The joined temporary lives until the end of the full expression, so its c_str is
    // still valid inside the call.
    return ScriptingStringNew(requests.empty() ? "" : (requests.back().method + " " + requests.back().body).c_str());
}

void ReleaseServer()
{
    Server().Release();
}

// True once the download held by the managed object is done.
ScriptingBool WaitForDownload(ScriptingObject* managed, double seconds)
{
    // Read once, before the wait: the managed object must keep this download for as long as the
    // loop runs. With no download the loop is never entered and the answer is false.
    WWW* download = static_cast<WWW*>(ScriptingObjectGetNativeHandle(managed));
    // Counts nominal sleep time, not a clock, so the real wait can last longer than asked. One
    // second means up to about 500 polls of 2 ms, and zero seconds returns false without looking
    // at the download.
    for (double waited = 0.0; download != nullptr && waited < seconds; waited += 0.002)
    {
        if (download->IsDone())
            return true;
        // Blocks the calling thread, so nothing that depends on this thread advances while it
        // waits.
        ThreadSleep(0.002);
    }
    return false;
}

// A download of the cached kind (its bytes go to a bundle, never to scripts).
class CachedKindDownload : public iPhoneWWW
{
public:
    CachedKindDownload() : iPhoneWWW("", nullptr, -1, Headers(), true, 0, 0, 0) {}
    // This override is what marks the object as the cached kind; the rest of its behaviour comes
    // from iPhoneWWW.
    int32_t GetType() const override { return 2; }
};

// No pointer is kept here, so the managed object's handle is the only way left to reach the
// download and release it.
void AttachCachedDownload(ScriptingObject* managed)
{
    ScriptingObjectSetNativeHandle(managed, new CachedKindDownload());
}

// ---- Notifications.
void SetNotificationClass(ScriptingBool available)
{
    SetLocalNotificationClassAvailable(available != 0);
}

// A received remote notification with the fields given and user info of a
// kind: 0 none; 1 {"n": 1 ('i'), "s": "x", "l": [1.5 ('f')]}; 2 {3 ('i'):
// "x"} (a numeric key); 3 {"u": 7 ('Q', unsigned), "d": a date 0.5 s after
// the reference date, "b": true ('c'), "q": 2^40 ('q'), "r": 0.25 ('d'),
// "data": bytes 1 2 255, "empty": []}.
intptr_t MakeRemote(ScriptingString* body, int32_t hasAction, int32_t badge, ScriptingString* sound, int32_t kind)
{
    // Filled in field by field and returned as an integer. Nothing here frees the record, so
    // whoever takes the handle must see to that.
    RemoteNotificationRecord* record = CreateRemoteNotification();
    record->alertBody = ScriptingStringToUTF8(body);
    record->hasAction = hasAction;
    record->applicationIconBadgeNumber = badge;
    record->soundName = ScriptingStringToUTF8(sound);
    // Returns before any user info is built, so kind 0 leaves the field as
    // CreateRemoteNotification made it, which differs from attaching an empty dictionary.
    if (kind == 0)
        return reinterpret_cast<intptr_t>(record);
    PlatformValue info(PlatformValue::kDictionary);
    if (kind == 1)
    {
        info.SetValueForKey(PlatformValue::String("n"), PlatformValue::Integer('i', 1));
        info.SetValueForKey(PlatformValue::String("s"), PlatformValue::String("x"));
        PlatformValue list(PlatformValue::kArray);
        list.Append(PlatformValue::Real('f', 1.5));
        // The list is moved in, so it has to be complete by now; later appends to the local would
        // not reach the dictionary.
        info.SetValueForKey(PlatformValue::String("l"), std::move(list));
    }
    else if (kind == 2)
    {
        // The only key that is not a string, for code that must cope with such a dictionary.
        info.SetValueForKey(PlatformValue::Integer('i', 3), PlatformValue::String("x"));
    }
    else
    {
        // Any kind other than 0, 1 and 2 ends up in this branch. 255 is included because it
        // doesn't fit a signed byte.
        const uint8_t bytes[] = {1, 2, 255};
        info.SetValueForKey(PlatformValue::String("u"), PlatformValue::Integer('Q', 7));
        info.SetValueForKey(PlatformValue::String("d"), PlatformValue::Date(0.5));
        info.SetValueForKey(PlatformValue::String("b"), PlatformValue::Integer('c', 1));
        // The cast comes before the shift because 2^40 = 1099511627776 doesn't fit in 32 bits, and
        // shifting a plain int that far is undefined.
        info.SetValueForKey(PlatformValue::String("q"), PlatformValue::Integer('q', int64_t(1) << 40));
        info.SetValueForKey(PlatformValue::String("r"), PlatformValue::Real('d', 0.25));
        info.SetValueForKey(PlatformValue::String("data"), PlatformValue::Data(bytes, sizeof(bytes)));
        info.SetValueForKey(PlatformValue::String("empty"), PlatformValue(PlatformValue::kArray));
    }
    // The record owns the dictionary from here on; info has been moved from and is not used again.
    record->userInfo = std::make_unique<PlatformValue>(std::move(info));
    return reinterpret_cast<intptr_t>(record);
}

int32_t DeviceGeneration()
{
    return TavixGetDeviceGeneration();
}

// A recording banner host: the pointers released, in order.
std::string s_Banners;
// A running total for the process: neither SetBannerHost nor TakeBannerReleases resets it.
int32_t s_BannerReleasesOffMainThread = 0;
// Writes the pointer as a decimal number, so a test can pass a made-up value and recognise it: a
// banner of 5 is logged as "banner 5 ". The pointer is never dereferenced.
void RecordBanner(void* banner)
{
    s_Banners += "banner " + std::to_string(reinterpret_cast<intptr_t>(banner)) + " ";
    s_BannerReleasesOffMainThread += CurrentThread::IsMainThread() ? 0 : 1;
}
// Shares the log with RecordBanner, so the order between banners and ads is kept, but the thread
// is not counted for ads.
void RecordInterstitial(void* ad) { s_Banners += "ad " + std::to_string(reinterpret_cast<intptr_t>(ad)) + " "; }

// Starts with an empty log in both cases. With host false both seams are null, which stands for a
// platform without banners.
void SetBannerHost(ScriptingBool host)
{
    s_Banners.clear();
    Seam<AdBannerSeams>().releaseBanner = host ? &RecordBanner : nullptr;
    Seam<AdBannerSeams>().releaseInterstitial = host ? &RecordInterstitial : nullptr;
}

int32_t BannerReleasesOffMainThread()
{
    return s_BannerReleasesOffMainThread;
}

int32_t LiveDownloads()
{
    return WWW::GetLiveCount();
}

int32_t LocalNotificationRecords()
{
    return GetLocalNotificationRecordCount();
}

// Empties the log as it reads it, like TakeKeyboardCalls.
ScriptingString* TakeBannerReleases()
{
    std::string released;
    released.swap(s_Banners);
    return ScriptingStringNew(released.c_str());
}
}

// Binds each name to its function. The managed fixture's extern methods can be called only once
// this has run, so it belongs before any test script that uses them.
void RegisterPeripheryTestCalls()
{
    static const struct
    {
        // The full "Namespace.Class::Method" name; it must match the managed declaration exactly.
        const char* name;
        // Untyped, so the compiler can't check a signature against the managed side: a changed
        // parameter must be changed in both places.
        const void* function;
    } kCalls[] = {
        {"TavixEngine.Tests.PeripheryFixtures::MakeBundle", reinterpret_cast<const void*>(&MakeBundle)},
        {"TavixEngine.Tests.PeripheryFixtures::DestroyBundle", reinterpret_cast<const void*>(&DestroyBundle)},
        {"TavixEngine.Tests.PeripheryFixtures::MakeLoad", reinterpret_cast<const void*>(&MakeLoad)},
        {"TavixEngine.Tests.PeripheryFixtures::LoadChecksCompatibility",
         reinterpret_cast<const void*>(&LoadChecksCompatibility)},
        {"TavixEngine.Tests.PeripheryFixtures::ReleaseLoad", reinterpret_cast<const void*>(&ReleaseLoad)},
        {"TavixEngine.Tests.PeripheryFixtures::BeginKeyboard", reinterpret_cast<const void*>(&BeginKeyboard)},
        {"TavixEngine.Tests.PeripheryFixtures::EndKeyboard", reinterpret_cast<const void*>(&EndKeyboard)},
        {"TavixEngine.Tests.PeripheryFixtures::TakeKeyboardCalls", reinterpret_cast<const void*>(&TakeKeyboardCalls)},
        {"TavixEngine.Tests.PeripheryFixtures::KeyboardFrame", reinterpret_cast<const void*>(&KeyboardFrame)},
        {"TavixEngine.Tests.PeripheryFixtures::AttachCullingGroup", reinterpret_cast<const void*>(&AttachCullingGroup)},
        {"TavixEngine.Tests.PeripheryFixtures::CullingGroupCount", reinterpret_cast<const void*>(&CullingGroupCount)},
        {"TavixEngine.Tests.PeripheryFixtures::RunFinalizedReleases",
         reinterpret_cast<const void*>(&RunFinalizedReleases)},
        {"TavixEngine.Tests.PeripheryFixtures::ServerUrl", reinterpret_cast<const void*>(&ServerUrl)},
        {"TavixEngine.Tests.PeripheryFixtures::LastRequestHeader", reinterpret_cast<const void*>(&LastRequestHeader)},
        {"TavixEngine.Tests.PeripheryFixtures::LastRequestMethodAndBody",
         reinterpret_cast<const void*>(&LastRequestMethodAndBody)},
        {"TavixEngine.Tests.PeripheryFixtures::ReleaseServer", reinterpret_cast<const void*>(&ReleaseServer)},
        {"TavixEngine.Tests.PeripheryFixtures::WaitForDownload", reinterpret_cast<const void*>(&WaitForDownload)},
        {"TavixEngine.Tests.PeripheryFixtures::AttachCachedDownload",
         reinterpret_cast<const void*>(&AttachCachedDownload)},
        {"TavixEngine.Tests.PeripheryFixtures::SetNotificationClass",
         reinterpret_cast<const void*>(&SetNotificationClass)},
        {"TavixEngine.Tests.PeripheryFixtures::MakeRemote", reinterpret_cast<const void*>(&MakeRemote)},
        {"TavixEngine.Tests.PeripheryFixtures::DeviceGeneration", reinterpret_cast<const void*>(&DeviceGeneration)},
        {"TavixEngine.Tests.PeripheryFixtures::SetBannerHost", reinterpret_cast<const void*>(&SetBannerHost)},
        {"TavixEngine.Tests.PeripheryFixtures::TakeBannerReleases",
         reinterpret_cast<const void*>(&TakeBannerReleases)},
        {"TavixEngine.Tests.PeripheryFixtures::BannerReleasesOffMainThread",
         reinterpret_cast<const void*>(&BannerReleasesOffMainThread)},
        {"TavixEngine.Tests.PeripheryFixtures::LiveDownloads", reinterpret_cast<const void*>(&LiveDownloads)},
        {"TavixEngine.Tests.PeripheryFixtures::LocalNotificationRecords",
         reinterpret_cast<const void*>(&LocalNotificationRecords)},
        // The real natives of the calls the recording fakes answer.
        {"TavixEngine.Tests.PeripheryFixtures::LoadAsset_Internal",
         reinterpret_cast<const void*>(&AssetBundle_LoadAsset_Internal)},
        {"TavixEngine.Tests.PeripheryFixtures::LoadAssetWithSubAssets_Internal",
         reinterpret_cast<const void*>(&AssetBundle_LoadAssetWithSubAssets_Internal)},
        {"TavixEngine.Tests.PeripheryFixtures::NewKeyboard",
         reinterpret_cast<const void*>(&TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper)},
    };
    for (const auto& call : kCalls)
        ScriptingAddInternalCall(call.name, call.function);
}
