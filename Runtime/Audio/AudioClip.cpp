#include "Runtime/Audio/AudioClip.h"

#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptCache.h"
#include "Runtime/Audio/ScriptBufferSet.h"
#include "Runtime/Audio/SoundThreadAttachment.h"
#include "Runtime/Audio/sound/SoundErrors.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/WebRequest/WWW.h"

IMPLEMENT_OBJECT_CLASS(AudioClip, false)

template void AudioClip::Transfer<BinaryWrite>(BinaryWrite&);
template void AudioClip::Transfer<BinaryRead>(BinaryRead&);
template void AudioClip::Transfer<ReferenceRemap>(ReferenceRemap&);
template void AudioClip::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void AudioClip::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void AudioClip::Transfer<VersionedRead>(VersionedRead&);

namespace
{
constexpr const char* kSourceFile = "Runtime/Audio/AudioClip";

// Guards every clip's movie queue: decoders fill it on their threads, the
// library's stream thread drains it.
Mutex& QueueMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

bool IsTrackerType(int32_t type)
{
    return type == FMOD_SOUND_TYPE_IT || type == FMOD_SOUND_TYPE_MOD || type == FMOD_SOUND_TYPE_S3M ||
           type == FMOD_SOUND_TYPE_XM;
}

void LogNotLegacy(const char* signature)
{
    ErrorString(FormatString("Trying to call %s on non-legacy AudioClip!", signature));
}
} // namespace

int32_t GetAudioTypeFromURL(const char* url)
{
    if (url == nullptr)
        return FMOD_SOUND_TYPE_UNKNOWN;
    std::string extension = GetPathNameExtension(url);
    ToLowerASCII(extension);
    struct Entry { const char* extension; int32_t type; };
    static const Entry kTypes[] = {
        {"ogg", FMOD_SOUND_TYPE_OGGVORBIS}, {"mp2", FMOD_SOUND_TYPE_MPEG}, {"mp3", FMOD_SOUND_TYPE_MPEG},
        {"wav", FMOD_SOUND_TYPE_WAV},       {"it", FMOD_SOUND_TYPE_IT},    {"xm", FMOD_SOUND_TYPE_XM},
        {"s3m", FMOD_SOUND_TYPE_S3M},       {"mod", FMOD_SOUND_TYPE_MOD},
    };
    for (const Entry& entry : kTypes)
        if (extension == entry.extension)
            return entry.type;
    return FMOD_SOUND_TYPE_UNKNOWN;
}

bool IsAudioTypeSupportedForURL(const char* url)
{
    const int32_t type = GetAudioTypeFromURL(url);
    return type != FMOD_SOUND_TYPE_UNKNOWN && type != FMOD_SOUND_TYPE_OGGVORBIS;
}

AudioClip::AudioClip(int32_t memoryLabel, int32_t creationMode) : SampleClip(memoryLabel, creationMode) {}

AudioClip::~AudioClip()
{
    // A preloaded instance read but never awakened (the load was abandoned).
    if (preloadedInstance != nullptr)
        TAVIX_DELETE(preloadedInstance, kMemAudio);
    if (legacyData != nullptr)
    {
        // CleanupBeforeDestroy detaches a download; a clip deleted without
        // it still must not keep one alive.
        if (legacyData->download != nullptr)
        {
            legacyData->download->SetAudioClip(nullptr);
            legacyData->download->Release();
        }
        TAVIX_DELETE(legacyData, kMemAudio);
    }
}

AudioClip::LegacyData* AudioClip::CreateLegacyData()
{
    if (legacyData == nullptr)
        legacyData = TAVIX_NEW(LegacyData, kMemAudio)();
    return legacyData;
}

void AudioClip::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_LoadType < kDecompressOnLoad || m_LoadType > kStreaming)
    {
        ErrorStringObject(FormatString("AudioClip '%s' has an unknown load type (%d): it is decompressed on load.",
                                       GetName(), m_LoadType),
                          GetInstanceID());
        m_LoadType = kDecompressOnLoad;
    }
}

void AudioClip::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    if (!m_PreloadAudioData || m_Resource.m_Source.empty() || preloadedInstance != nullptr || IsAudioDisabled())
        return;
    CreateSoundInstance(m_Resource.m_Source.c_str(), GetMode(), this, m_Resource.m_Size, m_Resource.m_Offset,
                        nullptr, &preloadedInstance);
}

