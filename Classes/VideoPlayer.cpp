/*
 * Plays one movie at a time and reports to a delegate. loadVideo starts an asynchronous key load,
 * whose completion builds the player item and, the first time, the player. Key-value observation
 * must then see both the item ready to play and the player holding it before m_PlayerReady lets
 * the play methods through. For texture playback a separate asset reader decodes the same file,
 * and curFrameTexture steps it along to the player's clock. unloadPlayer takes everything down and
 * leaves an object that can load again.
 */
#include "Classes/VideoPlayer.h"

#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Tells the two observed keys apart, since one handler serves both the item's status and the
// player's current item.
constexpr int64_t kStatusContext = 1;
constexpr int64_t kCurrentItemContext = 2;
// The initial flag reports the value already present at registration, so a state reached before
// observing began is not missed.
constexpr uint32_t kNewAndInitial = kAVObservingNew | kAVObservingInitial;
bool s_AudioRouteChanged = false;
}

// One asynchronous key load: the player it is for (cleared when the player
// no longer waits for it) and the asset.
struct VideoPlayer::LoadRequest
{
    VideoPlayer* player;
    // A reference owned by the request; AssetKeysLoaded releases it whether or not a player still
    // waits.
    AVURLAsset* asset;
    std::vector<std::string> keys;
};

VideoPlayer::VideoPlayer()
{
    m_CurTime = m_Duration = m_LastFrameTimestamp = m_CurFrameTimestamp = kCMTimeZero;
}

VideoPlayer::~VideoPlayer() { unloadPlayer(); }

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    AVURLAsset* asset = AVURLAsset::URLAssetWithURL(url);
    const bool file = asset != nullptr && asset->IsFileURL();
    if (asset != nullptr)
        asset->Release();
    return file;
}

// Both sides are scaled by v / s, the ratio of the two aspect ratios, and must come out unchanged
// after rounding up. A 1280x720 video on a 1920x1080 screen has v / s = 1 and gives true; on
// 1024x768 it is about 1.33, the width becomes 1707 and the answer is false.
bool VideoPlayer::CheckScalingModeAspectFill(VideoSize videoSize, VideoSize screenSize)
{
    const float s = screenSize.width / screenSize.height;
    const float v = videoSize.width / videoSize.height;
    return std::ceil(videoSize.width * v / s) == videoSize.width &&
           std::ceil(videoSize.height * v / s) == videoSize.height;
}

bool VideoPlayer::HasAudioRouteChanged() { return s_AudioRouteChanged; }
void VideoPlayer::ResetAudioRouteChanged() { s_AudioRouteChanged = false; }

bool VideoPlayer::loadVideo(const std::string& url)
{
    // 1.
    AVURLAsset* asset = AVURLAsset::URLAssetWithURL(url);
    if (asset == nullptr)
        return false;
    // 2. A load still in flight is superseded.
    if (m_PendingLoad != nullptr)
        m_PendingLoad->player = nullptr;
    LoadRequest* request = TAVIX_NEW(LoadRequest, kMemDefault)();
    request->player = this;
    request->asset = asset;
    request->keys = {"tracks", "playable"};
    // Set before the load starts: a completion running inside the call then clears it, where
    // setting it afterwards would leave a pointer to a deleted request.
    m_PendingLoad = request;
    asset->LoadValuesAsynchronouslyForKeys(request->keys, &VideoPlayer::AssetKeysLoaded, request);
    return true;
}

void VideoPlayer::AssetKeysLoaded(void* context)
{
    LoadRequest* request = static_cast<LoadRequest*>(context);
    VideoPlayer* player = request->player;
    if (player != nullptr)
    {
        // Cleared before prepareAsset, whose errors reach the delegate. If the delegate calls
        // loadVideo from there, m_PendingLoad already names the new request, and clearing it
        // afterwards would lose track of that load.
        player->m_PendingLoad = nullptr;
        player->prepareAsset(request->asset, request->keys);
    }
    request->asset->Release();
    TAVIX_DELETE(request, kMemDefault);
}

