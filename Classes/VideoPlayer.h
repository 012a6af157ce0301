#pragma once
// VideoPlayer: one movie through the media stand-ins (Runtime/Platform/
// AVFoundation), shown in a view or, for local files, frame by frame as a
// texture of the selected rendering API (through the frame sampler of
// Classes/Tavix/VideoSampling.h). It loads the asset asynchronously,
// reports readiness, the end and errors to its delegate, and plays,
// pauses, resumes, seeks, rewinds and sets the volume. VideoPlayerView is a
// host overlay view holding a player.
//
// Decisions where the platform's behaviour is left open: texture playback of
// a movie without a video track reports "[prepareReader]Error: no video
// track" (onPlayerError with no error) and answers NO; loading another
// movie without unloadPlayer gives the player the new item (replacing the
// current one), and readiness is reported once it is current.
//
// Main thread only (the key loading's completion is delivered there).

#include <cstdint>
#include <string>

#include "Classes/Tavix/HostTouches.h"
#include "Classes/Tavix/NotificationCenter.h"
#include "Classes/Tavix/VideoSampling.h"
#include "Runtime/Platform/AVFoundation/AVFoundation.h"

class VideoPlayerDelegate
{
public:
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // Null: an error the player reports by text only.
    virtual void onPlayerError(const AVError* error) = 0;

protected:
    ~VideoPlayerDelegate() = default;
};

struct VideoSize
{
    float width = 0.0f;
    float height = 0.0f;
};

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const std::string& url);
    static bool CheckScalingModeAspectFill(VideoSize videoSize, VideoSize screenSize);

    bool loadVideo(const std::string& url);
    // The view receives the player.
    bool playToView(class VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(CMTime time);
    intptr_t curFrameTexture();
    bool setAudioVolume(float volume);
    void unloadPlayer();

    bool readyToPlay() const { return m_PlayerReady; }
    VideoSize videoSize() const { return m_VideoSize; }
    CMTime duration() const { return m_Duration; }
    double durationSeconds() const;
    VideoPlayerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }
    AVPlayer* player() const { return m_Player; }

    // Notification handlers.
    void playerItemDidReachEnd(const HostNotification& notification);
    void audioRouteChanged(const HostNotification& notification);

    void reportError(const AVError& error, const char* category);
    void reportErrorWithString(const char* text, const char* category);

    // The process-wide flag audioRouteChanged sets (tests clear it).
    static bool HasAudioRouteChanged();
    static void ResetAudioRouteChanged();

private:
    struct LoadRequest;
    static void AssetKeysLoaded(void* request);
    void prepareAsset(AVURLAsset* asset, const std::vector<std::string>& keys);
    static void ObserveValue(void* observer, const AVObservation& change, int64_t context);
    void observeValueForKeyPath(const AVObservation& change, int64_t context);
    template<class Block>
    bool playWithPrepareBlock(Block block);
    bool prepareReader();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void releaseItem();
    static void OnItemEnd(const HostNotification& notification, void* player);
    static void OnRouteChange(const HostNotification& notification, void* player);

    VideoPlayerDelegate* m_Delegate = nullptr;
    AVPlayerItem* m_PlayerItem = nullptr;
    AVPlayer* m_Player = nullptr;
    AVAssetReader* m_Reader = nullptr;
    AVAssetReaderTrackOutput* m_VideoOut = nullptr;
    CMSampleBufferRef m_CMSampleBuffer = nullptr;
    CMVideoSampling m_VideoSampling;
    CMTime m_Duration = kCMTimeZero;
    CMTime m_CurTime = kCMTimeZero;
    CMTime m_CurFrameTimestamp = kCMTimeZero;
    CMTime m_LastFrameTimestamp = kCMTimeZero;
    VideoSize m_VideoSize;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
    // The asset load in flight: its completion does nothing once the
    // player unloaded or loaded another movie.
    LoadRequest* m_PendingLoad = nullptr;
};

// A host overlay view whose picture is its player's current frame.
class VideoPlayerView
{
public:
    VideoPlayerView();
    ~VideoPlayerView();
    AVPlayer* player() const { return m_Player; }
    void setPlayer(AVPlayer* player);
    HostOverlayView& frame() { return m_Frame; }

private:
    HostOverlayView m_Frame;
    AVPlayer* m_Player = nullptr;
};