void AudioClip::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    SoundHandle::Instance* instance = preloadedInstance;
    preloadedInstance = nullptr;
    SoundManager* manager = GetSoundManager();
    if ((awakeMode & 2) == 0 || instance == nullptr || manager == nullptr)
    {
        // Nobody takes an instance read for another awakening (or after the
        // sound system went away): it goes, and a plain awakening loads.
        if (instance != nullptr)
            TAVIX_DELETE(instance, kMemAudio);
        if ((awakeMode & 2) == 0)
            LoadSound();
        return;
    }
    m_Sound = manager->IntegrateFMODSound(instance, m_Resource, GetStreamKind(), m_SubsoundIndex,
                                          SoundHandle::Opening);
}

void AudioClip::CleanupBeforeDestroy()
{
    m_Sound.Release();
    if (legacyData != nullptr && legacyData->download != nullptr)
    {
        legacyData->download->SetAudioClip(nullptr);
        legacyData->download->Release();
        legacyData->download = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

bool AudioClip::LoadSound()
{
    if (IsAudioDisabled())
        return false;
    m_Sound.Release();
    m_Sound = CreateUserSound();
    return m_Sound.IsValid();
}

SoundHandle AudioClip::CreateUserSound()
{
    if (IsAudioDisabled())
        return SoundHandle();
    AudioManager& audio = GetAudioManager();
    SoundManager* manager = GetSoundManager();
    if (legacyData != nullptr && legacyData->external && manager != nullptr)
    {
        SoundHandle::Instance* instance = nullptr;
        if (legacyData->download != nullptr)
        {
            // A sample needs the whole download; a stream reads it as it arrives.
            if (!legacyData->streamDownload && !legacyData->download->IsDownloadDone())
                return SoundHandle();
            instance = audio.CreateFMODSoundFromWWW(legacyData->download, legacyData->audioType, legacyData->format,
                                                    m_Frequency, m_Channels, legacyData->streamDownload,
                                                    legacyData->compressedDownload, this);
        }
        else if (legacyData->movie != nullptr)
        {
            instance = audio.CreateFMODSoundFromMovie(this);
        }
        return manager->GetHandleFromFMODSound(instance, 0, this);
    }
    if (legacyData != nullptr && legacyData->scriptCreated != 0 && manager != nullptr)
        return CreateScriptSound(*manager);
    CreateSound();
    return m_Sound;
}

SoundHandle AudioClip::CreateScriptSound(SoundManager& manager)
{
    LegacyData& legacy = *legacyData;
    if (legacy.pcmReaderMethod == nullptr || legacy.pcmSetPositionMethod == nullptr)
    {
        if (const AudioScriptCache* cache = GetAudioScriptCache())
        {
            if (legacy.pcmReaderMethod == nullptr)
                legacy.pcmReaderMethod = cache->invokePCMReaderCallback;
            if (legacy.pcmSetPositionMethod == nullptr)
                legacy.pcmSetPositionMethod = cache->invokePCMSetPositionCallback;
        }
    }
    if (legacy.scriptDomain == nullptr)
        legacy.scriptDomain = ScriptingGetDomain();

    // The library takes a 32-bit byte length: a larger (or negative) one
    // would open a sound of another length.
    const int64_t lengthBytes = int64_t(m_Channels) * int64_t(legacy.lengthSamples) * 4;
    if (m_Channels <= 0 || legacy.lengthSamples <= 0 || lengthBytes > int64_t(UINT32_MAX))
    {
        ErrorStringObject(FormatString("AudioClip '%s' cannot be filled by script: %d channels of %d samples.",
                                       GetName(), m_Channels, legacy.lengthSamples),
                          GetInstanceID());
        m_Sound.Release();
        return SoundHandle();
    }
    FMOD_CREATESOUNDEXINFO exinfo;
    std::memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    exinfo.suggestedsoundtype = FMOD_SOUND_TYPE(legacy.audioType);
    exinfo.format = FMOD_SOUND_FORMAT(legacy.format);
    exinfo.defaultfrequency = m_Frequency;
    exinfo.numchannels = m_Channels;
    exinfo.length = unsigned(lengthBytes);
    exinfo.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
    exinfo.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    const FMOD_MODE mode = FMOD_OPENUSER | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL |
                           (legacy.streamFromScript ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE);
    CheckSoundResult(manager.CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this), kSourceFile, __LINE__,
                     "GetSoundManager()->CreateSoundInternal (GetName(), mode, &exinfo, m_Sound, 0, this)");
    return m_Sound;
}

SoundChannel AudioClip::CreateChannel(bool paused, uint64_t startClock)
{
    if (IsAudioDisabled())
        return SoundChannel();
    if (!m_Sound.IsValid())
    {
        // A downloaded sample gets no sound while it downloads and nothing
        // asks again later: the first play after it finished makes it.
        if (legacyData != nullptr && legacyData->external)
            LoadSound();
        else
            CreateSound();
    }
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (channel.IsValid() && startClock != 0)
        CheckSoundResult(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(startClock >> 32),
                                           unsigned(startClock & 0xFFFFFFFFu)),
                         kSourceFile, __LINE__,
                         "channel->setDelay (FMOD_DELAYTYPE_DSPCLOCK_START, Tavix_HiWord(startTime), "
                         "Tavix_LoWord(startTime))");
    return channel;
}

