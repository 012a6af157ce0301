/*
 * Models assets, player items, a player and an asset reader on top of MediaContainer, with the
 * host supplying the clock, the main-thread queue and notifications. An asset probes its URL on a
 * thread and publishes the result on the main thread; a reader can be made once that load has
 * covered the "tracks" key. A player draws no pictures: it computes its position from the clock,
 * has its item test-decoded and watches for the end, while the reader opens a container of its own
 * to hand out samples. Work posted to the main thread carries a reference to its object, which the
 * posted function releases as its last step.
 */
#include "Runtime/Platform/AVFoundation/AVFoundation.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Platform/AVFoundation/MediaContainer.h"

const char* const AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
const char* const AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
const char* const AVMediaTypeVideo = "vide";
const char* const AVMediaTypeAudio = "soun";

namespace
{
AVFoundationHost s_Host = {};
// Atomic so that GetLoadsInFlight can read it without a lock.
std::atomic<int32_t> s_LoadsInFlight{0};
bool s_AudioSessionActive = false;

// Without a host clock time stands still at 0, and a player's position then changes through seeks
// alone.
double HostNow() { return s_Host.currentTime != nullptr ? s_Host.currentTime() : 0.0; }

// Callers take a reference on the argument first, and the posted function gives it back.
void PerformOnMain(void (*call)(void*), void* argument)
{
    if (s_Host.performOnMainThread != nullptr)
        s_Host.performOnMainThread(call, argument);
}

// Tells a missing file from one that exists but can't be decoded; it doesn't look at the contents.
bool FileExists(const std::string& url)
{
    std::string path;
    GetMediaProtocolsForURL(url, path);
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}
}

template<class T>
T* NewAVObject()
{
    return TAVIX_NEW(T, kMemDefault)();
}

// The host is copied, so the caller's struct needn't outlive the call. Null resets every entry to
// null.
void SetAVFoundationHost(const AVFoundationHost* host) { s_Host = host != nullptr ? *host : AVFoundationHost{}; }
const AVFoundationHost& GetAVFoundationHost() { return s_Host; }

// Keeps a flag for AVAudioSessionIsActive to read back; no audio device is touched here.
void AVAudioSessionSetActive(bool active) { s_AudioSessionActive = active; }
bool AVAudioSessionIsActive() { return s_AudioSessionActive; }

void AVObject::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // When two threads release together, just one of them sees 1 and deletes.
    if (m_References.fetch_sub(1) == 1)
    {
        AVObject* self = this;
        TAVIX_DELETE(self, kMemDefault);
    }
}

// --- Observation -----------------------------------------------------------------

void AVObservable::AddObserver(void* observer, AVObserverCallback callback, const char* keyPath, uint32_t options,
                               int64_t context)
{
    // Stored before the initial call below, so the callback can already remove itself. Duplicates
    // are not filtered: an observer added twice is called twice.
    m_Observers.push_back(Entry{observer, callback, keyPath, context});
    if ((options & kAVObservingInitial) != 0)
        callback(observer, ValueForKeyPath(keyPath), context);
}

void AVObservable::RemoveObserver(void* observer, const char* keyPath)
{
    // Removes every entry that matches both observer and key path, whatever its context.
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [&](const Entry& entry) {
                                         return entry.observer == observer && entry.keyPath == keyPath;
                                     }),
                      m_Observers.end());
}

void AVObservable::NotifyObservers(const char* keyPath)
{
    // A callback may remove observers: walk a copy.
    const std::vector<Entry> observers = m_Observers;
    // A callback may drop the last outside reference to this object; the extra one keeps it alive
    // until the loop is done.
    Retain();
    for (const Entry& entry : observers)
        if (entry.keyPath == keyPath)
            entry.callback(entry.observer, ValueForKeyPath(keyPath), entry.context);
    Release();
}

// --- Assets ------------------------------------------------------------------------

AVURLAsset* AVURLAsset::URLAssetWithURL(const std::string& url)
{
    if (url.empty())
        return nullptr;
    AVURLAsset* asset = NewAVObject<AVURLAsset>();
    asset->m_URL = url;
    return asset;
}

AVURLAsset::~AVURLAsset()
{
    // Destroying a joinable std::thread terminates the program. After a completed load the thread
    // has already been joined.
    if (m_Probe.joinable())
        m_Probe.join();
}

