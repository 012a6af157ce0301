// Movie bytes (outside input: files and downloads the video player opens)
// through the media stand-in's open, probe and read-all-frames path over
// memory: anything the libraries accept must give frames of a sane size,
// end, and leave no pixel buffer behind.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Platform/AVFoundation/MediaContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (InitializeMemory(), true);
    (void)s_Ready;
    std::string error;
    MediaContainer* container = MediaContainer::OpenMemory(data, size, error);
    if (container == nullptr)
    {
        if (error.empty())
            abort();
        return 0;
    }
    (void)container->IsPlayable();
    (void)CMTimeGetSeconds(container->GetDuration());
    if (container->StartVideo(error))
    {
        // A damaged stream may decode many small frames; a bound keeps one
        // input's run short.
        for (int frames = 0; frames < 256; ++frames)
        {
            CMSampleBufferRef sample = container->CopyNextVideoSample();
            if (sample == nullptr)
                break;
            CVPixelBufferRef image = CMSampleBufferGetImageBuffer(sample);
            if (CVPixelBufferGetWidth(image) <= 0 || CVPixelBufferGetWidth(image) > 8192 ||
                CVPixelBufferGetHeight(image) <= 0 || CVPixelBufferGetHeight(image) > 8192)
                abort();
            CMSampleBufferRelease(sample);
        }
    }
    MediaContainer::Destroy(container);
    if (CVPixelBufferGetLiveCount() != 0)
        abort();
    return 0;
}