float AudioClip::GetLength() const
{
    if (IsAudioDisabled() || legacyData == nullptr)
        return m_Length;
    if (legacyData->movie != nullptr)
        return 0.0f;
    const SoundHandleAPI* sound = m_Sound.operator->();
    return sound != nullptr ? sound->GetLengthMS() * 0.001f : 0.0f;
}

bool AudioClip::InitStream(WWW* download, const void* movie, bool stream, bool compressed, int32_t audioType)
{
    LegacyData* legacy = CreateLegacyData();
    if (download != nullptr)
    {
        const std::string url = download->GetUrl();
        const int32_t type = audioType != FMOD_SOUND_TYPE_UNKNOWN ? audioType : GetAudioTypeFromURL(url.c_str());
        if (type == FMOD_SOUND_TYPE_UNKNOWN)
        {
            ErrorStringObject(FormatString("Unable to determine the audio type from the URL (%s) . Please specify "
                                           "the type.",
                                           url.c_str()),
                              GetInstanceID());
            return false;
        }
        if (stream && IsTrackerType(type))
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                              "downloaded before they can play.",
                              GetInstanceID());
            return false;
        }
        if (type == FMOD_SOUND_TYPE_OGGVORBIS)
        {
            std::string extension = GetPathNameExtension(url);
            ToLowerASCII(extension);
            ErrorStringObject(FormatString("Streaming of '%s' on this platform is not supported", extension.c_str()),
                              GetInstanceID());
            return false;
        }
        legacy->audioType = type;
        legacy->download = download;
        download->SetAudioClip(this);
        download->Retain();
        legacy->external = true;
        legacy->streamDownload = stream;
        legacy->compressedDownload = compressed;
        {
            Mutex::AutoLock lock(QueueMutex());
            legacy->queuedData.reserve(65536);
        }
        LoadSound();
    }
    if (movie != nullptr)
    {
        legacy->movie = movie;
        legacy->external = true;
        LoadSound();
    }
    return true;
}

bool AudioClip::GetQueuedAudioData(void** destination, unsigned int byteCount)
{
    if (legacyData == nullptr)
    {
        LogNotLegacy("bool AudioClip::GetQueuedAudioData(void **, unsigned int)");
        return false;
    }
    if (destination == nullptr || *destination == nullptr)
        return false;
    Mutex::AutoLock lock(QueueMutex());
    auto& queue = legacyData->queuedData;
    if (queue.size() < byteCount)
        return false;
    std::memcpy(*destination, queue.data(), byteCount);
    queue.erase(queue.begin(), queue.begin() + byteCount);
    return true;
}

void AudioClip::QueueAudioData(const void* data, size_t byteCount)
{
    if (data == nullptr || byteCount == 0)
        return;
    LegacyData* legacy = CreateLegacyData();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    Mutex::AutoLock lock(QueueMutex());
    legacy->queuedData.insert(legacy->queuedData.end(), bytes, bytes + byteCount);
}

FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND* sound, void* data, unsigned int datalen)
{
    void* userData = nullptr;
    if (sound == nullptr || reinterpret_cast<FMOD::Sound*>(sound)->getUserData(&userData) != FMOD_OK)
        return FMOD_ERR_FILE_NOTFOUND;
    SoundHandle::Instance* instance = SoundUserDataGeneric::GetOwner<SoundHandle::Instance>(userData);
    AudioClip* clip = instance != nullptr ? static_cast<AudioClip*>(instance->GetClip()) : nullptr;
    if (clip == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    if (clip->legacyData == nullptr)
    {
        LogNotLegacy("static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, unsigned int)");
        return FMOD_ERR_FILE_NOTFOUND;
    }
    return clip->GetQueuedAudioData(&data, datalen) ? FMOD_OK : FMOD_ERR_NOTREADY;
}

namespace
{
// The clip a library sound's user data names (null when the record is not a
// sound instance's).
AudioClip* ClipOfSound(FMOD_SOUND* sound)
{
    void* userData = nullptr;
    if (sound == nullptr || reinterpret_cast<FMOD::Sound*>(sound)->getUserData(&userData) != FMOD_OK)
        return nullptr;
    SoundHandle::Instance* instance = SoundUserDataGeneric::GetOwner<SoundHandle::Instance>(userData);
    return instance != nullptr ? static_cast<AudioClip*>(instance->GetClip()) : nullptr;
}

// Calls one of the clip's script methods on its script object with the
// arguments given; false when it could not be called or threw (logged for
// the clip).
bool InvokeClipScript(AudioClip& clip, ScriptingInvocation& invocation)
{
    invocation.object = GetOrCreateScriptingWrapper(&clip);
    invocation.objectInstanceID = clip.GetInstanceID();
    if (invocation.object == nullptr || !invocation.Check())
        return false;
    ScriptingException* exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}
}

FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND* sound, void* data, unsigned int datalen)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_EOF;
    LegacyData* legacy = clip->legacyData;
    if (legacy == nullptr)
    {
        LogNotLegacy("static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)");
        return FMOD_ERR_FILE_EOF;
    }
    AudioManager* manager = GetAudioManagerPtr();
    if (data == nullptr || datalen < sizeof(float) || legacy->pcmReaderMethod == nullptr || manager == nullptr ||
        !AttachSoundThreadToScripts(legacy->scriptDomain))
        return FMOD_OK;
    // Whole floats only: a trailing partial one stays as the library had it.
    const int32_t count = int32_t(datalen / sizeof(float));
    ScriptBufferSet& buffers = manager->GetScriptBufferSet();
    Mutex::AutoLock lock(buffers.pcmLock);
    ScriptingArray* array = buffers.GetPCMArray(count);
    const float* samples =
        array != nullptr ? static_cast<const float*>(ScriptingArrayElementAddress(array, 0, int32_t(sizeof(float))))
                         : nullptr;
    if (samples == nullptr)
        return FMOD_OK;
    ScriptingInvocation invocation(legacy->pcmReaderMethod);
    invocation.Arguments().AddArray(reinterpret_cast<ScriptingObjectPtr>(array));
    if (InvokeClipScript(*clip, invocation))
        std::memcpy(data, samples, size_t(count) * sizeof(float));
    return FMOD_OK;
}

FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND* sound, int, unsigned int position, FMOD_TIMEUNIT)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    LegacyData* legacy = clip->legacyData;
    if (legacy == nullptr)
    {
        LogNotLegacy("static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, "
                     "FMOD_TIMEUNIT)");
        return FMOD_ERR_FILE_COULDNOTSEEK;
    }
    if (legacy->pcmSetPositionMethod == nullptr || !AttachSoundThreadToScripts(legacy->scriptDomain))
        return FMOD_OK;
    ScriptingInvocation invocation(legacy->pcmSetPositionMethod);
    invocation.Arguments().AddInt(int32_t(position));
    InvokeClipScript(*clip, invocation);
    return FMOD_OK;
}

bool AudioClip::ReloadFromDisk()
{
    m_ModifiedClipNode.RemoveFromList();
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (persistent == nullptr)
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", GetInstanceID());
        return false;
    }
    return persistent->ReloadFromDisk(this);
}

// ---------------------------------------------------------------------------
// The sound manager's view of clips

namespace
{
int32_t ClipInstanceID(const SampleClip* clip) { return clip->GetInstanceID(); }
void ClipFormat(const SampleClip* clip, int32_t* compressionFormat, float* lengthSeconds, int32_t* frequency)
{
    *compressionFormat = clip->m_CompressionFormat;
    *lengthSeconds = clip->m_Length;
    *frequency = clip->m_Frequency;
}
ListNode<SampleClip>* ClipModifiedNode(SampleClip* clip) { return &clip->GetModifiedClipNode(); }
SoundHandle::Instance* ClipSoundInstance(SampleClip* clip) { return clip->m_Sound.GetInstance(); }
bool ClipLoadedOnDemand(SampleClip* clip) { return clip->dynamicallyLoaded && !clip->m_PreloadAudioData; }
void ClipUnload(SampleClip* clip) { clip->UnloadAudioData(); }
void ClipReload(SampleClip* clip)
{
    if (AudioClip* audioClip = dynamic_object_cast<AudioClip>(static_cast<Object*>(clip)))
        audioClip->ReloadFromDisk();
}
} // namespace

