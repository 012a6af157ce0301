#pragma once
// The device's notification services as the engine's iOS calls use them:
// a local notification record (what the system's local notification holds),
// the record of a received remote notification, the repeat calendars and the
// time zones the system knows.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/Platform/DeviceServices/PlatformValue.h"

// Whether the local-notification class exists on this system (on by
// default; tests turn it off). Without it no notification can be made.
void SetLocalNotificationClassAvailable(bool available);
bool IsLocalNotificationClassAvailable();

// One local notification. Optional strings are absent (not just empty) until
// set; the time zone is a name the system knows, or absent; the repeat
// calendar is a calendar number, or -1 for none.
struct LocalNotificationRecord
{
    double fireDate = 0.0;  // seconds since 2001-01-01 UTC
    bool hasTimeZone = false;
    std::string timeZone;
    uint32_t repeatInterval = 0;
    int32_t repeatCalendar = -1;
    bool hasAlertBody = false;
    std::string alertBody;
    bool hasAlertAction = false;
    std::string alertAction;
    bool hasAction = true;
    bool hasAlertLaunchImage = false;
    std::string alertLaunchImage;
    int32_t applicationIconBadgeNumber = 0;
    bool hasSoundName = false;
    std::string soundName;
    std::unique_ptr<PlatformValue> userInfo;  // a dictionary, or none
};

// A new record (engine memory), or null when the class is not available.
LocalNotificationRecord* CreateLocalNotification();
void DestroyLocalNotification(LocalNotificationRecord* notification);
// Records made and not yet destroyed (any thread may read it).
int32_t GetLocalNotificationRecordCount();

// The name of the system's default notification sound.
const char* GetDefaultNotificationSoundName();

// A received remote notification: strings empty unless the payload gave
// them, has-action 1 and badge 0 unless given, user info the payload's other
// keys (or none).
struct RemoteNotificationRecord
{
    std::string alertBody;
    int32_t hasAction = 1;
    int32_t applicationIconBadgeNumber = 0;
    std::string soundName;
    std::unique_ptr<PlatformValue> userInfo;
};

RemoteNotificationRecord* CreateRemoteNotification();
void DestroyRemoteNotification(RemoteNotificationRecord* notification);

// ---- Calendars: numbers 0-10 name the calendars Gregorian, Buddhist,
// Chinese, Hebrew, Islamic, Islamic civil, Japanese, Republic of China,
// Persian, Indian and ISO 8601; 7-10 exist from system version 4.0 on.
// The table is built on first use from the device's system version (a host
// that reports none counts as a current system).
int32_t GetCalendarCount();
// The identifier of a calendar number, or null outside the table.
const char* GetCalendarIdentifier(int32_t number);
// The number of an identifier, or -1.
int32_t GetCalendarNumber(const char* identifier);
// The calendar a notification without its own repeats by.
int32_t GetCurrentCalendar();
// Forgets the table (tests that change the system version).
void ResetCalendarTable();

// ---- Time zones: a name is known when it has the form of a time-zone name
// (letters, digits, "_", "-", "+" and "/" between non-empty parts that are
// not "." or "..", never absolute) and the system's time-zone database holds
// a zone file under it.
bool IsKnownTimeZone(const std::string& name);
