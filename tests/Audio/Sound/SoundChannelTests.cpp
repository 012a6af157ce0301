// Channel records: buffered settings and their order at attach, the
// immediate path, retried positions, stopping and the end callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "Runtime/Audio/sound/SoundChannel.h"
#include "tests/Audio/Sound/SoundTestFixture.h"

namespace
{
using SoundChannelTest = SoundFixture;

// The tags are pinned as literals, so a change in how they are made shows up here. GetOwner
// compares the tag before it hands out the owner, which lets code holding an untyped user data
// pointer tell a channel record from a sound.
TEST_F(SoundChannelTest, UserDataTagsAreTheCrcOfTheOwnerTypeTexts)
{
    EXPECT_EQ(0xB063B0DAu, SoundUserDataGeneric::GetTag<SoundChannelInstance>());
    EXPECT_EQ(0x56B3ECB8u, SoundUserDataGeneric::GetTag<SoundHandle::Instance>());

    SoundChannel channel = MakePending(m_Instance);
    EXPECT_EQ(channel.operator->(), SoundUserDataGeneric::GetOwner<SoundChannelInstance>(&channel->m_UserData));
    EXPECT_EQ(m_Instance, SoundUserDataGeneric::GetOwner<SoundHandle::Instance>(&m_Instance->m_UserData));
    // A reader refuses user data of the other kind, and none.
    EXPECT_EQ(nullptr, SoundUserDataGeneric::GetOwner<SoundChannelInstance>(&m_Instance->m_UserData));
    EXPECT_EQ(nullptr, SoundUserDataGeneric::GetOwner<SoundHandle::Instance>(&channel->m_UserData));
    EXPECT_EQ(nullptr, SoundUserDataGeneric::GetOwner<SoundChannelInstance>(nullptr));
}

// Without a library channel the setters write to m_Buffer and mark what they wrote in dirtyA or
// dirtyB, and the getters answer from the same buffer. The journal records library calls, so it
// has to stay empty to the end of this part.
TEST_F(SoundChannelTest, PendingRecordStoresAndMarksWithoutTheLibrary)
{
    SoundChannel channel = MakePending(m_Instance);
    SoundChannelInstance::ParameterBuffer& buffer = channel->m_Buffer;
    FMOD_Journal_Start();

    EXPECT_EQ(FMOD_OK, channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 7, 9));
    // Delay type 2 marks 0x04 and 0x40, the same pair that type 0 has at 0x01 and 0x10 in the
    // attach test below.
    EXPECT_EQ(0x8044, buffer.dirtyB);
    EXPECT_EQ(0, buffer.dirtyA);
    unsigned int hi = 0, lo = 0;
    EXPECT_EQ(FMOD_OK, channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_END, &hi, &lo));
    EXPECT_EQ(7u, hi);
    EXPECT_EQ(9u, lo);

    const FMOD_VECTOR pos{1, 2, 3};
    EXPECT_EQ(FMOD_OK, channel->set3DAttributes(&pos, nullptr));
    // The null velocity is accepted and leaves no mark: the position's bit is the only one set.
    EXPECT_EQ(0x0001, buffer.dirtyA);
    EXPECT_EQ(3.0f, buffer.pos.z);
    EXPECT_EQ(FMOD_OK, channel->setPan(0.25f));
    EXPECT_EQ(FMOD_OK, channel->set3DPanLevel(1.5f));
    EXPECT_EQ(1.5f, buffer.panlevel);
    // From 0x8044 to 0x8144 only 0x0100 is new, although three more settings were stored, so one
    // dirty word alone does not tell everything that waits.
    EXPECT_EQ(0x8144, buffer.dirtyB);

    // Starts as true so that the false below proves that the call wrote its answer.
    bool playing = true;
    EXPECT_EQ(FMOD_OK, channel->isPlaying(&playing));
    EXPECT_FALSE(playing);
    EXPECT_TRUE(FMOD_Journal_Take().empty());

    // A delay type the buffer has no slot for is refused, not stored.
    LogCapture log;
    // Types 0 to 3 have a slot, so 4 is the first one past the end. The refusal is logged once and
    // must leave the dirty bits as they were.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, channel->setDelay(static_cast<FMOD_DELAYTYPE>(4), 1, 1));
    EXPECT_EQ(1u, log.Messages().size());
    EXPECT_EQ(0x8144, buffer.dirtyB);
}

