// The native side of the TavixEngine.iOS classes: banner and interstitial
// releases, the device generation, local notifications (a record held in the
// managed object's handle; none when the system has no notification class)
// and received remote notifications.
//
// A local notification's getters answer null, 0 or false and its setters do
// nothing without a record, except the repeat calendar, which then reads the
// current calendar. Releases asked for on the finaliser thread are handed to
// the main thread.
#include <string>

#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/PlatformScriptValues.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Platform/DeviceServices/AdBanners.h"
#include "Runtime/Platform/DeviceServices/Notifications.h"
#include "Runtime/Utilities/DeviceInfo.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
// The accessors below fetch the record afresh and test it for null, because the handle holds none
// once Destroy has cleared it. A pointer taken here should not be kept past the call.
LocalNotificationRecord* Local(ScriptingObject* self)
{
    return GetNativeHandle<LocalNotificationRecord>(self);
}

// Remote records are only read through this handle, and Destroy clears it; the remote bindings
// have no setters.
RemoteNotificationRecord* Remote(ScriptingObject* self)
{
    return GetNativeHandle<RemoteNotificationRecord>(self);
}

// Keeps "not set" apart from "set to nothing": an absent property reads as null, while a present
// one with empty text reads as an empty script string.
ScriptingString* OptionalString(bool present, const std::string& text)
{
    return present ? ScriptingStringNewWithLength(text.data(), text.size()) : nullptr;
}

// A null script string clears the property.
void SetOptionalString(ScriptingString* value, bool& present, std::string& text)
{
    // The flag and the text change together: null gives false and "", while an empty script string
    // gives true and "".
    present = value != nullptr;
    // Tests the flag just set above, so the two lines cannot change places. Old text is dropped
    // when the property is cleared.
    text = present ? ScriptingStringToUTF8(value) : std::string();
}

// These adapters give the destroy calls the one void* signature that ReleaseOnMainThread takes.
// The type is lost on the way, so each must be paired with a pointer of its own kind.
void ReleaseBanner(void* banner) { TavixReleaseADBanner(banner); }
void ReleaseInterstitial(void* interstitial) { TavixReleaseADInterstitial(interstitial); }
void ReleaseLocal(void* notification) { DestroyLocalNotification(static_cast<LocalNotificationRecord*>(notification)); }
void ReleaseRemote(void* notification)
{
    DestroyRemoteNotification(static_cast<RemoteNotificationRecord*>(notification));
}

// User info as a Hashtable; nil user info gives an empty one.
ScriptingObject* UserInfoToScript(const PlatformValue* userInfo)
{
    // Has to outlive the conversion below. Both arms of the conditional are const lvalues of one
    // type, so the chosen value is passed without a copy.
    const PlatformValue empty(PlatformValue::kDictionary);
    return TavixDictionaryToScript(userInfo != nullptr ? *userInfo : empty);
}
}

// ---- Banners and the device

void iOS_ADBannerView_Native_DestroyBanner(intptr_t view)
{
    // Managed code holds the banner as a plain integer; the cast turns it back into the pointer
    // that ReleaseBanner expects.
    ReleaseOnMainThread(&ReleaseBanner, reinterpret_cast<void*>(view));
}

// Works like the banner release, but with the interstitial's own adapter; the two integers look
// alike, so the type system would not notice a mix-up.
void iOS_ADInterstitialAd_Native_DestroyInterstitial(intptr_t view)
{
    ReleaseOnMainThread(&ReleaseInterstitial, reinterpret_cast<void*>(view));
}

int32_t iOS_Device_get_generation()
{
    return TavixGetDeviceGeneration();
}

// ---- Local notifications

void iOS_LocalNotification_InitWrapper(ScriptingObject* self)
{
    if (self == nullptr)
        return;
    // A second initialisation must not lose the first record.
    ReleaseOnMainThread(&ReleaseLocal, Local(self));
    // The handle owns the record until Destroy or another InitWrapper. If creation yields null,
    // the handle is null too and the accessors fall back to their defaults.
    ScriptingObjectSetNativeHandle(self, CreateLocalNotification());
}

void iOS_LocalNotification_Destroy(ScriptingObject* self)
{
    // The pointer is taken before the handle is cleared, since afterwards the object no longer
    // leads to the record.
    LocalNotificationRecord* notification = Local(self);
    if (notification == nullptr)
        return;
    // Cleared before the release is handed over, so that a second Destroy returns at the null test
    // and no accessor reaches a record that is waiting to be destroyed.
    ScriptingObjectSetNativeHandle(self, nullptr);
    ReleaseOnMainThread(&ReleaseLocal, notification);
}

