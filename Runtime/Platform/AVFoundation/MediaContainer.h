#pragma once
// MediaContainer: one movie opened through FFmpeg's libraries (libavformat,
// libavcodec, libswscale), the decoding under the media stand-ins: what the
// container holds (tracks, duration, whether anything in it can be decoded)
// and, on request, the frames of its first video track as BGRA pixel
// buffers with their presentation time stamps.
//
// Movies are outside input. A URL may name a local file (a path, or
// "file://...") or an http/https address; libavformat may follow only that
// URL's own scheme (file; http or https over tcp and tls), and only
// container formats that hold their media themselves are opened (playlists,
// concatenation and image sequences, which name other files or hosts, are
// refused). Frames above 8192 pixels on a side are refused. A damaged or
// truncated file ends its frames early; nothing it holds can make a call
// fail otherwise.
//
// Threads: one thread at a time per container (the probe may run on a
// worker, the frames on the main thread).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Platform/CoreVideo/CoreMedia.h"

enum MediaTrackType : int32_t
{
    kMediaTrackOther = 0,
    kMediaTrackVideo = 1,
    kMediaTrackAudio = 2,
};

struct MediaTrackInfo
{
    int32_t trackID = 0;  // 1-based, in container order
    MediaTrackType type = kMediaTrackOther;
    int32_t width = 0;    // video tracks
    int32_t height = 0;
    bool decodable = false;
};

class MediaContainer
{
public:
    // Null (error text set) when the URL's scheme is not allowed, the
    // source cannot be read or holds no container format that may be opened.
    static MediaContainer* OpenURL(const std::string& url, std::string& error);
    // The bytes are not copied; they must outlive the container.
    static MediaContainer* OpenMemory(const uint8_t* data, size_t size, std::string& error);
    static void Destroy(MediaContainer* container);
    ~MediaContainer();

    const std::vector<MediaTrackInfo>& GetTracks() const { return m_Tracks; }
    // Invalid when the container does not say.
    CMTime GetDuration() const { return m_Duration; }
    // A track the libraries can decode.
    bool IsPlayable() const;
    // The first video track, null when there is none.
    const MediaTrackInfo* GetFirstVideoTrack() const;

    // Starts decoding the first video track (false, error set, when there is
    // none or its decoder cannot be opened).
    bool StartVideo(std::string& error);
    // The next frame as a sample buffer (the caller's reference), null at
    // the end of the frames, on a damaged packet stream or before StartVideo.
    CMSampleBufferRef CopyNextVideoSample();

private:
    MediaContainer() = default;
    template<class T>
    friend T* ConstructMediaObject();
    bool Open(const char* url, const char* protocols, std::string& error);
    void ReadTracks();
    CMSampleBufferRef ConvertFrame();

    struct State;
    State* m_State = nullptr;
    std::vector<MediaTrackInfo> m_Tracks;
    CMTime m_Duration = kCMTimeInvalid;
};

// The scheme rule of OpenURL: the protocols libavformat may use for the URL
// ("file", "http,https,tcp,tls"), null for a URL that may not be opened; the
// path or address to open in location.
const char* GetMediaProtocolsForURL(const std::string& url, std::string& location);