// The order of the library calls is fixed by SetFMODChannel, whatever order the setters ran in.
// Settings marked in the buffer go out between the set-up calls and the volume, frequency and
// pause state, which come from plain fields of the record.
TEST_F(SoundChannelTest, AttachSendsBufferedSettingsInTheirFixedOrder)
{
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->createChannelGroup("sfx", &group));
    SoundChannel channel = MakePending(m_Instance);
    SoundChannelInstance* record = channel.operator->();

    // Given in the reverse of the order they reach the library.
    const FMOD_VECTOR pos{1, 0, 0}, vel{0, 0, 2};
    FMOD_REVERB_CHANNELPROPERTIES reverb{};
    reverb.Room = -300;
    record->set3DSpread(30.0f);
    record->set3DPanLevel(0.5f);
    record->set3DMinMaxDistance(1.0f, 10.0f);
    record->set3DDopplerLevel(1.0f);
    record->set3DAttributes(&pos, &vel);
    record->setPan(-0.5f);
    record->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, 0, 3000);
    record->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 2000);
    record->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 1000);
    record->setDelay(static_cast<FMOD_DELAYTYPE>(0), 5, 5);
    record->setReverbProperties(&reverb);
    record->setPriority(5);
    record->setChannelGroup(group);
    record->SetPositionPCM(100);
    record->SetLoop(true);
    record->setMute(true);
    // These fields have no dirty bit to set here; the attach reads them as they stand.
    record->m_ChannelVolume = 0.5f;
    record->m_OneShotScale = 0.8f;
    record->m_UseOneShotScale = 1;
    record->m_Pitch = 1.5f;
    record->m_IsPaused = false;

    LogCapture log;
    // Played before the journal starts, so that the calls made by Play itself stay out of the
    // comparison.
    FMOD::Channel* fmodChannel = Play(m_Sound);
    FMOD_Journal_Start();
    // Unlinked first, so that the record is not still listed as pending once it has its channel.
    record->m_PendingNode.RemoveFromList();
    record->SetFMODChannel(fmodChannel);

    // The frequency is read early because the pitch is a factor on it: 22050 * 1.5 = 33075. The
    // volume is 0.5 * 0.8 = 0.4, with the one-shot scale switched on. The pause state goes last,
    // so the channel starts to sound only with all its settings in place.
    const std::vector<std::string> expected = {
        "setUserData(set)", "setCallback(set)", "getFrequency()",
        "setMute(1)", "setMode(0x2)", "setPosition(100, 2)", "setChannelGroup(sfx)", "setPriority(5)",
        "setReverbProperties(-300)", "setDelay(1, 0, 1000)", "setDelay(2, 0, 2000)", "setDelay(3, 0, 3000)",
        "setPan(-0.5)", "set3DAttributes(pos, vel)", "set3DDopplerLevel(1)", "set3DMinMaxDistance(1, 10)",
        "set3DPanLevel(0.5)", "set3DSpread(30)",
        "setVolume(0.4)", "setFrequency(33075)", "setPaused(0)"};
    EXPECT_EQ(expected, TakeCalls());
    EXPECT_EQ(0, record->m_Buffer.dirtyA);
    // Delay type 0 is kept in the buffer, never sent.
    EXPECT_EQ(0x0011, record->m_Buffer.dirtyB);
    EXPECT_EQ(22050.0f, record->m_BaseFrequency);
    EXPECT_TRUE(log.Messages().empty());
}