// A result of 0.0 is ambiguous: there is no record, or the stored date is 0.
double iOS_LocalNotification_GetFireDate(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    return notification != nullptr ? notification->fireDate : 0.0;
}

void iOS_LocalNotification_SetFireDate(ScriptingObject* self, double dt)
{
    if (LocalNotificationRecord* notification = Local(self))
        notification->fireDate = dt;
}

// Null has two causes here, no record or no time zone set. The setter leaves the zone unset for
// unknown names, so such a name also reads back as null.
ScriptingString* iOS_LocalNotification_get_timeZone(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    return notification != nullptr ? OptionalString(notification->hasTimeZone, notification->timeZone) : nullptr;
}

// A name the system does not know sets no time zone.
void iOS_LocalNotification_set_timeZone(ScriptingObject* self, ScriptingString* value)
{
    LocalNotificationRecord* notification = Local(self);
    if (notification == nullptr)
        return;
    const std::string name = value != nullptr ? ScriptingStringToUTF8(value) : std::string();
    // The null test comes first, so the empty name standing in for null is never looked up.
    notification->hasTimeZone = value != nullptr && IsKnownTimeZone(name);
    // Follows the flag, so an unknown name also drops a time zone set earlier instead of keeping
    // it.
    notification->timeZone = notification->hasTimeZone ? name : std::string();
}

int32_t iOS_LocalNotification_get_repeatInterval(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    return notification != nullptr ? int32_t(notification->repeatInterval) : 0;
}

void iOS_LocalNotification_set_repeatInterval(ScriptingObject* self, int32_t value)
{
    // Stored as unsigned bits: -1 is cast to 4294967295, and the getter casts back to a signed
    // number.
    if (LocalNotificationRecord* notification = Local(self))
        notification->repeatInterval = uint32_t(value);
}

int32_t iOS_LocalNotification_get_repeatCalendar(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    // A negative stored calendar means none was chosen. A stored 0 is a real choice and does not
    // fall back to the current calendar.
    const int32_t calendar = notification != nullptr && notification->repeatCalendar >= 0
                                 ? notification->repeatCalendar
                                 : GetCurrentCalendar();
    // Goes from table position to identifier and from there to the script's number, the same route
    // for a chosen calendar and for the current one.
    const int32_t number = GetCalendarNumber(GetCalendarIdentifier(calendar));
    // Scripts do not see a negative number: an identifier without one reads as 0.
    return number >= 0 ? number : 0;
}

// Numbers outside the calendar table leave the calendar as it is.
void iOS_LocalNotification_set_repeatCalendar(ScriptingObject* self, int32_t value)
{
    LocalNotificationRecord* notification = Local(self);
    // The unsigned comparison covers both ends of the range: -1 becomes 4294967295 and fails just
    // as a number equal to the count does.
    if (notification == nullptr || uint32_t(value) >= uint32_t(GetCalendarCount()))
        return;
    // A position inside the table may still have no identifier; it is ignored too, leaving the
    // earlier choice in place.
    if (GetCalendarIdentifier(value) != nullptr)
        notification->repeatCalendar = value;
}

ScriptingString* iOS_LocalNotification_get_alertBody(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    return notification != nullptr ? OptionalString(notification->hasAlertBody, notification->alertBody) : nullptr;
}

void iOS_LocalNotification_set_alertBody(ScriptingObject* self, ScriptingString* value)
{
    // Flag and text are passed by reference, so the helper updates both fields of the record in
    // place.
    if (LocalNotificationRecord* notification = Local(self))
        SetOptionalString(value, notification->hasAlertBody, notification->alertBody);
}

ScriptingString* iOS_LocalNotification_get_alertAction(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    return notification != nullptr ? OptionalString(notification->hasAlertAction, notification->alertAction) : nullptr;
}

// Does not touch hasAction, which is a separate property: clearing the action's text leaves that
// flag as it was.
void iOS_LocalNotification_set_alertAction(ScriptingObject* self, ScriptingString* value)
{
    if (LocalNotificationRecord* notification = Local(self))
        SetOptionalString(value, notification->hasAlertAction, notification->alertAction);
}

ScriptingBool iOS_LocalNotification_get_hasAction(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    return notification != nullptr && notification->hasAction;
}

void iOS_LocalNotification_set_hasAction(ScriptingObject* self, ScriptingBool value)
{
    // Reduces the script value to true or false, so a nonzero value other than 1 reads back as
    // true.
    if (LocalNotificationRecord* notification = Local(self))
        notification->hasAction = value != 0;
}