bool AVURLAsset::IsFileURL() const
{
    std::string location;
    const char* protocols = GetMediaProtocolsForURL(m_URL, location);
    return protocols != nullptr && std::strcmp(protocols, "file") == 0;
}

void AVURLAsset::LoadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys,
                                                 void (*completion)(void* context), void* context)
{
    // A call during a load is ignored as a whole: its keys and completion are not stored, and the
    // load under way goes on.
    if (m_Status == AVKeyValueStatusLoading)
        return;
    m_Keys = keys;
    m_Completion = completion;
    m_CompletionContext = context;
    m_Status = AVKeyValueStatusLoading;
    // The probe keeps the asset alive until its completion has run.
    Retain();
    // Counted until the completion has returned, not just until the probe is done.
    s_LoadsInFlight.fetch_add(1);
    if (m_Probe.joinable())
        m_Probe.join();
    // The thread writes its findings to m_Probed alone. The members that the getters read are
    // filled in by CompleteOnMainThread after it has joined the thread, so they need no lock.
    m_Probe = std::thread([this] {
        ProbeResult& result = m_Probed;
        // Starts from an empty result, so a repeated load doesn't add to the tracks of the one
        // before.
        result = ProbeResult();
        std::string error;
        MediaContainer* container = MediaContainer::OpenURL(m_URL, error);
        if (container != nullptr)
        {
            result.playable = container->IsPlayable();
            for (const MediaTrackInfo& track : container->GetTracks())
            {
                if (track.type == kMediaTrackOther)
                    continue;
                AVAssetTrack entry;
                entry.trackID = track.trackID;
                entry.mediaType = track.type == kMediaTrackVideo ? AVMediaTypeVideo : AVMediaTypeAudio;
                entry.naturalWidth = float(track.width);
                entry.naturalHeight = float(track.height);
                result.tracks.push_back(entry);
            }
            result.duration = container->GetDuration();
            MediaContainer::Destroy(container);
            result.status = AVKeyValueStatusLoaded;
        }
        else if (IsFileURL() && FileExists(m_URL))
            // Something is there, but nothing the decoders read.
            result.status = AVKeyValueStatusLoaded;
        else
        {
            // Reached when no container opened and no existing file was found. The description
            // depends on whether the URL is a file; the container's own message becomes the
            // failure reason.
            result.error.localizedDescription = IsFileURL() ? "The requested URL was not found on this server."
                                                            : "The movie could not be opened.";
            result.error.localizedFailureReason = error;
            result.status = AVKeyValueStatusFailed;
        }
        // Must stay the thread's last step, since the posted function joins this thread.
        PerformOnMain(&AVURLAsset::CompleteOnMainThread, this);
    });
}

void AVURLAsset::CompleteOnMainThread(void* object)
{
    AVURLAsset* asset = static_cast<AVURLAsset*>(object);
    // The probe has posted its last word: it ends at once.
    if (asset->m_Probe.joinable())
        asset->m_Probe.join();
    // All results are copied before the completion runs, so the completion can query status,
    // tracks and duration straight away.
    asset->m_Status = asset->m_Probed.status;
    asset->m_Error = asset->m_Probed.error;
    asset->m_Playable = asset->m_Probed.playable;
    asset->m_Tracks = asset->m_Probed.tracks;
    asset->m_Duration = asset->m_Probed.duration;
    if (asset->m_Completion != nullptr)
        asset->m_Completion(asset->m_CompletionContext);
    s_LoadsInFlight.fetch_sub(1);
    // Gives back the reference taken when the load began and may delete the asset, so nothing may
    // follow it.
    asset->Release();
}

int32_t AVURLAsset::GetLoadsInFlight() { return s_LoadsInFlight.load(); }

AVKeyValueStatus AVURLAsset::StatusOfValueForKey(const std::string& key, AVError* error) const
{
    // The status is shared by all keys, but a key that was not requested stays unknown. After a
    // load of "tracks" alone, asking for "duration" gives unknown even though the probe has read
    // it.
    if (std::find(m_Keys.begin(), m_Keys.end(), key) == m_Keys.end())
        return AVKeyValueStatusUnknown;
    if (m_Status == AVKeyValueStatusFailed && error != nullptr)
        *error = m_Error;
    return m_Status;
}