// The immediate path clamps what the library would refuse; the buffer keeps
// the value as given, and a pending record passes it on as stored.
TEST_F(SoundChannelTest, AttachedSettersClampPendingOnesPassAsStored)
{
    SoundChannel attached = MakeAttached(m_Instance);
    FMOD_Journal_Start();
    // Pan level 1.5 becomes 1, spread 400 becomes 360 and a minimum distance of -1 becomes 0. For
    // the pair 3 and 2 the maximum is raised to the minimum, giving 3 and 3.
    EXPECT_EQ(FMOD_OK, attached->set3DPanLevel(1.5f));
    EXPECT_EQ(FMOD_OK, attached->set3DSpread(400.0f));
    EXPECT_EQ(FMOD_OK, attached->set3DMinMaxDistance(-1.0f, 5.0f));
    EXPECT_EQ(FMOD_OK, attached->set3DMinMaxDistance(3.0f, 2.0f));
    const std::vector<std::string> expected = {"set3DPanLevel(1)", "set3DSpread(360)", "set3DMinMaxDistance(0, 5)",
                                               "set3DMinMaxDistance(3, 3)"};
    EXPECT_EQ(expected, TakeCalls());
    EXPECT_EQ(1.5f, attached->m_Buffer.panlevel);
    EXPECT_EQ(400.0f, attached->m_Buffer.spread);
    // The buffer keeps the unclamped values, but nothing is marked, so they do not wait to be sent
    // again.
    EXPECT_EQ(0, attached->m_Buffer.dirtyA);

    SoundChannel pending = MakePending(m_Instance);
    pending->set3DPanLevel(1.5f);
    LogCapture log;
    pending->m_PendingNode.RemoveFromList();
    pending->SetFMODChannel(Play(m_Sound));
    // The journal is still running from the first half and has also seen Play, so the list is
    // searched for one call instead of being compared whole. A refused call is written with its
    // result, here 37.
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "set3DPanLevel(1.5) -> 37"));
    // The library refuses it; the failure is logged and the attach goes on.
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("channel->set3DPanLevel(panlevel)"));
    // Nothing cleared m_IsPaused on this record, so the attach ends by pausing the channel. That
    // this call is reached shows that the refused pan level did not cut the sequence short.
    EXPECT_EQ("setPaused(1)", calls.back());
}

TEST_F(SoundChannelTest, FailedCallIsLoggedWithItsTextAndTheSetterReturnsTheResult)
{
    SoundChannel channel = MakeAttached(m_Instance);
    LogCapture log;
    // NaN is passed on to the library, whose refusal comes back as the setter's own result.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, channel->setPan(std::nanf("")));
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(1u, messages.size());
    const std::string& message = messages[0];
    // The message has to begin with the source path. The line number after the bracket is left out
    // of the check, so edits to that source do not break the test.
    EXPECT_EQ(0u, message.find("Runtime/Audio/sound/SoundChannel("));
    EXPECT_NE(std::string::npos, message.find(") : Error executing m_FMODChannel->setPan(pan) (An invalid parameter "
                                              "was passed to this function. )"));
}

