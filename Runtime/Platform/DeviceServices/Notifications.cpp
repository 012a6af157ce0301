/*
 * Creates and destroys notification records, and answers questions about calendars and time zones.
 * Local records are counted and refused while the class flag is off; remote ones are neither
 * counted nor refused. Calendar lookups share the length that CalendarCount works out once and
 * keeps until ResetCalendarTable. A time-zone name must pass a form check before it is joined to
 * the database folder and opened.
 */
#include "Runtime/Platform/DeviceServices/Notifications.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Utilities/DeviceInfo.h"

namespace
{
bool s_LocalNotificationClass = true;
std::atomic<int32_t> s_LocalNotificationRecords{0};

// The system's time-zone database (Debian's tzdata).
const char kZoneFolder[] = "/usr/share/zoneinfo/";

// The index is the calendar number, so the order is fixed, and the entries older systems lack must
// stay last.
const char* const kCalendarIdentifiers[] = {
    "gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil",
    "japanese", "roc", "persian", "indian", "iso8601",
};
constexpr int32_t kCalendarsBeforeVersion4 = 7;
int32_t s_CalendarCount = -1;

int32_t CalendarCount()
{
    if (s_CalendarCount < 0)
    {
        // atoi reads the leading digits only: "3.2" gives 3 and the first 7 calendars, "10.1"
        // gives 10 and all 11.
        const char* version = TavixGetSystemVersion();
        const bool current = version == nullptr || version[0] == '\0' || std::atoi(version) >= 4;
        s_CalendarCount = current ? int32_t(sizeof(kCalendarIdentifiers) / sizeof(kCalendarIdentifiers[0]))
                                  : kCalendarsBeforeVersion4;
    }
    return s_CalendarCount;
}

// The name becomes a path: only names of the database's own form pass.
bool HasTimeZoneForm(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name.front() == '/')
        return false;
    // Length of the part since the last slash. "Europe/Paris" passes, while "a//b" and "a/" fail
    // on an empty part. A dot is not an allowed character, so ".." cannot lead out of the folder.
    size_t partLength = 0;
    for (char c : name)
    {
        if (c == '/')
        {
            if (partLength == 0)
                return false;
            partLength = 0;
            continue;
        }
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-' || c == '+';
        if (!allowed)
            return false;
        ++partLength;
    }
    return partLength > 0;
}
}

void SetLocalNotificationClassAvailable(bool available) { s_LocalNotificationClass = available; }
bool IsLocalNotificationClassAvailable() { return s_LocalNotificationClass; }

LocalNotificationRecord* CreateLocalNotification()
{
    // Refused before counting, so the count covers real records only.
    if (!s_LocalNotificationClass)
        return nullptr;
    ++s_LocalNotificationRecords;
    return TAVIX_NEW(LocalNotificationRecord, kMemDefault)();
}

void DestroyLocalNotification(LocalNotificationRecord* notification)
{
    if (notification == nullptr)
        return;
    --s_LocalNotificationRecords;
    TAVIX_DELETE(notification, kMemDefault);
}

int32_t GetLocalNotificationRecordCount()
{
    return s_LocalNotificationRecords.load();
}

const char* GetDefaultNotificationSoundName()
{
    return "default";
}

RemoteNotificationRecord* CreateRemoteNotification()
{
    return TAVIX_NEW(RemoteNotificationRecord, kMemDefault)();
}

void DestroyRemoteNotification(RemoteNotificationRecord* notification)
{
    if (notification != nullptr)
        TAVIX_DELETE(notification, kMemDefault);
}

int32_t GetCalendarCount()
{
    return CalendarCount();
}

const char* GetCalendarIdentifier(int32_t number)
{
    return number >= 0 && number < CalendarCount() ? kCalendarIdentifiers[number] : nullptr;
}

// The match is exact and case-sensitive, and covers only calendars this system version has.
int32_t GetCalendarNumber(const char* identifier)
{
    if (identifier == nullptr)
        return -1;
    for (int32_t i = 0; i < CalendarCount(); ++i)
        if (std::strcmp(kCalendarIdentifiers[i], identifier) == 0)
            return i;
    return -1;
}

int32_t GetCurrentCalendar()
{
    return 0;
}

void ResetCalendarTable()
{
    // A negative count makes the next lookup read the system version again.
    s_CalendarCount = -1;
}

bool IsKnownTimeZone(const std::string& name)
{
    if (!HasTimeZoneForm(name))
        return false;
    const std::string path = kZoneFolder + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char magic[4] = {};
    // Compiled zone files begin with "TZif". A folder such as "Europe" passes the form check but
    // is turned down here.
    const bool zone = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "TZif", 4) == 0;
    std::fclose(file);
    return zone;
}
