// Sound handles: counted references, disposal when the last outside handle
// goes, reads of an empty or gone instance.
#include <gtest/gtest.h>

#include "Runtime/Audio/sound/SoundHandle.h"
#include "tests/Audio/Sound/SoundTestFixture.h"

namespace
{
using SoundHandleTest = SoundFixture;

TEST_F(SoundHandleTest, CopiesAndAssignmentsCountReferences)
{
    SoundHandle::SharedData* block = m_Instance->m_SharedData;
    EXPECT_EQ(1, block->GetRefCount());  // the instance's own
    {
        SoundHandle a(m_Instance);
        SoundHandle b = a;
        SoundHandle c;
        c = b;
        const SoundHandle& sameHandle = c;
        c = sameHandle;
        EXPECT_EQ(4, block->GetRefCount());
        b.Release();
        EXPECT_FALSE(b.IsValid());
        EXPECT_EQ(3, block->GetRefCount());
        EXPECT_EQ(m_Instance, c.operator->());
        EXPECT_FALSE(m_Instance->m_Disposed);
    }
    EXPECT_EQ(1, block->GetRefCount());
}

// Only a sound whose open has finished is disposed when its last outside
// handle goes; the disposal happens once, whichever handle goes last.
TEST_F(SoundHandleTest, LastOutsideHandleDisposesAFinishedSoundOnce)
{
    struct Case
    {
        SoundHandle::LoadState state;
        bool disposed;
    };
    const Case cases[] = {{SoundHandle::Opening, false},
                          {SoundHandle::OpeningSubSound, false},
                          {SoundHandle::Loaded, true},
                          {SoundHandle::Failed, true}};
    for (const Case& c : cases)
    {
        SoundHandle::Instance* instance = MakeLoadedInstance(nullptr);
        instance->m_LoadState = c.state;
        SoundHandle first(instance);
        SoundHandle second = first;
        first.Release();
        EXPECT_FALSE(instance->m_Disposed) << c.state;
        second = SoundHandle();
        EXPECT_EQ(c.disposed, instance->m_Disposed) << c.state;
        EXPECT_EQ(c.disposed, m_Manager->m_DisposedInstances.back() == instance) << c.state;
    }
    const size_t disposed = m_Manager->m_DisposedInstances.size_slow();
    SoundHandle again(m_Manager->m_DisposedInstances.back());
    again.Release();
    m_Manager->DisposeSound(m_Manager->m_DisposedInstances.back());
    EXPECT_EQ(disposed, m_Manager->m_DisposedInstances.size_slow());
}

TEST_F(SoundHandleTest, EmptyAndGoneInstancesReadAsEmpty)
{
    SoundHandle empty;
    EXPECT_EQ(nullptr, empty.operator->());
    EXPECT_EQ(SoundHandle::None, empty.GetLoadState());
    EXPECT_FALSE(SoundChannel().IsValid());

    SoundHandle handle(m_Instance);
    EXPECT_EQ(SoundHandle::Loaded, handle->GetLoadState());
    EXPECT_FLOAT_EQ(200.0f, handle->GetLengthMS());  // 4410 samples at 22050 Hz
    m_Instance->m_LoadState = SoundHandle::OpeningSubSound;
    EXPECT_EQ(0.0f, handle->GetLengthMS());
    m_Instance->m_LoadState = SoundHandle::Loaded;

    SoundChannel channel = MakePending(m_Instance);
    handle.Release();
    m_Manager->DisposeSound(m_Instance);
    SoundHandle kept(m_Instance);
    TAVIX_DELETE(m_Instance, kMemAudio);
    m_Instance = nullptr;
    EXPECT_EQ(nullptr, kept.operator->());
    EXPECT_EQ(SoundHandle::None, kept.GetLoadState());
    // The pending record went with its sound.
    EXPECT_FALSE(channel.IsValid());
    EXPECT_TRUE(m_Manager->m_ChannelInstances.empty());
}

TEST_F(SoundHandleTest, UpdateChannelsVisitsEveryRecordInOrder)
{
    // Records that waited for their position are all retried, the first
    // included, even when a record before them goes meanwhile.
    SoundChannel a = MakePending(m_Instance);
    SoundChannel b = MakeAttached(m_Instance);
    SoundChannel c = MakeAttached(m_Instance);
    for (SoundChannel* channel : {&b, &c})
    {
        (*channel)->m_Buffer.position_pcm = 30;
        (*channel)->m_Buffer.MarkB(SoundChannelInstance::kDirtyPositionPCM);
    }
    FMOD_Journal_Start();
    m_Manager->UpdateChannels();
    const std::vector<std::string> expected = {"setPosition(30, 2)", "setPosition(30, 2)"};
    EXPECT_EQ(expected, TakeCalls());
    EXPECT_EQ(0, b->m_Buffer.dirtyB & SoundChannelInstance::kDirtyPositionPCM);
    EXPECT_EQ(0, c->m_Buffer.dirtyB & SoundChannelInstance::kDirtyPositionPCM);
}
}
