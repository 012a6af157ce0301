/*
 * Keeps a flat list of observers and calls those whose name equals the posted one, comparing text
 * rather than pointers.
 */
#include "Classes/Tavix/NotificationCenter.h"

#include <algorithm>

const char* const kTavixDidReceiveLocalNotification = "kTavixDidReceiveLocalNotification";
const char* const kTavixDidReceiveRemoteNotification = "kTavixDidReceiveRemoteNotification";
const char* const kTavixDidRegisterForRemoteNotificationsWithDeviceToken =
    "kTavixDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kTavixDidFailToRegisterForRemoteNotificationsWithError =
    "kTavixDidFailToRegisterForRemoteNotificationsWithError";
const char* const kTavixOnOpenURL = "kTavixOnOpenURL";

void HostNotificationCenter::AddObserver(const char* name, HostNotificationObserver observer, void* userData)
{
    // A null name or function is ignored; adding the same observer twice under a name makes it run
    // twice.
    if (name != nullptr && observer != nullptr)
        m_Observers.push_back(Entry{name, observer, userData});
}

void HostNotificationCenter::RemoveObserver(HostNotificationObserver observer, void* userData)
{
    // Every entry with this function and userData goes, whatever name it was added under.
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [&](const Entry& entry) {
                                         return entry.observer == observer && entry.userData == userData;
                                     }),
                      m_Observers.end());
}

void HostNotificationCenter::Post(const char* name, const void* object, const HostNotificationInfo& userInfo)
{
    const HostNotification notification{name, object, userInfo};
    // An observer may add or remove observers: run over a copy.
    const std::vector<Entry> observers = m_Observers;
    // An observer removed by an earlier one is still called in this round, so its userData must
    // stay valid until Post returns.
    for (const Entry& entry : observers)
        if (entry.name == notification.name)
            entry.observer(notification, entry.userData);
}

HostNotificationCenter& GetDefaultNotificationCenter()
{
    // Built on the first call and shared from then on.
    static HostNotificationCenter s_Center;
    return s_Center;
}
