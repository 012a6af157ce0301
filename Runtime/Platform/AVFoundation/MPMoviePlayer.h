#pragma once
// The movie player controller stand-in of the full-screen MediaPlayer
// playback, built on the media stand-ins' player: content URL, background
// colour, control style, scaling mode (0 none, 1 aspect fit, 2 aspect fill,
// 3 fill), prepareToPlay, play, pause, stop, the movie's source type and
// media types, its natural size, its view's frame, and the notifications
// the playback observes (posted on the host's notification centre with the
// controller as object): source type, media types and natural size once
// the movie's keys loaded, playback finished at its end or when it cannot
// be played.
//
// Main thread only. An AVObject (reference counted).

#include <cstdint>
#include <string>

#include "Runtime/Platform/AVFoundation/AVFoundation.h"

extern const char* const MPMoviePlayerPlaybackDidFinishNotification;
extern const char* const MPMoviePlayerDidExitFullscreenNotification;
extern const char* const MPMovieSourceTypeAvailableNotification;
extern const char* const MPMovieMediaTypesAvailableNotification;
extern const char* const MPMovieNaturalSizeAvailableNotification;

enum MPMovieSourceType : int32_t
{
    MPMovieSourceTypeUnknown = 0,
    MPMovieSourceTypeFile = 1,
    MPMovieSourceTypeStreaming = 2,
};
enum : uint32_t
{
    MPMovieMediaTypeMaskNone = 0,
    MPMovieMediaTypeMaskVideo = 1,
    MPMovieMediaTypeMaskAudio = 2,
};

struct MPViewFrame
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool shown = false;  // in the root view's hierarchy
};

class MPMoviePlayerController : public AVObject
{
public:
    // Null for an empty URL.
    static MPMoviePlayerController* InitWithContentURL(const std::string& url);
    void SetBackgroundColor(uint32_t rgba) { m_BackgroundColor = rgba; }
    uint32_t BackgroundColor() const { return m_BackgroundColor; }
    void SetControlStyle(int64_t style) { m_ControlStyle = style; }
    int64_t ControlStyle() const { return m_ControlStyle; }
    void SetScalingMode(int64_t mode) { m_ScalingMode = mode; }
    int64_t ScalingMode() const { return m_ScalingMode; }
    void PrepareToPlay();
    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const { return m_Player != nullptr && m_Player->Rate() != 0.0f; }
    int32_t MovieSourceType() const { return m_SourceType; }
    uint32_t MovieMediaTypes() const { return m_MediaTypes; }
    float NaturalWidth() const { return m_NaturalWidth; }
    float NaturalHeight() const { return m_NaturalHeight; }
    MPViewFrame& View() { return m_View; }
    AVPlayer* Player() const { return m_Player; }

private:
    MPMoviePlayerController() = default;
    ~MPMoviePlayerController() override;
    template<class T>
    friend T* NewMovieObject();
    static void KeysLoaded(void* controller);
    static void ReachedEnd(void* controller);
    void Post(const char* name);

    AVURLAsset* m_Asset = nullptr;
    AVPlayer* m_Player = nullptr;
    uint32_t m_BackgroundColor = 0x000000FFu;
    int64_t m_ControlStyle = 0;
    int64_t m_ScalingMode = 1;
    int32_t m_SourceType = MPMovieSourceTypeUnknown;
    uint32_t m_MediaTypes = MPMovieMediaTypeMaskNone;
    float m_NaturalWidth = 0.0f;
    float m_NaturalHeight = 0.0f;
    MPViewFrame m_View;
    bool m_Preparing = false;
    bool m_PlayWhenReady = false;
};
