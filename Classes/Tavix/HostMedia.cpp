#include "Classes/Tavix/HostMedia.h"

#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/NotificationCenter.h"
#include "Runtime/Platform/AVFoundation/AVFoundation.h"

namespace
{
void PostMediaNotification(const char* name, const void* object)
{
    GetDefaultNotificationCenter().Post(name, object, HostNotificationInfo());
}
}

void InstallHostMedia()
{
    const AVFoundationHost host{&HostGetClockTime, &HostPerformOnMainThread, &PostMediaNotification};
    SetAVFoundationHost(&host);
}
