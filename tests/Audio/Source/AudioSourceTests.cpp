/*
 * Tests the playing side of an audio source: starting, scheduling, pausing, stopping, one-shots,
 * setters, defaults and channel routing. Play makes a main channel that waits paused until the
 * manager's next update, while PlayOneShot starts a separate channel at once. The tests therefore
 * run Frame to start or end things and Pull to make the library mix and its clock advance. Results
 * are checked on the source as well as on the library's channels, since the two can drift apart.
 */
#include <limits>

#include "tests/Audio/Source/SourceTestFixture.h"

namespace
{
// The helpers here use EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value. A failed read is reported and the start value returned.
bool LibraryPaused(FMOD::Channel* channel)
{
    bool paused = false;
    EXPECT_EQ(FMOD_OK, channel->getPaused(&paused));
    return paused;
}

float LibraryVolume(FMOD::Channel* channel)
{
    float volume = -1.0f;
    EXPECT_EQ(FMOD_OK, channel->getVolume(&volume));
    return volume;
}

FMOD::ChannelGroup* Parent(FMOD::ChannelGroup* group)
{
    FMOD::ChannelGroup* parent = nullptr;
    EXPECT_EQ(FMOD_OK, group->getParentGroup(&parent));
    return parent;
}

const char* const kDisabledMessage = "Can not play a disabled audio source";
}

TEST_F(SourceTest, DisabledOrInactiveSourceWarnsAndMakesNoChannel)
{
    AudioClip* clip = MakeClip();
    // Covers the four pairs of disabled or inactive with Play or PlayOneShot, each on a source of
    // its own.
    for (const bool inactive : {false, true})
        for (const bool oneShot : {false, true})
        {
            AudioSource* source = MakeSource(clip);
            if (inactive)
                source->GetGameObject().SetActive(false);
            else
                source->SetEnabled(false);
            // Made anew for each case, so the count of 1 belongs to this single call.
            LoggedEntries log;
            if (oneShot)
                source->PlayOneShot(clip, 1.0f);
            else
                source->Play();
            const auto warnings = LoggedEntries::Matching(kDisabledMessage);
            // ASSERT, not EXPECT, because the checks below index the first entry.
            ASSERT_EQ(1u, warnings.size()) << inactive << oneShot;
            EXPECT_EQ(source->GetInstanceID(), warnings[0].instanceID);
            EXPECT_EQ(uint32_t(kLogScriptingWarning), warnings[0].mode);
            EXPECT_FALSE(source->GetMainChannel().IsValid());
            EXPECT_EQ(0, source->GetOneShotCount());
            EXPECT_FALSE(source->IsPlaying());
        }
}

TEST_F(SourceTest, PlayWaitsPausedForTheNextUpdateThenPlaysTheClip)
{
    AudioSource* source = MakeSource(MakeClip());
    // The source already counts as playing here, although its library channel is paused and the
    // mix is silent until the frame below.
    source->Play(0.0);
    EXPECT_TRUE(source->IsPlaying());
    ASSERT_TRUE(source->GetMainChannel().IsValid());
    ASSERT_NE(nullptr, Library(source->GetMainChannel()));
    EXPECT_TRUE(LibraryPaused(Library(source->GetMainChannel())));
    EXPECT_EQ(0.0f, Peak(Pull(256)));

    Frame();
    EXPECT_FALSE(LibraryPaused(Library(source->GetMainChannel())));
    EXPECT_FALSE(source->HasScheduledStartDelay());
    // The clip holds a constant level, so each sample must equal the first; a gap or fade at the
    // start would show.
    const std::vector<float> mix = Pull(256);
    ASSERT_GT(Peak(mix), 0.01f);
    for (float sample : mix)
        EXPECT_FLOAT_EQ(mix[0], sample);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->GetPlayingNode().IsInList());
}

