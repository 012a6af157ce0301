/*
 * Turns queued requests into PNG files in three steps. QueueScreenshot lists a path and a factor,
 * CaptureScreenshot takes the oldest entry and has the grab hook fill an image, and the worker
 * thread writes the images in the order they were pushed. Requests and jobs have separate mutexes,
 * and neither is held while pixels are read or a file is written.
 */
#include "Runtime/Misc/CaptureScreenshot.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/ImageEncoding.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
struct ScreenshotRequest
{
    std::string path;
    int32_t superSize;
};

struct ScreenshotJob
{
    ScreenshotImage image;
    std::string path;
};

// The screenshot thread with its job list. Idle until the first capture;
// the destructor stores what is left and joins the thread.
class ScreenshotThread
{
public:
    ScreenshotThread() { m_Thread.SetName("TavixScreenshot"); }
    ~ScreenshotThread() { WaitForExit(); }

    void Push(ScreenshotJob&& job)
    {
        {
            Mutex::AutoLock lock(m_Mutex);
            m_Jobs.push_back(std::move(job));
        }
        // The job is listed before the thread is started or signalled, so whoever drains next
        // finds it. When Run fails, m_Started stays false and the next Push tries again.
        if (!m_Started)
            m_Started = m_Thread.Run(&ScreenshotThread::Entry, this);
        if (m_Started)
            m_Semaphore.Signal();
        else
            DrainJobs(); // no thread could be made: store on the caller's thread
    }

    void WaitForExit()
    {
        if (!m_Started)
            return;
        // Quit is set before the signal because the worker tests it only after a wake-up and a
        // drain. In the other order it could miss the quit, sleep again and leave the join below
        // waiting for ever.
        m_Thread.SignalQuit();
        m_Semaphore.Signal();
        m_Thread.WaitForExit();
        m_Started = false;
    }

private:
    static void* Entry(void* userData)
    {
        ScreenshotThread& self = *static_cast<ScreenshotThread*>(userData);
        for (;;)
        {
            // One pass empties the whole list, so a later signal may find nothing to do, which is
            // harmless.
            self.m_Semaphore.WaitForSignal();
            self.DrainJobs();
            if (self.m_Thread.IsQuitSignaled())
                break;
        }
        // A job pushed between the last drain and the quit is stored too.
        self.DrainJobs();
        return nullptr;
    }

    void DrainJobs()
    {
        for (;;)
        {
            ScreenshotJob job;
            {
                // The lock covers only the move out of the list, so a slow write does not hold up
                // Push.
                Mutex::AutoLock lock(m_Mutex);
                if (m_Jobs.empty())
                    return;
                job = std::move(m_Jobs.front());
                m_Jobs.pop_front();
            }
            if (!WriteScreenshotPNG(job.image, job.path))
                LogMessage("Failed to store screen shot", 0, "", __LINE__, kLogError, 0);
        }
    }

    Thread m_Thread;
    Mutex m_Mutex;
    Semaphore m_Semaphore;
    std::deque<ScreenshotJob> m_Jobs;
    bool m_Started = false; // owner (main thread) only
};

RuntimeStatic<ScreenshotThread> s_ScreenshotThread(kMemThread, 16, "ScreenshotThread", "", kRuntimeStaticCreateNow);

// Queued by the main thread, taken by the thread that presents (the render
// thread when rendering is threaded).
std::deque<ScreenshotRequest> s_Requests;
Mutex s_RequestsMutex;
// Main thread only.
std::string s_Folder;

bool HasExtension(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    const size_t dot = fileName.rfind('.');
    // A leading dot names a hidden file, not an extension.
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // In "shots.v2/frame" the dot is at 5 and the name starts at 9, so there is no extension; in
    // "a.png" 1 > 0 gives one.
    return dot != std::string::npos && dot > nameStart;
}
}

void SetScreenshotFolder(const std::string& folder)
{
    s_Folder = folder;
}