void AudioClip::InstallSoundManagerSeams()
{
    SoundManagerSeams& seams = Seam<SoundManagerSeams>();
    if (seams.getClipInstanceID == nullptr)
        seams.getClipInstanceID = &ClipInstanceID;
    if (seams.getClipFormat == nullptr)
        seams.getClipFormat = &ClipFormat;
    if (seams.getModifiedClipNode == nullptr)
        seams.getModifiedClipNode = &ClipModifiedNode;
    if (seams.getClipSoundInstance == nullptr)
        seams.getClipSoundInstance = &ClipSoundInstance;
    if (seams.isClipLoadedOnDemand == nullptr)
        seams.isClipLoadedOnDemand = &ClipLoadedOnDemand;
    if (seams.unloadClipAudioData == nullptr)
        seams.unloadClipAudioData = &ClipUnload;
    if (seams.reloadClip == nullptr)
        seams.reloadClip = &ClipReload;
}

// ---------------------------------------------------------------------------
// Download file callbacks (library threads)

namespace
{
struct DownloadCursor
{
    WWW* download;
    uint32_t position;
    uint32_t estimatedSize;
};

// Locks the download's received bytes for the scope.
struct PartialDataLock
{
    explicit PartialDataLock(WWW* www) : download(www) { download->LockPartialData(); }
    ~PartialDataLock() { download->UnlockPartialData(); }
    WWW* download;
};
} // namespace

FMOD_RESULT AudioClipDownloadOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    WWW* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (download == nullptr || fileSize == nullptr || handle == nullptr || userData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    uint64_t downloaded = 0;
    float progress = 0.0f;
    {
        PartialDataLock lock(download);
        downloaded = download->GetPartialSize();
        progress = download->GetProgress();
    }
    if (downloaded == 0)
        return FMOD_ERR_NOTREADY;
    // The whole size is estimated from the part received so far; a progress
    // that cannot say (0, negative, not finite) leaves the part received.
    double estimate = double(downloaded);
    if (progress > 0.0f && progress <= 1.0f)
        estimate = double(downloaded) / double(progress);
    const uint32_t estimated = estimate >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(estimate);
    DownloadCursor* cursor = TAVIX_NEW(DownloadCursor, kMemAudio)(DownloadCursor{download, 0, estimated});
    if (cursor == nullptr)
        return FMOD_ERR_MEMORY;
    *handle = download;
    *userData = cursor;
    *fileSize = estimated;
    return FMOD_OK;
}

FMOD_RESULT AudioClipDownloadClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DownloadCursor* cursor = static_cast<DownloadCursor*>(userData);
    if (cursor != nullptr)
        TAVIX_DELETE(cursor, kMemAudio);
    return FMOD_OK;
}

FMOD_RESULT AudioClipDownloadRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                  void* userData)
{
    DownloadCursor* cursor = static_cast<DownloadCursor*>(userData);
    if (handle == nullptr || cursor == nullptr || (buffer == nullptr && size != 0))
        return FMOD_ERR_INVALID_PARAM;
    WWW* download = static_cast<WWW*>(handle);
    unsigned int copied = 0;
    {
        PartialDataLock lock(download);
        const uint64_t downloaded = download->GetPartialSize();
        if (downloaded < cursor->position)
            return FMOD_ERR_NOTREADY;
        const uint64_t available = downloaded - cursor->position;
        copied = available < size ? unsigned(available) : size;
        const uint8_t* data = download->GetPartialData();
        if (copied != 0 && data == nullptr)
            return FMOD_ERR_NOTREADY;
        if (copied != 0)
            std::memcpy(buffer, data + cursor->position, copied);
    }
    cursor->position += copied;
    if (bytesRead != nullptr)
        *bytesRead = copied;
    return copied < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT AudioClipDownloadSeek(void* handle, unsigned int position, void* userData)
{
    DownloadCursor* cursor = static_cast<DownloadCursor*>(userData);
    if (handle == nullptr || cursor == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    WWW* download = static_cast<WWW*>(handle);
    uint64_t downloaded = 0;
    {
        PartialDataLock lock(download);
        downloaded = download->GetPartialSize();
    }
    if (position > downloaded || position > cursor->estimatedSize)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    cursor->position = position;
    return FMOD_OK;
}