TEST_F(SourceTest, ScheduledStartsFollowTheEngineTimeLineAndMoveWithPauses)
{
    AudioClip* clip = MakeClip();

    // A delay counts from the Update that starts the source.
    AudioSource* delayed = MakeSource(clip);
    // Moves the clock off 0, so a delay wrongly counted from the start of the time line would give
    // a different result.
    Pull(1000);
    // A negative time is a delay in seconds: -1.0 means one second, or 48000 ticks, after the
    // clock value at the update.
    delayed->Play(-1.0);
    const uint64_t clockAtUpdate = m_Audio->GetDSPClock();
    Frame();
    EXPECT_TRUE(delayed->HasScheduledStartDelay());
    EXPECT_EQ(clockAtUpdate + 48000, StartDelay(delayed->GetMainChannel()));
    delayed->Stop(true);

    // An absolute time excludes the 0.5 s spent paused before.
    m_Audio->SetPlayerPause(true);
    // 24000 ticks at 48000 a second are the half second of pause. The clock runs on during it, so
    // the manager has to count these ticks apart.
    Pull(24000);
    m_Audio->SetPlayerPause(false);
    ASSERT_EQ(24000u, m_Audio->GetPausedDSPTicks());
    AudioSource* absolute = MakeSource(clip);
    // A positive time is a point on the engine's time line: 2 s are 96000 ticks, and the 24000
    // paused ticks are added, giving 120000.
    absolute->Play(2.0);
    Frame();
    EXPECT_EQ(120000u, StartDelay(absolute->GetMainChannel()));

    // A pause while the start is still ahead moves it by the pause.
    m_Audio->SetPlayerPause(true);
    EXPECT_TRUE(LibraryPaused(Library(absolute->GetMainChannel())));
    // The start at 120000 is still far ahead, so this pause is added to it: 120000 + 12000 =
    // 132000.
    Pull(12000);
    m_Audio->SetPlayerPause(false);
    EXPECT_EQ(132000u, StartDelay(absolute->GetMainChannel()));
    EXPECT_FALSE(LibraryPaused(Library(absolute->GetMainChannel())));
}

TEST_F(SourceTest, PauseStartingAtClockZeroStillMovesTheStart)
{
    AudioSource* source = MakeSource(MakeClip());
    source->Play(1.0);
    Frame();
    // The pause begins at tick 0, so 0 must count as a real start time and not as a sign that no
    // pause is running. The start moves from 48000 by 4800 to 52800.
    ASSERT_EQ(0u, m_Audio->GetDSPClock());
    ASSERT_EQ(48000u, StartDelay(source->GetMainChannel()));
    m_Audio->SetPlayerPause(true);
    Pull(4800);
    m_Audio->SetPlayerPause(false);
    EXPECT_EQ(52800u, StartDelay(source->GetMainChannel()));
}

TEST_F(SourceTest, PlayAgainRestartsTheMainChannelOrResumesItDuringAPause)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    source->Play();
    source->PlayOneShot(clip, 1.0f);
    Frame();
    // Takes the channel past its first sample; otherwise finding position 0 after the restart
    // would prove nothing.
    Pull(2000);
    // A copy of the handle to the old channel. It turns invalid when Play replaces that channel,
    // while the source's own handle moves on to the new one.
    SoundChannel first = source->GetMainChannel();
    unsigned position = 0;
    ASSERT_EQ(FMOD_OK, Library(first)->getPosition(&position, FMOD_TIMEUNIT_PCM));
    ASSERT_GT(position, 0u);

    // While playing: a new channel from sample 0; the one-shot goes on.
    source->Play();
    EXPECT_FALSE(first.IsValid());
    ASSERT_TRUE(source->GetMainChannel().IsValid());
    EXPECT_EQ(FMOD_OK, Library(source->GetMainChannel())->getPosition(&position, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(0u, position);
    EXPECT_EQ(1, source->GetOneShotCount());
    Frame();

    // During a pause: the same channel, going on when the pause ends.
    m_Audio->SetPlayerPause(true);
    SoundChannel paused = source->GetMainChannel();
    source->Play();
    // Comparing the shared data proves that it is the same channel; two valid handles alone would
    // not.
    EXPECT_EQ(paused.GetSharedData(), source->GetMainChannel().GetSharedData());
    EXPECT_TRUE(LibraryPaused(Library(paused)));
    m_Audio->SetPlayerPause(false);
    EXPECT_FALSE(LibraryPaused(Library(paused)));
}

TEST_F(SourceTest, SettingTheSameClipKeepsPlayingAnotherStopsEverything)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    source->Play();
    source->PlayOneShot(clip, 1.0f);
    Frame();
    // The same clip is no change, so the channels survive. Another clip ends the main channel and
    // the one-shots together.
    source->SetAudioClip(clip);
    EXPECT_TRUE(source->GetMainChannel().IsValid());
    EXPECT_EQ(1, source->GetOneShotCount());

    AudioClip* other = MakeClip(true);
    source->SetAudioClip(other);
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_EQ(0, source->GetOneShotCount());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(other, static_cast<AudioClip*>(source->GetAudioClip()));
}

