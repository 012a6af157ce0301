#pragma once
// The media-framework stand-ins the shell's video player uses, shaped by
// what it calls and no more:
// - AVURLAsset: a movie by URL whose keys ("tracks", "playable") load
//   asynchronously (a worker thread probes the movie; the completion is
//   posted to the main thread). A missing file fails the keys with an
//   error; a file the decoder cannot read loads with "playable" NO.
// - AVPlayerItem: an asset's item with a status (unknown, ready, failed),
//   its duration and audio mix; made ready (or failed) once a player has it.
// - AVPlayer: current item, rate, play, pause, seek, the current time from
//   the host's clock (headless runs follow its fake clock), and the
//   end-of-item notification on the host's notification centre.
// - Key-value observation as callbacks with a context; the "new value and
//   initial" option delivers the current value at once.
// - AVAssetReader with an AVAssetReaderTrackOutput of BGRA sample buffers.
// - AVAudioSession's route-change notification, AVAudioMix input volumes.
// No sound is played: audio tracks are listed and keep their mix volume.
//
// Objects are reference counted (one reference at creation; Retain,
// Release). Threads: the main thread, but for the asset's probe.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Platform/CoreVideo/CoreMedia.h"

class MediaContainer;

// What the host gives the stand-ins; installed before any asset loads.
struct AVFoundationHost
{
    double (*currentTime)();  // seconds
    // From any thread: the call runs on the main thread at its next turn.
    void (*performOnMainThread)(void (*call)(void* argument), void* argument);
    void (*postNotification)(const char* name, const void* object);
};
void SetAVFoundationHost(const AVFoundationHost* host);
const AVFoundationHost& GetAVFoundationHost();

extern const char* const AVPlayerItemDidPlayToEndTimeNotification;
extern const char* const AVAudioSessionRouteChangeNotification;
extern const char* const AVMediaTypeVideo;
extern const char* const AVMediaTypeAudio;

struct AVError
{
    std::string localizedDescription;
    std::string localizedFailureReason;  // empty: none
};

class AVObject
{
public:
    void Retain() { m_References.fetch_add(1); }
    void Release();

protected:
    AVObject() = default;
    virtual ~AVObject() = default;
    template<class T>
    friend void DeleteWithLabel(T* ptr, int32_t label);

private:
    std::atomic<int32_t> m_References{1};
};

// Key-value observation: the key path, the new value (an object or null),
// the observer's context.
struct AVObservation
{
    const char* keyPath;
    const AVObject* object;
    int64_t newValue;  // "status": the status; "currentItem": non-zero when an item is set
    bool hasNewValue;  // false: NSNull
};
typedef void (*AVObserverCallback)(void* observer, const AVObservation& change, int64_t context);
enum : uint32_t
{
    kAVObservingNew = 1,
    kAVObservingInitial = 4,
};

class AVObservable : public AVObject
{
public:
    void AddObserver(void* observer, AVObserverCallback callback, const char* keyPath, uint32_t options,
                     int64_t context);
    void RemoveObserver(void* observer, const char* keyPath);

protected:
    void NotifyObservers(const char* keyPath);
    virtual AVObservation ValueForKeyPath(const char* keyPath) const = 0;

private:
    struct Entry
    {
        void* observer;
        AVObserverCallback callback;
        std::string keyPath;
        int64_t context;
    };
    std::vector<Entry> m_Observers;
};

struct AVAssetTrack
{
    int32_t trackID = 0;
    const char* mediaType = nullptr;
    float naturalWidth = 0.0f;
    float naturalHeight = 0.0f;
};

enum AVKeyValueStatus : int32_t
{
    AVKeyValueStatusUnknown = 0,
    AVKeyValueStatusLoading = 1,
    AVKeyValueStatusLoaded = 2,
    AVKeyValueStatusFailed = 3,
};

class AVURLAsset : public AVObject
{
public:
    // Null for an empty URL.
    static AVURLAsset* URLAssetWithURL(const std::string& url);
    const std::string& URL() const { return m_URL; }
    bool IsFileURL() const;
    // The completion runs on the main thread once the keys are loaded or
    // have failed; the asset is kept alive until then.
    void LoadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, void (*completion)(void* context),
                                         void* context);
    AVKeyValueStatus StatusOfValueForKey(const std::string& key, AVError* error) const;
    bool IsPlayable() const { return m_Playable; }
    std::vector<AVAssetTrack> TracksWithMediaType(const char* mediaType) const;
    CMTime Duration() const { return m_Duration; }
    // Loads whose completion has not run yet, over every asset (tests wait
    // for none).
    static int32_t GetLoadsInFlight();

private:
    AVURLAsset() = default;
    ~AVURLAsset() override;
    template<class T>
    friend T* NewAVObject();
    static void CompleteOnMainThread(void* asset);

    // What the probe found: written by the probe thread only, taken over on
    // the main thread once it has ended.
    struct ProbeResult
    {
        AVKeyValueStatus status = AVKeyValueStatusUnknown;
        AVError error;
        bool playable = false;
        std::vector<AVAssetTrack> tracks;
        CMTime duration = kCMTimeInvalid;
    };

    std::string m_URL;
    std::thread m_Probe;
    ProbeResult m_Probed;
    void (*m_Completion)(void*) = nullptr;
    void* m_CompletionContext = nullptr;
    std::vector<std::string> m_Keys;
    AVKeyValueStatus m_Status = AVKeyValueStatusUnknown;
    AVError m_Error;
    bool m_Playable = false;
    std::vector<AVAssetTrack> m_Tracks;
    CMTime m_Duration = kCMTimeInvalid;
};

