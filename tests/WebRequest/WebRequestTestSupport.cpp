#include "tests/WebRequest/WebRequestTestSupport.h"

#include <strings.h>

#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/WebRequest/CachedDownload.h"

bool RunUntilDone(WWW& download, double seconds)
{
    for (double waited = 0.0; waited < seconds; waited += 0.002)
    {
        UpdateCachedDownloads();
        GetPreloadManager().UpdatePreloading();
        if (download.IsDone())
            return true;
        ThreadSleep(0.002);
    }
    return false;
}

std::vector<uint8_t> DataOf(WWW& download)
{
    const uint8_t* data = download.GetData();
    return data != nullptr ? std::vector<uint8_t>(data, data + download.GetSize()) : std::vector<uint8_t>();
}

std::string HeaderOf(const TestHttpRequest& request, const std::string& name)
{
    for (const auto& header : request.headers)
    {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
            return header.second;
    }
    return std::string();
}