// Copies the channel handles out of the source's one-shot list. A copy can still be asked for its
// validity after Stop has removed the record it came from.
std::vector<SoundChannel> OneShotChannels(const AudioSource& source)
{
    std::vector<SoundChannel> channels;
    for (auto* node = source.GetOneShots().begin(); node != source.GetOneShots().end(); node = node->GetNext())
        channels.push_back(node->GetOwner()->channel);
    return channels;
}

TEST_F(SourceTest, OneShotScaleMultipliesTheSourceVolume)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    source->SetVolume(0.8f);
    source->Play();
    // A one-shot plays at source volume times its own scale: 0.8 * 0.5 = 0.4. The scale is kept,
    // so after the change to 0.6 it plays at 0.3, while the main channel follows the source volume
    // alone.
    source->PlayOneShot(clip, 0.5f);
    const std::vector<SoundChannel> oneShots = OneShotChannels(*source);
    ASSERT_EQ(1u, oneShots.size());
    // Started at once: one-shots are never scheduled.
    EXPECT_FALSE(LibraryPaused(Library(oneShots[0])));
    EXPECT_FLOAT_EQ(0.4f, LibraryVolume(Library(oneShots[0])));
    EXPECT_FLOAT_EQ(0.8f, LibraryVolume(Library(source->GetMainChannel())));

    source->SetVolume(0.6f);
    EXPECT_FLOAT_EQ(0.6f, LibraryVolume(Library(source->GetMainChannel())));
    EXPECT_FLOAT_EQ(0.3f, LibraryVolume(Library(oneShots[0])));
}

TEST_F(SourceTest, StopKeepsOrEndsTheOneShots)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    source->Play();
    source->PlayOneShot(clip, 1.0f);
    source->PlayOneShot(clip, 1.0f);
    Frame();

    // With false only the main channel ends. The source still counts as playing and stays in the
    // playing list because of its two one-shots.
    source->Stop(false);
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_EQ(2, source->GetOneShotCount());
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->GetPlayingNode().IsInList());

    // Copied before the stop, as the list is empty afterwards.
    const std::vector<SoundChannel> oneShots = OneShotChannels(*source);
    source->Stop(true);
    EXPECT_EQ(0, source->GetOneShotCount());
    for (const SoundChannel& channel : oneShots)
        EXPECT_FALSE(channel.IsValid());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->GetPlayingNode().IsInList());
    EXPECT_FALSE(source->IsScheduled());
    // Asks the library for its own count, so a channel still running without a record would be
    // noticed. The -1 cannot be mistaken for an answer.
    int playing = -1;
    ASSERT_EQ(FMOD_OK, System()->getChannelsPlaying(&playing));
    EXPECT_EQ(0, playing);

    // Stopped while still waiting for its start: it never starts.
    source->Play();
    // No frame has run since Play, so the source must also leave the list of scheduled starts;
    // otherwise the next frame would start it.
    source->Stop(true);
    EXPECT_FALSE(source->IsScheduled());
    Frame();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(0.0f, Peak(Pull(256)));
}