class AVAudioMix : public AVObject
{
public:
    struct InputParameters
    {
        int32_t trackID;
        float volume;
    };
    static AVAudioMix* Create(const std::vector<InputParameters>& parameters);
    const std::vector<InputParameters>& GetInputParameters() const { return m_Parameters; }

private:
    AVAudioMix() = default;
    template<class T>
    friend T* NewAVObject();
    std::vector<InputParameters> m_Parameters;
};

enum AVPlayerItemStatus : int32_t
{
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2,
};

class AVPlayerItem : public AVObservable
{
public:
    static AVPlayerItem* PlayerItemWithAsset(AVURLAsset* asset);
    AVURLAsset* Asset() const { return m_Asset; }
    AVPlayerItemStatus Status() const { return m_Status; }
    const AVError& Error() const { return m_Error; }
    // Invalid until the item is ready.
    CMTime Duration() const { return m_Status == AVPlayerItemStatusReadyToPlay ? m_Asset->Duration() : kCMTimeInvalid; }
    void SetAudioMix(AVAudioMix* mix);
    AVAudioMix* GetAudioMix() const { return m_AudioMix; }

private:
    friend class AVPlayer;
    AVPlayerItem() = default;
    ~AVPlayerItem() override;
    template<class T>
    friend T* NewAVObject();
    AVObservation ValueForKeyPath(const char* keyPath) const override;
    // Opens the movie once and decodes its first picture: ready, or failed.
    void Prepare();

    AVURLAsset* m_Asset = nullptr;
    AVPlayerItemStatus m_Status = AVPlayerItemStatusUnknown;
    AVError m_Error;
    AVAudioMix* m_AudioMix = nullptr;
    bool m_PreparePending = false;
};

class AVPlayer : public AVObservable
{
public:
    static AVPlayer* PlayerWithPlayerItem(AVPlayerItem* item);
    AVPlayerItem* CurrentItem() const { return m_Item; }
    void ReplaceCurrentItemWithPlayerItem(AVPlayerItem* item);
    float Rate() const { return m_Rate; }
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    // The item's time: where the last seek or rate change left it, moved on
    // by the host clock at the rate, at most the item's duration.
    CMTime CurrentTime() const;
    void SeekToTime(CMTime time);
    void SetAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }
    // Called at the end of the current item as well as the notification
    // (the media stand-ins' own observers; null removes it).
    void SetEndCallback(void (*callback)(void* context), void* context)
    {
        m_EndCallback = callback;
        m_EndContext = context;
    }

private:
    AVPlayer() = default;
    ~AVPlayer() override;
    template<class T>
    friend T* NewAVObject();
    AVObservation ValueForKeyPath(const char* keyPath) const override;
    static void PrepareItemOnMainThread(void* player);
    static void WatchForEndOnMainThread(void* player);
    void ScheduleEndWatch();

    AVPlayerItem* m_Item = nullptr;
    float m_Rate = 0.0f;
    double m_AnchorMediaTime = 0.0;
    double m_AnchorClock = 0.0;
    bool m_AllowsExternalPlayback = true;
    bool m_WatchingForEnd = false;
    bool m_ReachedEnd = false;
    void (*m_EndCallback)(void*) = nullptr;
    void* m_EndContext = nullptr;
};

enum AVAssetReaderStatus : int32_t
{
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4,
};

class AVAssetReaderTrackOutput;

class AVAssetReader : public AVObject
{
public:
    // Null with the error set when the asset cannot be read.
    static AVAssetReader* AssetReaderWithAsset(AVURLAsset* asset, AVError* error);
    void SetTimeRange(CMTime start, CMTime duration);
    bool CanAddOutput(const AVAssetReaderTrackOutput* output) const;
    void AddOutput(AVAssetReaderTrackOutput* output);
    bool StartReading();
    void CancelReading();
    AVAssetReaderStatus Status() const { return m_Status; }
    const AVError& Error() const { return m_Error; }

private:
    friend class AVAssetReaderTrackOutput;
    AVAssetReader() = default;
    ~AVAssetReader() override;
    template<class T>
    friend T* NewAVObject();
    CMSampleBufferRef CopyNextSample();

    AVURLAsset* m_Asset = nullptr;
    AVAssetReaderTrackOutput* m_Output = nullptr;
    MediaContainer* m_Container = nullptr;
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    AVError m_Error;
    CMTime m_End = kCMTimeInvalid;
};

class AVAssetReaderTrackOutput : public AVObject
{
public:
    // BGRA frames of the track (the only output settings there are).
    static AVAssetReaderTrackOutput* Create(const AVAssetTrack& track);
    void SetAlwaysCopiesSampleData(bool copies) { m_AlwaysCopies = copies; }
    // The next frame (the caller's reference), null at the end.
    CMSampleBufferRef CopyNextSampleBuffer();
    const AVAssetTrack& Track() const { return m_Track; }

private:
    friend class AVAssetReader;
    AVAssetReaderTrackOutput() = default;
    template<class T>
    friend T* NewAVObject();
    AVAssetTrack m_Track;
    AVAssetReader* m_Reader = nullptr;  // not retained: the reader keeps the output
    bool m_AlwaysCopies = true;
};

// The shared audio session: active or not (no sound is played).
void AVAudioSessionSetActive(bool active);
bool AVAudioSessionIsActive();