// Gives an empty list until a load has completed. The media type must not be null, as strcmp reads
// it.
std::vector<AVAssetTrack> AVURLAsset::TracksWithMediaType(const char* mediaType) const
{
    std::vector<AVAssetTrack> tracks;
    for (const AVAssetTrack& track : m_Tracks)
        if (std::strcmp(track.mediaType, mediaType) == 0)
            tracks.push_back(track);
    return tracks;
}

AVAudioMix* AVAudioMix::Create(const std::vector<InputParameters>& parameters)
{
    AVAudioMix* mix = NewAVObject<AVAudioMix>();
    mix->m_Parameters = parameters;
    return mix;
}

// --- Items -------------------------------------------------------------------------

AVPlayerItem* AVPlayerItem::PlayerItemWithAsset(AVURLAsset* asset)
{
    if (asset == nullptr)
        return nullptr;
    AVPlayerItem* item = NewAVObject<AVPlayerItem>();
    // Held for the item's whole life; the destructor releases it unchecked because an item is
    // never made from a null asset.
    asset->Retain();
    item->m_Asset = asset;
    return item;
}

AVPlayerItem::~AVPlayerItem()
{
    if (m_AudioMix != nullptr)
        m_AudioMix->Release();
    m_Asset->Release();
}

void AVPlayerItem::SetAudioMix(AVAudioMix* mix)
{
    // Retains the new mix before releasing the old one. In the other order, setting the same mix
    // again could delete it while it is still needed.
    if (mix != nullptr)
        mix->Retain();
    if (m_AudioMix != nullptr)
        m_AudioMix->Release();
    m_AudioMix = mix;
}

AVObservation AVPlayerItem::ValueForKeyPath(const char* keyPath) const
{
    // Reports the item's status whatever key path is asked for.
    return AVObservation{keyPath, this, int64_t(m_Status), true};
}

// Settles the status once: after it becomes ready or failed, later calls return early. The
// container is opened for this test and then destroyed; playback state does not depend on it.
void AVPlayerItem::Prepare()
{
    m_PreparePending = false;
    if (m_Status != AVPlayerItemStatusUnknown)
        return;
    std::string error;
    MediaContainer* container = MediaContainer::OpenURL(m_Asset->URL(), error);
    bool ready = container != nullptr && container->IsPlayable();
    // A movie without a video track is judged by IsPlayable alone. With one, the first picture
    // must also decode.
    if (ready && container->GetFirstVideoTrack() != nullptr)
    {
        // A damaged or truncated movie fails here rather than while playing.
        CMSampleBufferRef first = container->StartVideo(error) ? container->CopyNextVideoSample() : nullptr;
        ready = first != nullptr;
        if (first == nullptr && error.empty())
            error = "The movie's pictures cannot be decoded.";
        CMSampleBufferRelease(first);
    }
    MediaContainer::Destroy(container);
    if (ready)
        m_Status = AVPlayerItemStatusReadyToPlay;
    else
    {
        m_Status = AVPlayerItemStatusFailed;
        m_Error.localizedDescription = "The operation could not be completed";
        m_Error.localizedFailureReason = error.empty() ? "The movie cannot be played." : error;
    }
    // Sent after status and error are both set, so an observer that reacts to a failure can read
    // the reason.
    NotifyObservers("status");
}

// --- The player --------------------------------------------------------------------

AVPlayer* AVPlayer::PlayerWithPlayerItem(AVPlayerItem* item)
{
    AVPlayer* player = NewAVObject<AVPlayer>();
    // Position is an anchor pair: a media time and the clock reading at which it held. CurrentTime
    // works forward from it.
    player->m_AnchorClock = HostNow();
    if (item != nullptr)
    {
        item->Retain();
        player->m_Item = item;
        // Marks the item as queued, so ReplaceCurrentItemWithPlayerItem doesn't post a second
        // preparation. An item whose status is already settled passes through Prepare unchanged.
        item->m_PreparePending = true;
        player->Retain();
        PerformOnMain(&AVPlayer::PrepareItemOnMainThread, player);
    }
    return player;
}

AVPlayer::~AVPlayer()
{
    if (m_Item != nullptr)
        m_Item->Release();
}

AVObservation AVPlayer::ValueForKeyPath(const char* keyPath) const
{
    return AVObservation{keyPath, this, m_Item != nullptr ? 1 : 0, m_Item != nullptr};
}

