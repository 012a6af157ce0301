/*
 * Plays one movie by loading its asset's keys first and building a player only when they show that
 * it can be played. Play and PrepareToPlay start the load, KeysLoaded completes it, and what is
 * learned on the way goes out through the host's notification callback. m_PlayWhenReady carries
 * the last wish of Play or Pause across the load, so that KeysLoaded knows whether to start the
 * new player.
 */
#include "Runtime/Platform/AVFoundation/MPMoviePlayer.h"

#include "Runtime/Allocator/MemoryMacros.h"

const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
const char* const MPMovieSourceTypeAvailableNotification = "MPMovieSourceTypeAvailableNotification";
const char* const MPMovieMediaTypesAvailableNotification = "MPMovieMediaTypesAvailableNotification";
const char* const MPMovieNaturalSizeAvailableNotification = "MPMovieNaturalSizeAvailableNotification";

template<class T>
T* NewMovieObject()
{
    return TAVIX_NEW(T, kMemDefault)();
}

MPMoviePlayerController* MPMoviePlayerController::InitWithContentURL(const std::string& url)
{
    AVURLAsset* asset = AVURLAsset::URLAssetWithURL(url);
    if (asset == nullptr)
        return nullptr;
    MPMoviePlayerController* controller = NewMovieObject<MPMoviePlayerController>();
    // The controller takes over the asset's reference and releases it in its destructor, which
    // relies on m_Asset being set here.
    controller->m_Asset = asset;
    return controller;
}

MPMoviePlayerController::~MPMoviePlayerController()
{
    if (m_Player != nullptr)
    {
        // The callback holds a bare pointer to this controller. It is cleared first because the
        // player lives on if someone else still holds a reference.
        m_Player->SetEndCallback(nullptr, nullptr);
        m_Player->Release();
    }
    m_Asset->Release();
}

void MPMoviePlayerController::Post(const char* name)
{
    const AVFoundationHost& host = GetAVFoundationHost();
    if (host.postNotification != nullptr)
        host.postNotification(name, this);
}

void MPMoviePlayerController::PrepareToPlay()
{
    // A call during a load, or once a player exists, does nothing; a load that ended without a
    // player can be started again.
    if (m_Preparing || m_Player != nullptr)
        return;
    m_Preparing = true;
    // The load keeps the controller alive until its completion.
    Retain();
    m_Asset->LoadValuesAsynchronouslyForKeys({"tracks", "playable"}, &MPMoviePlayerController::KeysLoaded, this);
}

void MPMoviePlayerController::KeysLoaded(void* object)
{
    MPMoviePlayerController* self = static_cast<MPMoviePlayerController*>(object);
    self->m_Preparing = false;
    const bool loaded = self->m_Asset->StatusOfValueForKey("tracks", nullptr) == AVKeyValueStatusLoaded;
    self->m_SourceType = !loaded ? MPMovieSourceTypeUnknown
                                 : (self->m_Asset->IsFileURL() ? MPMovieSourceTypeFile : MPMovieSourceTypeStreaming);
    self->Post(MPMovieSourceTypeAvailableNotification);
    if (loaded && self->m_Asset->IsPlayable())
    {
        const std::vector<AVAssetTrack> video = self->m_Asset->TracksWithMediaType(AVMediaTypeVideo);
        // The mask is a bit set: a movie with picture and sound ends up as 1 | 2 = 3.
        if (!video.empty())
            self->m_MediaTypes |= MPMovieMediaTypeMaskVideo;
        if (!self->m_Asset->TracksWithMediaType(AVMediaTypeAudio).empty())
            self->m_MediaTypes |= MPMovieMediaTypeMaskAudio;
        self->Post(MPMovieMediaTypesAvailableNotification);
        if (!video.empty())
        {
            self->m_NaturalWidth = video[0].naturalWidth;
            self->m_NaturalHeight = video[0].naturalHeight;
            self->Post(MPMovieNaturalSizeAvailableNotification);
        }
        AVPlayerItem* item = AVPlayerItem::PlayerItemWithAsset(self->m_Asset);
        self->m_Player = AVPlayer::PlayerWithPlayerItem(item);
        item->Release();
        self->m_Player->SetEndCallback(&MPMoviePlayerController::ReachedEnd, self);
        // Play during the load only set this flag; a later Pause cleared it again, and the player
        // is then built but not started.
        if (self->m_PlayWhenReady)
            self->m_Player->Play();
    }
    else if (loaded)
        self->Post(MPMovieMediaTypesAvailableNotification);
    // Gives back the reference PrepareToPlay took. It may be the last one, so nothing may touch
    // self after this line.
    self->Release();
}

void MPMoviePlayerController::ReachedEnd(void* object)
{
    static_cast<MPMoviePlayerController*>(object)->Post(MPMoviePlayerPlaybackDidFinishNotification);
}

void MPMoviePlayerController::Play()
{
    m_PlayWhenReady = true;
    if (m_Player != nullptr)
        m_Player->Play();
    else
        PrepareToPlay();
}

void MPMoviePlayerController::Pause()
{
    m_PlayWhenReady = false;
    if (m_Player != nullptr)
        m_Player->Pause();
}

void MPMoviePlayerController::Stop()
{
    Pause();
    if (m_Player != nullptr)
        m_Player->SeekToTime(kCMTimeZero);
}