ScriptingString* iOS_LocalNotification_get_alertLaunchImage(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    return notification != nullptr ? OptionalString(notification->hasAlertLaunchImage, notification->alertLaunchImage)
                                   : nullptr;
}

void iOS_LocalNotification_set_alertLaunchImage(ScriptingObject* self, ScriptingString* value)
{
    if (LocalNotificationRecord* notification = Local(self))
        SetOptionalString(value, notification->hasAlertLaunchImage, notification->alertLaunchImage);
}

int32_t iOS_LocalNotification_get_applicationIconBadgeNumber(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    return notification != nullptr ? notification->applicationIconBadgeNumber : 0;
}

void iOS_LocalNotification_set_applicationIconBadgeNumber(ScriptingObject* self, int32_t value)
{
    // Stored as given, with no range check, negative numbers included.
    if (LocalNotificationRecord* notification = Local(self))
        notification->applicationIconBadgeNumber = value;
}

ScriptingString* iOS_LocalNotification_get_soundName(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    return notification != nullptr ? OptionalString(notification->hasSoundName, notification->soundName) : nullptr;
}

// Null leaves the notification without a sound name; the default name is not filled in for it.
void iOS_LocalNotification_set_soundName(ScriptingObject* self, ScriptingString* value)
{
    if (LocalNotificationRecord* notification = Local(self))
        SetOptionalString(value, notification->hasSoundName, notification->soundName);
}

// Needs no object or record. The name is a C string and is tested first, so a missing one becomes
// a null script string.
ScriptingString* iOS_LocalNotification_get_defaultSoundName()
{
    const char* name = GetDefaultNotificationSoundName();
    return name != nullptr ? ScriptingStringNew(name) : nullptr;
}

// Null means there is no record; a record without user info gives an empty table instead.
ScriptingObject* iOS_LocalNotification_get_userInfo(ScriptingObject* self)
{
    LocalNotificationRecord* notification = Local(self);
    return notification != nullptr ? UserInfoToScript(notification->userInfo.get()) : nullptr;
}

// A dictionary that cannot be converted leaves the user info as it was.
void iOS_LocalNotification_set_userInfo(ScriptingObject* self, ScriptingObject* value)
{
    LocalNotificationRecord* notification = Local(self);
    if (notification == nullptr)
        return;
    if (value == nullptr)
    {
        // Null clears the user info, after which the getter gives an empty table.
        notification->userInfo.reset();
        return;
    }
    // Converted into a local first, so a failure part of the way leaves the record untouched.
    PlatformValue converted;
    if (!TavixScriptDictionaryToNS(value, converted))
        return;
    // The assignment frees the former user info, and the move spares a copy of the converted tree.
    notification->userInfo = std::make_unique<PlatformValue>(std::move(converted));
}

// ---- Remote notifications

ScriptingString* iOS_RemoteNotification_get_alertBody(ScriptingObject* self)
{
    // Remote records are read without a presence flag, so missing text comes out as an empty
    // string; null can only mean that there is no record.
    RemoteNotificationRecord* notification = Remote(self);
    return notification != nullptr ? OptionalString(true, notification->alertBody) : nullptr;
}

ScriptingBool iOS_RemoteNotification_get_hasAction(ScriptingObject* self)
{
    RemoteNotificationRecord* notification = Remote(self);
    return notification != nullptr && notification->hasAction != 0;
}

int32_t iOS_RemoteNotification_get_applicationIconBadgeNumber(ScriptingObject* self)
{
    RemoteNotificationRecord* notification = Remote(self);
    return notification != nullptr ? notification->applicationIconBadgeNumber : 0;
}

// As with the alert body, an empty sound name reads as "" and not as null, unlike the local
// notification's sound name.
ScriptingString* iOS_RemoteNotification_get_soundName(ScriptingObject* self)
{
    RemoteNotificationRecord* notification = Remote(self);
    return notification != nullptr ? OptionalString(true, notification->soundName) : nullptr;
}

ScriptingObject* iOS_RemoteNotification_get_userInfo(ScriptingObject* self)
{
    RemoteNotificationRecord* notification = Remote(self);
    return notification != nullptr ? UserInfoToScript(notification->userInfo.get()) : nullptr;
}

void iOS_RemoteNotification_Destroy(ScriptingObject* self)
{
    RemoteNotificationRecord* notification = Remote(self);
    if (notification == nullptr)
        return;
    // Same order as for local notifications: clear the handle, then hand the saved pointer over,
    // so a repeated Destroy finds nothing to release.
    ScriptingObjectSetNativeHandle(self, nullptr);
    ReleaseOnMainThread(&ReleaseRemote, notification);
}