void AVPlayer::ReplaceCurrentItemWithPlayerItem(AVPlayerItem* item)
{
    // The new item is retained first, so replacing an item with itself can't delete it.
    if (item != nullptr)
        item->Retain();
    if (m_Item != nullptr)
        m_Item->Release();
    m_Item = item;
    // The position returns to zero but the rate is kept, so a playing player carries on with the
    // new item.
    m_AnchorMediaTime = 0.0;
    m_AnchorClock = HostNow();
    m_ReachedEnd = false;
    // Observers hear of the new item before its preparation is posted.
    NotifyObservers("currentItem");
    if (item != nullptr && item->Status() == AVPlayerItemStatusUnknown && !item->m_PreparePending)
    {
        item->m_PreparePending = true;
        Retain();
        PerformOnMain(&AVPlayer::PrepareItemOnMainThread, this);
    }
}

void AVPlayer::PrepareItemOnMainThread(void* object)
{
    AVPlayer* player = static_cast<AVPlayer*>(object);
    // Works on the item that is current when the call runs, which may differ from the one current
    // when it was posted. The pending flag keeps an item from being prepared twice.
    if (player->m_Item != nullptr && player->m_Item->m_PreparePending)
        player->m_Item->Prepare();
    player->Release();
}

CMTime AVPlayer::CurrentTime() const
{
    // With an anchor of 2 s set at clock 10, a rate of 0.5 and the clock now at 13, the time is 2
    // + 3 * 0.5 = 3.5 s, returned as 2100/600. A valid duration caps it, and a negative rate stops
    // at zero.
    double time = m_AnchorMediaTime + (HostNow() - m_AnchorClock) * double(m_Rate);
    const CMTime duration = m_Item != nullptr ? m_Item->Duration() : kCMTimeInvalid;
    if (CMTimeIsValid(duration))
        time = std::min(time, CMTimeGetSeconds(duration));
    return CMTimeMakeWithSeconds(std::max(time, 0.0), 600);
}

void AVPlayer::SetRate(float rate)
{
    // The position must be fixed while m_Rate still holds the old rate. After 4 s at rate 1, a
    // switch to rate 2 anchors at 4 s; without the new anchor those same 4 s would count double
    // and the position would jump to 8 s.
    m_AnchorMediaTime = CMTimeGetSeconds(CurrentTime());
    m_AnchorClock = HostNow();
    m_Rate = rate;
    if (rate != 0.0f)
        ScheduleEndWatch();
}

void AVPlayer::SeekToTime(CMTime time)
{
    m_AnchorMediaTime = std::max(CMTimeGetSeconds(time), 0.0);
    m_AnchorClock = HostNow();
    // Lets the end be announced again after a seek. Since the watch stops at the end, it is
    // restarted below if the player is running.
    m_ReachedEnd = false;
    if (m_Rate != 0.0f)
        ScheduleEndWatch();
}

void AVPlayer::ScheduleEndWatch()
{
    // Keeps at most one watch call pending, however often the rate or position is set.
    if (m_WatchingForEnd)
        return;
    m_WatchingForEnd = true;
    Retain();
    PerformOnMain(&AVPlayer::WatchForEndOnMainThread, this);
}

// Once a turn while playing: the end of the item posts its notification once.
void AVPlayer::WatchForEndOnMainThread(void* object)
{
    AVPlayer* player = static_cast<AVPlayer*>(object);
    // Cleared first, or the ScheduleEndWatch calls made further down would return without posting
    // the next turn.
    player->m_WatchingForEnd = false;
    AVPlayerItem* item = player->m_Item;
    const CMTime duration = item != nullptr ? item->Duration() : kCMTimeInvalid;
    if (player->m_Rate != 0.0f && item != nullptr)
    {
        // An item with no valid duration can't reach its end here, so the watch goes on until the
        // rate is zero or the item is gone.
        if (CMTimeIsValid(duration) && !player->m_ReachedEnd &&
            CMTimeCompare(player->CurrentTime(), duration) >= 0)
        {
            // Set before the callbacks so that a callback can seek back to loop: SeekToTime clears
            // the flag and schedules the watch, and the call below then finds it already pending.
            player->m_ReachedEnd = true;
            if (s_Host.postNotification != nullptr)
                s_Host.postNotification(AVPlayerItemDidPlayToEndTimeNotification, item);
            if (player->m_EndCallback != nullptr)
                player->m_EndCallback(player->m_EndContext);
        }
        if (!player->m_ReachedEnd)
            player->ScheduleEndWatch();
    }
    player->Release();
}