TEST_F(SourceTest, OneShotEndingByItselfRemovesOnlyItsRecord)
{
    AudioClip* tone = MakeClip();
    AudioClip* blip = MakeClip(true);
    AudioSource* source = MakeSource(tone);
    source->Play();
    source->PlayOneShot(tone, 1.0f);
    source->PlayOneShot(blip, 1.0f);
    Frame();
    // Long enough to pass the end of the blip, while the tone goes on.
    Pull(2048);
    Frame(); // the library's update reports the blip's end
    EXPECT_EQ(1, source->GetOneShotCount());
    EXPECT_TRUE(source->GetMainChannel().IsValid());
    EXPECT_TRUE(source->GetPlayingNode().IsInList());

    // The main channel ending by itself empties it and leaves the source
    // in the playing list while its one-shot plays on.
    source->SetAudioClip(blip);
    source->Play();
    Frame();
    Pull(2048);
    Frame();
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_TRUE(source->GetPlayingNode().IsInList());
}

TEST_F(SourceTest, PitchRefusesNonFiniteValuesAndReverseOnCompressedStreamingClips)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    source->Play();
    Frame();
    // A negative pitch is refused only when compression and load type are both 1; either one alone
    // still allows reverse. Infinity and NaN are refused whatever the clip.
    struct Case
    {
        int32_t compression, loadType;
        float pitch;
        const char* warning; // null: stored
    } cases[] = {
        {1, 1, -1.0f, "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored!"},
        {0, 1, -1.0f, nullptr},
        {1, 0, -1.0f, nullptr},
        {0, 0, std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value"},
        {0, 0, -std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value"},
        {0, 0, std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value"},
        {1, 1, 1.5f, nullptr},
    };
    for (const Case& c : cases)
    {
        // The fields are written on the clip of the running source, so one source serves the whole
        // table.
        clip->m_CompressionFormat = c.compression;
        clip->m_LoadType = c.loadType;
        // Gives a known value before the log is made; a refused pitch must leave exactly this 0.5
        // in place.
        source->SetPitch(0.5f);
        LoggedEntries log;
        source->SetPitch(c.pitch);
        // Without an expected warning the search uses the words that the pitch warnings share, so
        // one of the wrong kind is caught as well.
        const auto warnings = LoggedEntries::Matching(c.warning != nullptr ? c.warning : "Attempt to set pitch");
        if (c.warning != nullptr)
        {
            ASSERT_EQ(1u, warnings.size()) << c.pitch;
            EXPECT_EQ(source->GetInstanceID(), warnings[0].instanceID);
            EXPECT_EQ(0.5f, source->GetPitch());
        }
        else
        {
            EXPECT_TRUE(warnings.empty()) << c.pitch;
            EXPECT_EQ(c.pitch, source->GetPitch());
            // An accepted pitch must reach the channel record too, not just the source.
            EXPECT_EQ(c.pitch, source->GetMainChannel()->m_Pitch);
        }
    }
}

TEST_F(SourceTest, SettersClampPushAndIgnoreNonFiniteValues)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    source->Play();
    Frame();
    FMOD::Channel* channel = Library(source->GetMainChannel());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    source->SetVolume(2.0f);
    EXPECT_EQ(1.0f, source->GetVolume());
    source->SetVolume(0.5f);
    // Infinity is ignored rather than clamped to 1, so the volume stays at 0.5.
    for (float bad : {nan, inf, -inf})
        source->SetVolume(bad);
    EXPECT_EQ(0.5f, source->GetVolume());
    EXPECT_FLOAT_EQ(0.5f, LibraryVolume(channel));

    source->SetDopplerLevel(9.0f);
    EXPECT_EQ(5.0f, source->GetDopplerLevel());
    source->SetDopplerLevel(nan);
    EXPECT_EQ(5.0f, source->GetDopplerLevel());

    source->SetMinDistance(-3.0f);
    EXPECT_EQ(0.0f, source->GetMinDistance());
    source->SetMinDistance(4.0f);
    // A maximum below the minimum is raised to it: 2 becomes 4.
    source->SetMaxDistance(2.0f);
    EXPECT_EQ(4.0f, source->GetMaxDistance());
    source->SetMaxDistance(nan);
    source->SetMinDistance(inf);
    EXPECT_EQ(4.0f, source->GetMinDistance());
    EXPECT_EQ(4.0f, source->GetMaxDistance());
    // The setters allow equal distances, but the consistency check makes the maximum strictly
    // larger. Floats near 4 lie about 0.0000005 apart, so the small step is not lost to rounding.
    source->CheckConsistency();
    EXPECT_EQ(4.0f + 0.000001f, source->GetMaxDistance());

    // The range is 0 to 256 with both ends included, and the clamped value is what the library
    // gets.
    source->SetPriority(300);
    EXPECT_EQ(256, source->GetPriority());
    int priority = -1;
    ASSERT_EQ(FMOD_OK, channel->getPriority(&priority));
    EXPECT_EQ(256, priority);
    source->SetPriority(-5);
    EXPECT_EQ(0, source->GetPriority());

    source->SetMute(true);
    bool mute = false;
    ASSERT_EQ(FMOD_OK, channel->getMute(&mute));
    EXPECT_TRUE(mute);

    // The one-shot exists before the loop flag changes, so the mode checks show that SetLoop
    // reaches the main channel and leaves running one-shots alone.
    source->PlayOneShot(clip, 1.0f);
    source->SetLoop(true);
    FMOD_MODE mode = 0;
    ASSERT_EQ(FMOD_OK, channel->getMode(&mode));
    EXPECT_EQ(FMOD_LOOP_NORMAL, mode & FMOD_LOOP_NORMAL);
    ASSERT_EQ(FMOD_OK, Library(OneShotChannels(*source)[0])->getMode(&mode));
    EXPECT_EQ(0u, mode & FMOD_LOOP_NORMAL);
}

TEST_F(SourceTest, ResetAndCheckConsistencyGiveDefaultsAndCurves)
{
    AudioSource* source = MakeSource();
    EXPECT_EQ(kCurveWrapClamp, source->rolloffCustomCurve.GetPreInfinity());
    EXPECT_EQ(4, source->rolloffCustomCurve.GetRotationOrder());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Written straight to the fields, because the setters would ignore such values and the check
    // would have nothing to repair.
    source->m_Volume = nan;
    source->m_Pitch = nan;
    source->DopplerLevel = std::numeric_limits<float>::infinity();
    source->MinDistance = nan;
    source->MaxDistance = nan;
    source->Pan2D = nan;
    source->Priority = 999;
    // Non-finite values are replaced by defaults, while a finite value out of range is clamped:
    // priority 999 becomes 256.
    source->CheckConsistency();
    EXPECT_EQ(1.0f, source->m_Volume);
    EXPECT_EQ(1.0f, source->m_Pitch);
    EXPECT_EQ(1.0f, source->DopplerLevel);
    EXPECT_EQ(1.0f, source->MinDistance);
    EXPECT_EQ(500.0f, source->MaxDistance);
    EXPECT_EQ(0.0f, source->Pan2D);
    EXPECT_EQ(256, source->Priority);

    source->m_Pitch = 7.0f;
    source->Loop = true;
    source->reverbZoneMixCustomCurve.Assign(nullptr, nullptr);
    // A key value of 4 is above both limits: spread is cut to 1, while the reverb mix may go up to
    // 1.1.
    Keyframe loud(0.0f, 4.0f);
    source->spreadCustomCurve.Assign(&loud, &loud + 1);
    source->reverbZoneMixCustomCurve.Assign(&loud, &loud + 1);
    source->CheckConsistency();
    EXPECT_EQ(3.0f, source->m_Pitch);
    EXPECT_EQ(1.0f, source->spreadCustomCurve.GetKey(0).value);
    EXPECT_EQ(1.1f, source->reverbZoneMixCustomCurve.GetKey(0).value);

    // Reset brings back the fields and the curves. The rolloff curve gets two keys, falling from 1
    // at time 0 to 0 at time 1.
    source->Reset();
    EXPECT_EQ(1.0f, source->m_Pitch);
    EXPECT_FALSE(source->Loop);
    ASSERT_EQ(2, source->rolloffCustomCurve.GetKeyCount());
    EXPECT_EQ(1.0f, source->rolloffCustomCurve.GetKey(0).value);
    EXPECT_EQ(1.0f, source->rolloffCustomCurve.GetKey(1).time);
    EXPECT_EQ(0.0f, source->rolloffCustomCurve.GetKey(1).value);
    EXPECT_EQ(0.0f, source->panLevelCustomCurve.GetKey(0).value);
    EXPECT_EQ(0.0f, source->spreadCustomCurve.GetKey(0).value);
    EXPECT_EQ(1.0f, source->reverbZoneMixCustomCurve.GetKey(0).value);
    EXPECT_TRUE(source->GetPlayOnAwake());
}

TEST_F(SourceTest, OldDataOfA2DClipStays2D)
{
    AudioClip* clip = MakeClip();
    for (const bool legacy3D : {false, true})
    {
        // A new source for each pass, because the consistency check rewrites the curves.
        AudioSource* source = MakeSource(clip);
        Keyframe full(0.0f, 1.0f);
        source->panLevelCustomCurve.Assign(&full, &full + 1);
        source->reverbZoneMixCustomCurve.Assign(&full, &full + 1);
        clip->m_Legacy3D = legacy3D;
        // Marks the source as loaded from old data. The check then sets pan level and reverb mix
        // to 0 if the clip is not 3D, and leaves the keys at 1 if it is.
        source->SetReadFromOldVersion(true);
        source->CheckConsistency();
        const float expected = legacy3D ? 1.0f : 0.0f;
        EXPECT_EQ(expected, source->panLevelCustomCurve.GetKey(0).value) << legacy3D;
        EXPECT_EQ(expected, source->reverbZoneMixCustomCurve.GetKey(0).value) << legacy3D;
    }
}

TEST_F(SourceTest, RoutingFollowsTheBypassFlags)
{
    AudioSource* source = MakeSource(MakeClip());
    source->Play();
    // The main channel plays into the dry group, which feeds the wet group, which feeds one of the
    // manager's groups.
    FMOD::ChannelGroup* dry = source->GetDryGroup();
    FMOD::ChannelGroup* wet = source->GetWetGroup();
    ASSERT_NE(nullptr, dry);
    ASSERT_NE(nullptr, wet);
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(FMOD_OK, Library(source->GetMainChannel())->getChannelGroup(&group));
    EXPECT_EQ(dry, group);
    EXPECT_EQ(wet, Parent(dry));
    EXPECT_EQ(m_Audio->GetChannelGroup_FX_UseVolume(), Parent(wet));

    // The flags are plain fields, so nothing moves until AssignChannelGroups runs. This one
    // changes only the parent of the wet group.
    source->BypassListenerEffects = true;
    source->AssignChannelGroups();
    EXPECT_EQ(wet, Parent(dry));
    EXPECT_EQ(m_Audio->GetChannelGroup_NoFX_UseVolume(), Parent(wet));

    // Takes the wet group out of the path: the dry group hangs directly below the manager's group.
    // The listener flag still picks which group that is, as the next step shows.
    source->BypassEffects = true;
    source->AssignChannelGroups();
    EXPECT_EQ(m_Audio->GetChannelGroup_NoFX_UseVolume(), Parent(dry));
    source->BypassListenerEffects = false;
    source->AssignChannelGroups();
    EXPECT_EQ(m_Audio->GetChannelGroup_FX_UseVolume(), Parent(dry));
}

TEST_F(SourceTest, SpatializeWithoutAPluginWarnsOncePerPlay)
{
    AudioSource* source = MakeSource(MakeClip());
    LoggedEntries log;
    // Switching it on already tries to set up the plug-in and warns, so the count is 1 before the
    // first Play and grows by one with each.
    source->SetSpatialize(true);
    const char* kWarning = "Failed to initialize spatializer. No plugin has been selected.";
    ASSERT_EQ(1u, LoggedEntries::Matching(kWarning).size());
    source->Play();
    EXPECT_EQ(2u, LoggedEntries::Matching(kWarning).size());
    source->Play();
    const auto warnings = LoggedEntries::Matching(kWarning);
    ASSERT_EQ(3u, warnings.size());
    // The warning is not tied to the source, so it carries no instance ID.
    EXPECT_EQ(0, warnings[2].instanceID);
    // Once switched off, Play no longer looks for a plug-in and the count stays at 3.
    source->SetSpatialize(false);
    source->Play();
    EXPECT_EQ(3u, LoggedEntries::Matching(kWarning).size());
}

TEST_F(SourceTest, SourceWithoutClipOrFiltersPlaysNothingQuietly)
{
    AudioSource* source = MakeSource();
    LoggedEntries log;
    // With neither a clip nor filters there is nothing to make a channel from, so Play leaves the
    // source stopped.
    source->Play();
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(LoggedEntries::Matching("").empty());
}

TEST_F(SourceTest, DisabledAudioEndsPlayQuietly)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    m_Audio->m_DisableAudio = true;
    LoggedEntries log;
    source->Play();
    source->PlayOneShot(clip, 1.0f);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(LoggedEntries::Matching("").empty());
    // Switched back on before the fixture takes things down.
    m_Audio->m_DisableAudio = false;
}