std::string MakeScreenshotPath(const std::string& fileName)
{
    std::string path = fileName;
    if (!HasExtension(path))
        path += ".png";
    // With folder "/tmp/shots", "a" becomes "/tmp/shots/a.png", while "/b.png" is absolute and
    // stays as it is.
    if (!s_Folder.empty() && path[0] != '/')
        path = s_Folder + (s_Folder.back() == '/' ? "" : "/") + path;
    return path;
}

bool QueueScreenshot(const std::string& fileName, int32_t superSize)
{
    if (fileName.empty() || fileName.back() == '/')
    {
        ErrorString("A screenshot needs a file name.");
        return false;
    }
    if (superSize <= 0)
        superSize = 1;
    if (superSize > kMaxScreenshotSuperSize)
    {
        ErrorString("Screenshot supersize factors above 16 are not supported.");
        return false;
    }
    // Called before the mutex is taken: the presenting thread needs that mutex to take requests,
    // so waiting for it with the lock held could deadlock.
    if (void (*catchUp)() = Seam<ScreenshotSeams>().catchUpPresents)
        catchUp();
    // The path is fixed here, so a later SetScreenshotFolder does not move requests already
    // queued.
    ScreenshotRequest request{MakeScreenshotPath(fileName), superSize};
    Mutex::AutoLock lock(s_RequestsMutex);
    s_Requests.push_back(std::move(request));
    return true;
}

bool IsScreenshotRequested()
{
    Mutex::AutoLock lock(s_RequestsMutex);
    return !s_Requests.empty();
}

void CaptureScreenshot()
{
    ScreenshotRequest request;
    {
        Mutex::AutoLock lock(s_RequestsMutex);
        if (s_Requests.empty())
            return;
        // The request leaves the list before the grab, so a failed capture is logged and not
        // retried.
        request = std::move(s_Requests.front());
        s_Requests.pop_front();
    }

    ScreenshotJob job;
    job.path = std::move(request.path);
    const ScreenshotSeams& seams = Seam<ScreenshotSeams>();
    const bool grabbed = seams.grabScreenshot != nullptr && seams.grabScreenshot(request.superSize, job.image);
    // A 2 by 3 image must hold 24 bytes. A bad dimension gives 0, which is refused below even if
    // the hook reported success.
    const size_t expectedBytes =
        job.image.width > 0 && job.image.height > 0 ? size_t(job.image.width) * size_t(job.image.height) * 4 : 0;
    if (!grabbed || expectedBytes == 0 || job.image.rgba.size() != expectedBytes)
    {
        LogMessage("Failed to capture screen shot", 0, "", __LINE__, kLogError, 0);
        return;
    }
    s_ScreenshotThread.GetOrCreate()->Push(std::move(job));
}

void WaitForScreenshotThread()
{
    {
        Mutex::AutoLock lock(s_RequestsMutex);
        s_Requests.clear();
    }
    if (s_ScreenshotThread.Exists())
        s_ScreenshotThread->WaitForExit();
}

bool WriteScreenshotPNG(const ScreenshotImage& image, const std::string& path)
{
    if (image.width <= 0 || image.height <= 0 || path.empty() ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return false;

    // Stored as RGB24 with the bottom row first, the engine's image order
    // (the encoder writes the last row at the top of the file).
    const ImageReference captured(image.width, image.height, image.width * 4, kTexFormatRGBA32,
                                  const_cast<uint8_t*>(image.rgba.data()));
    Image rgb(image.width, image.height, kTexFormatRGB24);
    if (!rgb.HasData())
        return false;
    // The blit comes before the flip, so the rows are reversed in the copy and the caller's image
    // stays unchanged.
    BlitImageWithMode(captured, rgb, 0);
    FlipImageRows(rgb);
    // The temporary file sits beside its target, so the rename does not have to cross file
    // systems.
    const std::string temporary = path + ".tmp";
    const bool written = SaveImageAsPNG(rgb, temporary.c_str());
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        // Reached after a failed save or a failed rename, so neither leaves the temporary file in
        // place.
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
