#pragma once
// The host's notification centre, standing in for the platform's default
// one: shell code posts named notifications (an object and a user-info
// dictionary of texts) and other shell code observes them by name.
// Observers run synchronously, in the order they were added.
//
// Main thread only.

#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::string>> HostNotificationInfo;

struct HostNotification
{
    std::string name;
    const void* object;
    HostNotificationInfo userInfo;
};

typedef void (*HostNotificationObserver)(const HostNotification& notification, void* userData);

class HostNotificationCenter
{
public:
    void AddObserver(const char* name, HostNotificationObserver observer, void* userData);
    void RemoveObserver(HostNotificationObserver observer, void* userData);
    void Post(const char* name, const void* object, const HostNotificationInfo& userInfo);
    void RemoveAllObservers() { m_Observers.clear(); }

private:
    struct Entry
    {
        std::string name;
        HostNotificationObserver observer;
        void* userData;
    };
    std::vector<Entry> m_Observers;
};

HostNotificationCenter& GetDefaultNotificationCenter();

// The names the application controller posts.
extern const char* const kTavixDidReceiveLocalNotification;
extern const char* const kTavixDidReceiveRemoteNotification;
extern const char* const kTavixDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kTavixDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kTavixOnOpenURL;