TEST_F(SoundChannelTest, PositionOnAStreamNotReadyIsRetriedEveryFrame)
{
    std::vector<int16_t> samples(22050, 500);
    FMOD::Sound* stream = MakeSound(samples, FMOD_CREATESTREAM);
    SoundHandle::Instance* instance = MakeLoadedInstance(stream);
    SoundChannel channel = MakeAttached(instance);
    SoundChannelInstance* record = channel.operator->();
    // A seek already waits for the next mix: the layer answers 54 to another.
    FMOD::Channel* fmodChannel = record->m_FMODChannel;
    ASSERT_EQ(FMOD_OK, fmodChannel->setPosition(10, FMOD_TIMEUNIT_PCM));

    LogCapture log;
    // The caller gets FMOD_OK although the library turned the seek down: the position is kept in
    // the buffer with its dirty bit, and UpdateChannels sends it again until it is taken.
    EXPECT_EQ(FMOD_OK, record->SetPositionPCM(2000));
    EXPECT_EQ(SoundChannelInstance::kDirtyPositionPCM | SoundChannelInstance::kSomethingPending,
              record->m_Buffer.dirtyB);
    m_Manager->UpdateChannels();  // still waiting: kept for the next frame
    EXPECT_NE(0, record->m_Buffer.dirtyB & SoundChannelInstance::kDirtyPositionPCM);

    ASSERT_EQ(FMOD_OK, m_System->update());  // the queued seek is taken
    m_Manager->UpdateChannels();
    EXPECT_EQ(0, record->m_Buffer.dirtyB & SoundChannelInstance::kDirtyPositionPCM);
    // A seek on the stream takes effect in the system's update, so a second one is needed before
    // getPosition can report 2000.
    ASSERT_EQ(FMOD_OK, m_System->update());
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, fmodChannel->getPosition(&position, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(2000u, position);
    // Being turned down for a seek that can be retried is not an error and must not fill the log.
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(SoundChannelTest, StoppingAPendingRecordTellsTheOwnerAndLeavesTheLibraryAlone)
{
    SoundChannel channel = MakePending(m_Instance);
    int source = 0;
    // Only an address to compare with: the test never uses it as a real AudioSource.
    AudioSource* owner = reinterpret_cast<AudioSource*>(&source);
    channel->m_Owner = owner;
    FMOD_Journal_Start();
    channel->Stop();

    // The owner is told once, with the shared block that identifies the handle.
    ASSERT_EQ(1u, s_Told.size());
    EXPECT_EQ(owner, s_Told[0].first);
    EXPECT_EQ(channel.GetSharedData(), s_Told[0].second);
    // A pending record outlives Stop: it is marked as cancelled and loses its owner, but its
    // handles stay valid. An attached one is destroyed at once, as the next test shows.
    ASSERT_TRUE(channel.IsValid());
    EXPECT_TRUE(channel->m_Cancelled);
    EXPECT_EQ(nullptr, channel->m_Owner);
    EXPECT_TRUE(FMOD_Journal_Take().empty());
}

TEST_F(SoundChannelTest, StoppingAnAttachedRecordDestroysItBeforeStopReturns)
{
    SoundChannel channel = MakeAttached(m_Instance);
    SoundChannel copy = channel;
    int source = 0;
    AudioSource* owner = reinterpret_cast<AudioSource*>(&source);
    channel->m_Owner = owner;
    // Fetched before Stop, to be compared with the block the owner is told about.
    SoundChannel::SharedData* block = channel.GetSharedData();

    channel->Stop();
    // Both handles go through one shared block, so ending the record empties the copy as well.
    EXPECT_EQ(nullptr, channel.operator->());
    EXPECT_EQ(nullptr, copy.operator->());
    ASSERT_EQ(1u, s_Told.size());
    EXPECT_EQ(owner, s_Told[0].first);
    EXPECT_EQ(block, s_Told[0].second);
    EXPECT_TRUE(m_Instance->m_Channels.empty());
    EXPECT_TRUE(m_Manager->m_ChannelInstances.empty());
    // The record held the last handle to the sound: it is disposed.
    EXPECT_TRUE(m_Instance->m_Disposed);
}

// An ended record's block serves the next record, which starts as new.
TEST_F(SoundChannelTest, AnEndedRecordsBlockServesTheNextRecordAsNew)
{
    // Without this handle the first record would hold the last one, and its Stop would dispose the
    // sound that the second record needs.
    SoundHandle keep(m_Instance);
    SoundChannel first = MakeAttached(m_Instance);
    SoundChannelInstance* record = first.operator->();
    int source = 0;
    record->m_Owner = reinterpret_cast<AudioSource*>(&source);
    record->m_ChannelVolume = 0.25f;
    record->m_Pitch = 2.0f;
    record->m_OneShotScale = 0.5f;
    record->m_UseOneShotScale = 1;
    record->m_Attenuation.store(0.1f);
    record->setPan(0.5f);
    record->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 1, 2);
    record->Stop();
    ASSERT_FALSE(first.IsValid());

    SoundChannel second = MakePending(m_Instance);
    // The checks below mean something only if the memory really is reused, hence the assert. The
    // shared block must differ, because the first handle still holds the old one and would
    // otherwise come back to life on the new record.
    ASSERT_EQ(record, second.operator->());
    EXPECT_NE(first.GetSharedData(), second.GetSharedData());
    EXPECT_EQ(nullptr, second->m_FMODChannel);
    EXPECT_EQ(nullptr, second->m_Owner);
    EXPECT_FALSE(second->m_Cancelled);
    EXPECT_EQ(1.0f, second->m_ChannelVolume);
    EXPECT_EQ(1.0f, second->m_Pitch);
    EXPECT_EQ(1.0f, second->m_OneShotScale);
    EXPECT_EQ(0u, second->m_UseOneShotScale);
    EXPECT_EQ(1.0f, second->m_Attenuation.load());
    EXPECT_EQ(0, second->m_Buffer.dirtyA);
    EXPECT_EQ(0, second->m_Buffer.dirtyB);
    // Clearing the dirty bits is not enough: the getters read stored values, so an old pan or
    // delay would still be visible.
    EXPECT_EQ(0.0f, second->m_Buffer.pan);
    // Nonzero at first, so that the zeros must come from the call.
    unsigned int hi = 9, lo = 9;
    EXPECT_EQ(FMOD_OK, second->getDelay(FMOD_DELAYTYPE_DSPCLOCK_END, &hi, &lo));
    EXPECT_EQ(0u, hi);
    EXPECT_EQ(0u, lo);
    EXPECT_EQ(SoundUserDataGeneric::GetTag<SoundChannelInstance>(), second->m_UserData.tag);
    EXPECT_EQ(record, second->m_UserData.owner);
}

TEST_F(SoundChannelTest, NaturalEndDestroysTheRecordInsideSystemUpdate)
{
    std::vector<int16_t> samples(1000, 100);
    SoundHandle::Instance* instance = MakeLoadedInstance(MakeSound(samples, 0));
    SoundChannel channel = MakeAttached(instance);
    channel->m_IsPaused = false;
    // Passes the cleared flag on to the channel; a paused one would never play to its end.
    channel->UpdatePauseState();
    // 4096 frames run well past the 1000 of the sound. Mixing alone does not end the record: the
    // end callback arrives in the update that follows, so a handle can stay valid for a while
    // after the last sample.
    ASSERT_EQ(FMOD_OK, m_System->pull(nullptr, 4096));
    EXPECT_TRUE(channel.IsValid());
    ASSERT_EQ(FMOD_OK, m_System->update());
    EXPECT_FALSE(channel.IsValid());
    EXPECT_TRUE(instance->m_Disposed);
}

// The callback acts only on a channel's end and on its own records' user data.
TEST_F(SoundChannelTest, EndCallbackIgnoresOtherTypesAndOtherUserData)
{
    SoundChannel channel = MakeAttached(m_Instance);
    FMOD::Channel* fmodChannel = channel->m_FMODChannel;
    FMOD_CHANNEL* raw = reinterpret_cast<FMOD_CHANNEL*>(fmodChannel);

    // The callback answers FMOD_OK in each case, so its result tells nothing; whether the record
    // still exists does.
    EXPECT_EQ(FMOD_OK, SoundChannelInstance::FMODChannelCallback(raw, static_cast<FMOD_CHANNEL_CALLBACKTYPE>(1),
                                                                 nullptr, nullptr));
    EXPECT_TRUE(channel.IsValid());

    // The sound's user data carries another tag, so the callback finds no record in it. It must
    // also leave the pointer in place.
    ASSERT_EQ(FMOD_OK, fmodChannel->setUserData(&m_Instance->m_UserData));
    EXPECT_EQ(FMOD_OK, SoundChannelInstance::FMODChannelCallback(raw, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr,
                                                                 nullptr));
    EXPECT_TRUE(channel.IsValid());
    void* userData = nullptr;
    ASSERT_EQ(FMOD_OK, fmodChannel->getUserData(&userData));
    EXPECT_EQ(&m_Instance->m_UserData, userData);

    // With the record's own user data back, the same call that did nothing before now destroys it.
    ASSERT_EQ(FMOD_OK, fmodChannel->setUserData(&channel->m_UserData));
    EXPECT_EQ(FMOD_OK, SoundChannelInstance::FMODChannelCallback(raw, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr,
                                                                 nullptr));
    EXPECT_FALSE(channel.IsValid());
}

TEST_F(SoundChannelTest, VolumeAndPitchFollowTheSourceValues)
{
    SoundChannel channel = MakeAttached(m_Instance);
    FMOD_Journal_Start();
    channel->m_ChannelVolume = 0.5f;
    channel->m_OneShotScale = 0.8f;
    // The first call sends 0.5 alone; with the bit set, the second sends 0.5 * 0.8 = 0.4. The
    // pitch scales the base frequency: 22050 * 2 = 44100.
    channel->UpdateVolume();  // the scale takes part only with bit 0 set
    channel->m_UseOneShotScale = 1;
    channel->UpdateVolume();
    channel->m_Pitch = 2.0f;
    channel->UpdatePitch();
    const std::vector<std::string> expected = {"setVolume(0.5)", "setVolume(0.4)", "setFrequency(44100)"};
    EXPECT_EQ(expected, TakeCalls());
}

using SoundChannelDeathTest = SoundFixture;

TEST_F(SoundChannelDeathTest, CallOffTheMainThreadHalts)
{
    // This style runs the test binary again for the child instead of only forking, which matters
    // because the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SoundChannel channel = MakeAttached(m_Instance);
    SoundChannelInstance* record = channel.operator->();
    EXPECT_DEATH(
        {
            SetConsoleHook([](int32_t, const char* format, va_list args) {
                // EXPECT_DEATH matches its pattern against the child's stderr, so the console text
                // has to be sent there.
                std::vfprintf(stderr, format, args);
                return 1;
            });
            std::thread([record] { record->setPan(0.0f); }).join();
        },
        "Function .*SoundChannelInstance::setPan\\(float\\) may only be called from main thread!");
}
}