// --- Reading frames ----------------------------------------------------------------

AVAssetReader* AVAssetReader::AssetReaderWithAsset(AVURLAsset* asset, AVError* error)
{
    // The asset must have finished a load that asked for the "tracks" key; any other state counts
    // as a failure to open.
    if (asset == nullptr || asset->StatusOfValueForKey("tracks", nullptr) != AVKeyValueStatusLoaded)
    {
        if (error != nullptr)
            error->localizedDescription = "Cannot Open";
        return nullptr;
    }
    AVAssetReader* reader = NewAVObject<AVAssetReader>();
    asset->Retain();
    reader->m_Asset = asset;
    return reader;
}

AVAssetReader::~AVAssetReader()
{
    MediaContainer::Destroy(m_Container);
    if (m_Output != nullptr)
    {
        // The output's pointer to its reader holds no reference, and the output may outlive the
        // reader. Cleared here, it makes later CopyNextSampleBuffer calls return null.
        m_Output->m_Reader = nullptr;
        m_Output->Release();
    }
    m_Asset->Release();
}

void AVAssetReader::SetTimeRange(CMTime start, CMTime duration)
{
    (void)start;
    m_End = duration;
}

bool AVAssetReader::CanAddOutput(const AVAssetReaderTrackOutput* output) const
{
    // One output per reader, added before reading starts, and not attached to another reader.
    return output != nullptr && m_Output == nullptr && m_Status == AVAssetReaderStatusUnknown &&
           output->m_Reader == nullptr;
}

void AVAssetReader::AddOutput(AVAssetReaderTrackOutput* output)
{
    if (!CanAddOutput(output))
        return;
    output->Retain();
    output->m_Reader = this;
    m_Output = output;
}

bool AVAssetReader::StartReading()
{
    // A reader runs once. After it fails, completes or is cancelled, a new reader is needed.
    if (m_Status != AVAssetReaderStatusUnknown || m_Output == nullptr)
        return false;
    std::string error;
    m_Container = MediaContainer::OpenURL(m_Asset->URL(), error);
    if (m_Container == nullptr || !m_Container->StartVideo(error))
    {
        m_Status = AVAssetReaderStatusFailed;
        m_Error.localizedDescription = "The operation could not be completed";
        m_Error.localizedFailureReason = error;
        return false;
    }
    m_Status = AVAssetReaderStatusReading;
    return true;
}

void AVAssetReader::CancelReading()
{
    // A completed or failed reader keeps its status. In each case the status is no longer reading
    // when the container goes, so CopyNextSample returns before touching it.
    if (m_Status == AVAssetReaderStatusReading || m_Status == AVAssetReaderStatusUnknown)
        m_Status = AVAssetReaderStatusCancelled;
    MediaContainer::Destroy(m_Container);
    m_Container = nullptr;
}

CMSampleBufferRef AVAssetReader::CopyNextSample()
{
    if (m_Status != AVAssetReaderStatusReading)
        return nullptr;
    CMSampleBufferRef sample = m_Container->CopyNextVideoSample();
    // Frames past the time range end the reading too.
    if (sample != nullptr && CMTimeIsValid(m_End) &&
        CMTimeCompare(CMSampleBufferGetPresentationTimeStamp(sample), m_End) >= 0)
    {
        CMSampleBufferRelease(sample);
        sample = nullptr;
    }
    if (sample == nullptr)
        m_Status = AVAssetReaderStatusCompleted;
    // The caller owns the returned sample and must release it. After the first null the status is
    // completed, so further calls also give null.
    return sample;
}

AVAssetReaderTrackOutput* AVAssetReaderTrackOutput::Create(const AVAssetTrack& track)
{
    AVAssetReaderTrackOutput* output = NewAVObject<AVAssetReaderTrackOutput>();
    output->m_Track = track;
    return output;
}

CMSampleBufferRef AVAssetReaderTrackOutput::CopyNextSampleBuffer()
{
    // Null covers an output not yet added to a reader, one whose reader is gone, and the end of
    // the samples.
    return m_Reader != nullptr ? m_Reader->CopyNextSample() : nullptr;
}