TEST_F(SourceTest, LeavingTheManagerStopsAndReleasesEverything)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    source->Play();
    source->PlayOneShot(clip, 1.0f);
    Frame();
    // Disabling takes the source out of the manager: main channel and one-shot end, and both
    // channel groups are released.
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(nullptr, source->GetDryGroup());
    EXPECT_EQ(nullptr, source->GetWetGroup());
    // The library's own count shows that the channels really stopped and were not merely forgotten
    // by the source.
    int playing = -1;
    ASSERT_EQ(FMOD_OK, System()->getChannelsPlaying(&playing));
    EXPECT_EQ(0, playing);

    // Enabled again with play-on-awake: plays through new groups.
    source->SetPlayOnAwake(true);
    source->SetEnabled(true);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NE(nullptr, source->GetDryGroup());
}

TEST_F(SourceTest, RestartRebuildsThePlayingSourcesChannelState)
{
    AudioClip* clip = MakeClip();
    AudioSource* source = MakeSource(clip);
    source->Play();
    source->PlayOneShot(clip, 1.0f);
    Frame();
    ASSERT_TRUE(source->IsPlaying());

    // Closes the System and opens a new one. Handles and groups of the old one are dead from here
    // on, so the source must have dropped them.
    m_Audio->ShutdownReinitialize();
    // Nothing of the closed System is kept.
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_EQ(0, source->GetOneShotCount());
    EXPECT_EQ(nullptr, source->GetDryGroup());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->GetPlayingNode().IsInList());

    // The clip has to load again in the new System. The loop gives it at most 4 updates, so a clip
    // that fails to load makes the checks below fail instead of hanging the test.
    for (int i = 0; i < 4 && clip->GetLoadState() != SoundHandle::Loaded; ++i)
        GetSoundManager()->Update();
    source->Play();
    Frame();
    EXPECT_TRUE(source->IsPlaying());
    // The level check proves that sound is really mixed through the rebuilt groups, which
    // IsPlaying alone would not show.
    EXPECT_GT(Peak(Pull(256)), 0.01f);
}
