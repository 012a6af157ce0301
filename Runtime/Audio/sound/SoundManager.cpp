#include "Runtime/Audio/sound/SoundManager.h"

#include "Runtime/Audio/sound/CheckMainThread.h"

namespace
{
SoundManager* s_SoundManager = nullptr;
}

SoundManager* GetSoundManager()
{
    TAVIX_CHECK_MAIN_THREAD();
    return s_SoundManager;
}

void SetSoundManager(SoundManager* manager)
{
    TAVIX_CHECK_MAIN_THREAD();
    s_SoundManager = manager;
}

SoundManager::SoundManager()
{
    TAVIX_CHECK_MAIN_THREAD();
}

SoundManager::~SoundManager()
{
    TAVIX_CHECK_MAIN_THREAD();
    while (SoundHandle::Instance* instance = m_LoadingInstances.front())
    {
        instance->m_Node.RemoveFromList();
        DisposeSound(instance);
    }
    while (SoundHandle::Instance* instance = m_LoadedInstances.front())
    {
        instance->m_Node.RemoveFromList();
        DisposeSound(instance);
    }
    while (SoundHandle::Instance* instance = m_DisposedInstances.front())
        TAVIX_DELETE(instance, kMemAudio);
    // Records of no instance (made for an empty handle) are all that is left.
    while (SoundChannelInstance* record = m_ChannelInstances.front())
    {
        if (record->m_FMODChannel != nullptr)
        {
            record->m_FMODChannel->setUserData(nullptr);
            record->m_FMODChannel->stop();
        }
        TAVIX_DELETE(record, kMemAudio);
    }
    m_ModifiedClips.clear();
}

void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    TAVIX_CHECK_MAIN_THREAD();
    if (instance == nullptr || instance->m_Disposed)
        return;
    m_DisposedInstances.push_back(instance->m_Node);
    instance->m_Disposed = true;
}

void SoundManager::UpdateChannels()
{
    TAVIX_CHECK_MAIN_THREAD();
    // The successor first: an update may end a record.
    for (ListNode<SoundChannelInstance>* node = m_ChannelInstances.begin(); node != m_ChannelInstances.end();)
    {
        ListNode<SoundChannelInstance>* next = node->GetNext();
        node->GetOwner()->Update();
        node = next;
    }
}