void VideoPlayer::prepareAsset(AVURLAsset* asset, const std::vector<std::string>& keys)
{
    // 1.
    for (const std::string& key : keys)
    {
        // This check and the next return before releaseItem, so a new asset that fails them leaves
        // the current movie in place.
        AVError error;
        if (asset->StatusOfValueForKey(key, &error) == AVKeyValueStatusFailed)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    // 2.
    if (!asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    // 3.
    releaseItem();
    // 4.
    m_PlayerItem = AVPlayerItem::PlayerItemWithAsset(asset);
    // Both registrations are made again for each item and taken back in releaseItem. Without that
    // pairing a second movie would have OnItemEnd registered twice.
    m_PlayerItem->AddObserver(this, &VideoPlayer::ObserveValue, "status", kNewAndInitial, kStatusContext);
    GetDefaultNotificationCenter().AddObserver(AVPlayerItemDidPlayToEndTimeNotification, &VideoPlayer::OnItemEnd,
                                               this);
    // 5.
    if (m_Player == nullptr)
    {
        m_Player = AVPlayer::PlayerWithPlayerItem(m_PlayerItem);
        // The initial report covers the item the player was just made with, so on this path
        // m_ItemReady is set without waiting for a change.
        m_Player->AddObserver(this, &VideoPlayer::ObserveValue, "currentItem", kNewAndInitial, kCurrentItemContext);
        m_Player->SetAllowsExternalPlayback(false);
        AVAudioSessionSetActive(true);
        GetDefaultNotificationCenter().AddObserver(AVAudioSessionRouteChangeNotification, &VideoPlayer::OnRouteChange,
                                                   this);
    }
    else
    {
        // Another movie while the player lives: a new item is not ready
        // until the player has it again.
        m_ItemReady = false;
        // The flags must be down before the replacement below: the currentItem change it causes
        // raises m_ItemReady again, and clearing them later could wipe that out and leave the
        // movie unready.
        m_AssetReady = false;
        m_PlayerReady = false;
    }
    m_Player->ReplaceCurrentItemWithPlayerItem(m_PlayerItem);
}

void VideoPlayer::ObserveValue(void* observer, const AVObservation& change, int64_t context)
{
    static_cast<VideoPlayer*>(observer)->observeValueForKeyPath(change, context);
}

void VideoPlayer::observeValueForKeyPath(const AVObservation& change, int64_t context)
{
    if (context == kCurrentItemContext)
    {
        if (change.hasNewValue && m_Player != nullptr && m_Player->CurrentItem() == m_PlayerItem)
        {
            m_ItemReady = true;
            // The two conditions may arrive in either order. Whichever comes second reports
            // readiness, and m_PlayerReady keeps it to one report per item. It is set before the
            // callback so that the delegate can start playback from inside it.
            if (m_AssetReady && !m_PlayerReady)
            {
                m_PlayerReady = true;
                if (m_Delegate != nullptr)
                    m_Delegate->onPlayerReady();
            }
        }
        return;
    }
    // A status change from an item that has since been replaced is dropped here.
    if (context != kStatusContext || change.object != m_PlayerItem)
        return;
    if (change.newValue == AVPlayerItemStatusReadyToPlay)
    {
        // Size and duration are stored before readiness is reported, so the delegate can read them
        // in onPlayerReady. Without a video track the size keeps its earlier value.
        const std::vector<AVAssetTrack> video = m_PlayerItem->Asset()->TracksWithMediaType(AVMediaTypeVideo);
        if (!video.empty())
            m_VideoSize = VideoSize{video[0].naturalWidth, video[0].naturalHeight};
        m_Duration = m_PlayerItem->Duration();
        m_AssetReady = true;
        if (m_ItemReady && !m_PlayerReady)
        {
            m_PlayerReady = true;
            if (m_Delegate != nullptr)
                m_Delegate->onPlayerReady();
        }
    }
    else if (change.newValue == AVPlayerItemStatusFailed)
        reportError(m_PlayerItem->Error(), "prepareAsset");
}

template<class Block>
bool VideoPlayer::playWithPrepareBlock(Block block)
{
    // The block runs only when the player is ready, and a false from it keeps playback from
    // starting. prepareReader needs this order, as it uses the item and the duration stored when
    // the item became ready.
    if (!m_PlayerReady || !block())
        return false;
    m_LastFrameTimestamp = m_CurFrameTimestamp = kCMTimeZero;
    m_Player->Play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return playWithPrepareBlock([this, view] {
        if (view != nullptr)
            view->setPlayer(m_Player);
        return true;
    });
}

bool VideoPlayer::playToTexture()
{
    return playWithPrepareBlock([this] { return prepareReader(); });
}

bool VideoPlayer::playVideoPlayer()
{
    return playWithPrepareBlock([] { return true; });
}

bool VideoPlayer::prepareReader()
{
    // 1.
    if (!m_PlayerReady)
        return false;
    // An asset reader delivers its samples once, from start to end, so every start of texture
    // playback makes a new one.
    cleanupAssetReader();
    AVURLAsset* asset = m_PlayerItem->Asset();
    // 2.
    if (!asset->IsFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    // 3.
    AVError error;
    m_Reader = AVAssetReader::AssetReaderWithAsset(asset, &error);
    if (m_Reader == nullptr)
    {
        reportError(error, "prepareReader");
        return false;
    }
    m_Reader->SetTimeRange(kCMTimeZero, m_Duration);
    // 4. Texture playback needs a video track.
    const std::vector<AVAssetTrack> video = asset->TracksWithMediaType(AVMediaTypeVideo);
    if (video.empty())
    {
        reportErrorWithString("no video track", "prepareReader");
        cleanupAssetReader();
        return false;
    }
    m_VideoOut = AVAssetReaderTrackOutput::Create(video[0]);
    // Lets the reader hand out its own buffers instead of copies, so the samples must not be
    // modified.
    m_VideoOut->SetAlwaysCopiesSampleData(false);
    // 5.
    if (!m_Reader->CanAddOutput(m_VideoOut))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    m_Reader->AddOutput(m_VideoOut);
    if (!m_Reader->StartReading())
    {
        reportError(m_Reader->Error(), "prepareReader");
        return false;
    }
    // Drops the sample and texture left from an earlier run before sampling starts afresh.
    cleanupCVTextureCache();
    VideoSamplingStart(&m_VideoSampling);
    return true;
}

intptr_t VideoPlayer::curFrameTexture()
{
    // 1.
    if (m_Reader == nullptr)
        return 0;
    // 2.
    intptr_t answer = VideoSamplingCurrentTexture(&m_VideoSampling);
    // The player's clock decides which frame is due; the reader just delivers samples as fast as
    // they are asked for.
    const CMTime now = m_Player != nullptr ? m_Player->CurrentTime() : kCMTimeZero;
    // 3.
    if (s_AudioRouteChanged && m_Player != nullptr && m_Player->Rate() == 0.0f)
        m_Player->SetRate(1.0f);
    // 4.
    if (CMTimeCompare(now, m_CurTime) == 0 || m_Reader->Status() != AVAssetReaderStatusReading)
        return answer;
    // 5.
    m_CurTime = now;
    // Reads on until a sample is stamped later than the play time, skipping those already passed.
    // With frames at 0, 40, 80 and 120 ms and the player at 100 ms, it stops at 120 and that frame
    // is taken below. A call at 110 ms then reads nothing, both frame stamps are still equal, and
    // the existing texture is returned.
    while (m_Reader->Status() == AVAssetReaderStatusReading && CMTimeCompare(m_CurFrameTimestamp, m_CurTime) <= 0)
    {
        CMSampleBufferRelease(m_CMSampleBuffer);
        m_CMSampleBuffer = m_VideoOut->CopyNextSampleBuffer();
        // A null buffer means there are no more samples to show. Stopping the sampling gives up
        // the texture, so 0 is returned instead of the answer fetched above.
        if (m_CMSampleBuffer == nullptr)
        {
            cleanupCVTextureCache();
            return 0;
        }
        m_CurFrameTimestamp = CMSampleBufferGetPresentationTimeStamp(m_CMSampleBuffer);
    }
    // 6.
    if (CMTimeCompare(m_LastFrameTimestamp, m_CurFrameTimestamp) < 0)
    {
        m_LastFrameTimestamp = m_CurFrameTimestamp;
        size_t width = 0, height = 0;
        answer = VideoSamplingTakeFrame(&m_VideoSampling, m_CMSampleBuffer, &width, &height);
        m_VideoSize = VideoSize{float(width), float(height)};
    }
    // 7.
    return answer;
}

bool VideoPlayer::isPlaying() const { return m_PlayerReady && m_Player->Rate() != 0.0f; }

void VideoPlayer::pause()
{
    if (m_PlayerReady && m_Player->Rate() != 0.0f)
        m_Player->Pause();
}

void VideoPlayer::resume()
{
    if (m_PlayerReady && m_Player->Rate() == 0.0f)
        m_Player->Play();
}

void VideoPlayer::rewind() { seekToTimestamp(kCMTimeZero); }

// With a timescale of 1 the target is held in whole seconds; a value such as 2.5 has no exact
// form.
void VideoPlayer::seekTo(float seconds) { seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1)); }

void VideoPlayer::seekToTimestamp(CMTime time)
{
    if (m_Player != nullptr)
        m_Player->SeekToTime(time);
    // Both stamps move to the target so that curFrameTexture compares against it. After a seek
    // from 2 s to 10 s it reads past the samples in between and takes the first one stamped later
    // than 10 s.
    m_CurFrameTimestamp = m_LastFrameTimestamp = time;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    // The volume is set per audio track through a mix that belongs to the item. It is not
    // remembered here, so another movie needs the call again.
    std::vector<AVAudioMix::InputParameters> parameters;
    for (const AVAssetTrack& track : m_PlayerItem->Asset()->TracksWithMediaType(AVMediaTypeAudio))
        parameters.push_back(AVAudioMix::InputParameters{track.trackID, volume});
    AVAudioMix* mix = AVAudioMix::Create(parameters);
    m_PlayerItem->SetAudioMix(mix);
    mix->Release();
    return true;
}

double VideoPlayer::durationSeconds() const
{
    return CMTimeIsValid(m_Duration) ? CMTimeGetSeconds(m_Duration) : 0.0;
}

void VideoPlayer::playerItemDidReachEnd(const HostNotification&)
{
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::audioRouteChanged(const HostNotification&) { s_AudioRouteChanged = true; }

void VideoPlayer::OnItemEnd(const HostNotification& notification, void* player)
{
    VideoPlayer* self = static_cast<VideoPlayer*>(player);
    // Only this player's item.
    if (notification.object == self->m_PlayerItem)
        self->playerItemDidReachEnd(notification);
}

void VideoPlayer::OnRouteChange(const HostNotification& notification, void* player)
{
    static_cast<VideoPlayer*>(player)->audioRouteChanged(notification);
}

void VideoPlayer::reportError(const AVError& error, const char* category)
{
    PrintConsoleMessage("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        PrintConsoleMessage("%s\n", error.localizedFailureReason.c_str());
    // The pointer refers to the caller's error object and is good only during the callback; a
    // delegate that needs it later must copy it.
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerError(&error);
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    PrintConsoleMessage("[%s]Error: %s\n", category, text);
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerError(nullptr);
}

// --- Clean-up ----------------------------------------------------------------------

void VideoPlayer::cleanupCVTextureCache()
{
    CMSampleBufferRelease(m_CMSampleBuffer);
    m_CMSampleBuffer = nullptr;
    VideoSamplingStop(&m_VideoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (m_Reader != nullptr)
    {
        m_Reader->CancelReading();
        m_Reader->Release();
    }
    m_Reader = nullptr;
    if (m_VideoOut != nullptr)
        m_VideoOut->Release();
    m_VideoOut = nullptr;
}

void VideoPlayer::releaseItem()
{
    if (m_PlayerItem == nullptr)
        return;
    // The observers carry a bare pointer to this object, so they are removed while the item is
    // still held and before the pointer is cleared.
    m_PlayerItem->RemoveObserver(this, "status");
    GetDefaultNotificationCenter().RemoveObserver(&VideoPlayer::OnItemEnd, this);
    m_PlayerItem->Release();
    m_PlayerItem = nullptr;
}

void VideoPlayer::cleanupPlayer()
{
    if (m_Player != nullptr)
    {
        GetDefaultNotificationCenter().RemoveObserver(&VideoPlayer::OnRouteChange, this);
        if (AVPlayerItem* current = m_Player->CurrentItem())
            current->RemoveObserver(this, "status");
        m_Player->RemoveObserver(this, "currentItem");
        // Paused before the release, because a view given this player holds its own reference and
        // would otherwise keep it playing.
        m_Player->Pause();
        m_Player->Release();
        m_Player = nullptr;
    }
    releaseItem();
}

void VideoPlayer::unloadPlayer()
{
    // A load still in flight completes into nothing.
    if (m_PendingLoad != nullptr)
        m_PendingLoad->player = nullptr;
    // The request itself is not deleted here: its completion still has to come, and that releases
    // the asset and frees it.
    m_PendingLoad = nullptr;
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    m_VideoSize = VideoSize();
    // Back to the state the constructor leaves, except that the delegate stays set.
    m_CurTime = m_Duration = m_LastFrameTimestamp = m_CurFrameTimestamp = kCMTimeZero;
    m_ItemReady = m_AssetReady = m_PlayerReady = false;
}

// --- The view ----------------------------------------------------------------------

VideoPlayerView::VideoPlayerView() { RegisterHostOverlayView(&m_Frame); }

VideoPlayerView::~VideoPlayerView()
{
    setPlayer(nullptr);
    UnregisterHostOverlayView(&m_Frame);
}

void VideoPlayerView::setPlayer(AVPlayer* player)
{
    // Retained before the old one is released: when the same player is set again and this view
    // holds the last reference, the reverse order would destroy it.
    if (player != nullptr)
        player->Retain();
    if (m_Player != nullptr)
        m_Player->Release();
    m_Player = player;
}
