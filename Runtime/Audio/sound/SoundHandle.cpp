#include "Runtime/Audio/sound/SoundHandle.h"

#include "Runtime/Audio/sound/CheckMainThread.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundErrors.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Time/TimeSinceStartup.h"

namespace
{
const char kFile[] = "Runtime/Audio/sound/SoundManager";
}

// ---------------------------------------------------------------------------
// SoundHandle

SoundHandle::SoundHandle(Instance* instance) : m_Data(nullptr)
{
    if (instance != nullptr && instance->m_SharedData != nullptr)
    {
        m_Data = instance->m_SharedData;
        m_Data->AddRef();
    }
}

// No thread check: loading threads copy handles.
SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    TAVIX_CHECK_MAIN_THREAD();
    // Read before dropping: other may be this handle.
    SharedData* data = other.m_Data;
    if (data != nullptr)
        data->AddRef();
    Drop();
    m_Data = data;
    return *this;
}

SoundHandle::~SoundHandle()
{
    // An empty handle touches nothing: the objects holding one (clips) may
    // be deleted by a batch on another thread after their clean-up.
    if (m_Data == nullptr)
        return;
    TAVIX_CHECK_MAIN_THREAD();
    Drop();
}

void SoundHandle::Release()
{
    TAVIX_CHECK_MAIN_THREAD();
    Drop();
}

// While the block names an instance, the instance holds its own reference,
// so the block outlives this Release and the instance may be asked whether
// anyone else still wants it.
void SoundHandle::Drop()
{
    SharedData* data = m_Data;
    if (data == nullptr)
        return;
    m_Data = nullptr;
    Instance* instance = data->GetTarget();
    data->Release();
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

SoundHandleAPI* SoundHandle::operator->() const
{
    TAVIX_CHECK_MAIN_THREAD();
    return GetInstance();
}

SoundHandle::LoadState SoundHandle::GetLoadState() const
{
    const Instance* instance = GetInstance();
    return instance != nullptr ? instance->GetLoadState() : None;
}

// ---------------------------------------------------------------------------
// SoundHandleAPI

SoundHandle::LoadState SoundHandleAPI::GetLoadState() const
{
    TAVIX_CHECK_MAIN_THREAD();
    return static_cast<const SoundHandle::Instance*>(this)->m_LoadState;
}

float SoundHandleAPI::GetLengthMS() const
{
    TAVIX_CHECK_MAIN_THREAD();
    const SoundHandle::Instance* instance = static_cast<const SoundHandle::Instance*>(this);
    if (instance->m_LoadState != SoundHandle::Loaded || instance->m_Sound == nullptr)
        return 0.0f;
    unsigned int length = 0;
    if (CheckSoundResult(instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_MS), kFile, __LINE__,
                         "instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_MS)") != FMOD_OK)
        return 0.0f;
    return static_cast<float>(length);
}

// ---------------------------------------------------------------------------
// SoundHandle::Instance

SoundHandle::Instance::Instance(FMOD_MODE mode, SampleClip* clip)
    : m_Node(this),
      m_LoadState((mode & FMOD_NONBLOCKING) != 0 ? Opening : OpeningSubSound),
      m_Mode(mode),
      m_Clip(clip),
      m_RingPrevious(this),
      m_RingNext(this),
      m_SharedData(WeakPtrSharedData::Create<Instance>(kMemAudio, this))
{
    m_UserData.Set(this);
}

void SoundHandle::Instance::DetachHandlesAndRing()
{
    if (m_SharedData != nullptr)
    {
        m_SharedData->ClearTarget();
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
    m_RingPrevious->m_RingNext = m_RingNext;
    m_RingNext->m_RingPrevious = m_RingPrevious;
    m_RingPrevious = m_RingNext = this;
}

SoundHandle::Instance::~Instance()
{
    // An instance that never joined a list has no channel either: a failed
    // open on a loading thread is destroyed there, touching nothing shared.
    if (m_Node.IsInList() || !m_Channels.empty())
        TAVIX_CHECK_MAIN_THREAD();
    // A record that was cancelled while pending has no library channel and
    // is destroyed here; stopping a playing one makes the library's end
    // callback destroy it at once. One whose library channel refused to stop
    // (or a pending one the library never started) is destroyed directly.
    const double loopStart = m_Channels.empty() ? 0.0 : GetTimeSinceStartup();
    while (!m_Channels.empty())
    {
        CheckStuckInLoop(loopStart, kFile, 112);
        SoundChannelInstance* channel = m_Channels.front();
        if (!channel->m_Cancelled)
        {
            SoundChannel::SharedData* block = channel->GetSharedData();
            block->AddRef();
            channel->Stop();
            channel = block->GetTarget();
            block->Release();
            if (channel == nullptr)
                continue;
            if (!channel->m_Cancelled && channel->m_FMODChannel != nullptr)
                channel->m_FMODChannel->setUserData(nullptr);
        }
        SoundChannelInstance::Destroy(channel);
    }

    // Dispose has already done this; a second time finds nothing to do.
    DetachHandlesAndRing();

    if (m_FSB != nullptr)
        CheckSoundResult(m_FSB->release(), kFile, __LINE__, "m_FSB->release()");
    else if (m_Sound != nullptr)
        CheckSoundResult(m_Sound->release(), kFile, __LINE__, "m_Sound->release()");
    m_FSB = m_Sound = nullptr;

    m_Node.RemoveFromList();
    m_Channels.clear();
    m_PendingChannels.clear();
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    TAVIX_CHECK_MAIN_THREAD();
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() != 1)
        return;
    if (m_LoadState != Loaded && m_LoadState != Failed)
        return;
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

// ---------------------------------------------------------------------------
// SoundChannel

SoundChannel::SoundChannel(SharedData* data) : m_Data(data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundChannel::SoundChannel(const SoundChannel& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = other.m_Data;
    return *this;
}

SoundChannel::~SoundChannel()
{
    if (m_Data != nullptr)
        m_Data->Release();
}

void SoundChannel::Release()
{
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = nullptr;
}

SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    TAVIX_CHECK_MAIN_THREAD();
    SoundChannelInstance* record = SoundChannelInstance::Make(sound, paused);
    return SoundChannel(record->GetSharedData());
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    TAVIX_CHECK_MAIN_THREAD();
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == Failed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}
