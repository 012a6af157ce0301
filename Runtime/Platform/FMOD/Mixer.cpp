// The software mix: voices chosen by importance, linearly resampled into
// their groups' mix units, then the unit graph evaluated from the root.
// Runs with the System's lock held and allocates nothing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"

namespace SoundLibrary
{
namespace
{
// Turns playing channels into interleaved stereo float blocks. For each block MixBlock clears the
// groups' mix buffers, applies seeks, picks the audible voices, lets MixChannel add the playing
// channels to their groups, and then pulls the sum from the root through ProcessUnit. The root
// comes last because the channels have to be in the mix buffers by then. Positions are 32.32 fixed
// point, with the frame in the upper half and the fraction in the lower, which kFractionScale
// turns into 0 to 1. Voices that are not chosen still advance, but write nothing.
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// Brings integer samples to the float range: a 16-bit -32768 becomes -1.0. RenderFormat folds the
// factor into the gains once, so the inner loops need no extra multiply.
template<class T> struct SampleScale;
template<> struct SampleScale<int8_t> { static constexpr float value = 1.0f / 128.0f; };
template<> struct SampleScale<int16_t> { static constexpr float value = 1.0f / 32768.0f; };
template<> struct SampleScale<float> { static constexpr float value = 1.0f; };

// Renders (Write) or only advances frames output frames of a sound voice.
// Gains carry the sample scale. Returns false when the sound ended; ended
// receives the frames produced before that.
template<class T, int Channels, bool Write>
bool RenderSound(const SoundImpl& sound, ChannelSlot& channel, float* out, unsigned int frames, uint64_t step,
                 float gainLeft, float gainRight, unsigned int* produced)
{
    const T* data = static_cast<const T*>(sound.data);
    // A loop whose end lies before its start is treated as no loop.
    const bool loop = channel.loop && sound.loopEnd >= sound.loopStart;
    const uint64_t loopStart = sound.loopStart;
    // One past the last playable frame; loopEnd is inclusive, hence the + 1.
    const uint64_t endFrame = loop ? static_cast<uint64_t>(sound.loopEnd) + 1 : sound.frames;
    uint64_t position = channel.position;
    unsigned int k = 0;
    while (k < frames)
    {
        uint64_t index = position >> 32;
        if (index >= endFrame)
        {
            if (!loop)
            {
                channel.position = position;
                *produced = k;
                return false;
            }
            const uint64_t span = endFrame - loopStart;
            // Wraps by the overshoot and not to the bare start, so the loop keeps its pitch. For a
            // loop over frames 100 to 199, index 203 becomes 100 + 3 % 100 = 103, and the fraction
            // is kept.
            index = loopStart + (index - endFrame) % span;
            position = (index << 32) | (position & 0xFFFFFFFFu);
            continue;
        }
        // Frames whose right neighbour is still inside the range: the hot loop.
        const uint64_t limit = (endFrame - 1) << 32;
        if (position < limit)
        {
            const uint64_t room = limit - position;
            // Rounds up to the number of steps that still start before limit. At position 7.5 with
            // limit 9 and a step of 1, room is 1.5 and run is 2, for 7.5 and 8.5. A step of 0
            // never gets there, so it fills the rest of the request and avoids dividing by zero.
            uint64_t run = step ? (room + step - 1) / step : frames - k;
            if (run > frames - k)
                run = frames - k;
            if (Write)
            {
                float* o = out + 2 * k;
                for (uint64_t j = 0; j < run; ++j)
                {
                    // Since position stays below limit, i + 1 is at most the range's last frame
                    // and the read needs no test.
                    const uint64_t i = position >> 32;
                    const float f = static_cast<float>(position & 0xFFFFFFFFu) * kFractionScale;
                    if (Channels == 1)
                    {
                        const float s0 = static_cast<float>(data[i]);
                        const float s = s0 + (static_cast<float>(data[i + 1]) - s0) * f;
                        o[0] += s * gainLeft;
                        o[1] += s * gainRight;
                    }
                    else
                    {
                        const float l0 = static_cast<float>(data[2 * i]);
                        const float r0 = static_cast<float>(data[2 * i + 1]);
                        o[0] += (l0 + (static_cast<float>(data[2 * i + 2]) - l0) * f) * gainLeft;
                        o[1] += (r0 + (static_cast<float>(data[2 * i + 3]) - r0) * f) * gainRight;
                    }
                    o += 2;
                    position += step;
                }
            }
            else
            {
                // An unheard voice skips the whole run at once and lands exactly where a heard one
                // would.
                position += step * run;
            }
            k += static_cast<unsigned int>(run);
            continue;
        }
        // The range's last frame: it leads into the loop start, or holds.
        if (Write)
        {
            // Without a loop both ends of the interpolation are the same frame, so the fraction
            // has no effect.
            const uint64_t next = loop ? loopStart : index;
            const float f = static_cast<float>(position & 0xFFFFFFFFu) * kFractionScale;
            for (int c = 0; c < Channels; ++c)
            {
                const float s0 = static_cast<float>(data[index * Channels + c]);
                const float s = s0 + (static_cast<float>(data[next * Channels + c]) - s0) * f;
                if (Channels == 1)
                {
                    out[2 * k] += s * gainLeft;
                    out[2 * k + 1] += s * gainRight;
                }
                else
                {
                    out[2 * k + c] += s * (c == 0 ? gainLeft : gainRight);
                }
            }
        }
        position += step;
        ++k;
    }
    channel.position = position;
    *produced = frames;
    return true;
}

// Reverse play (a negative frequency): frame by frame, since it is rare.
// Positions stay in the range (the loop, or the whole sound); leaving its
// start ends the voice, or wraps to the loop's end.
template<class T, int Channels, bool Write>
bool RenderSoundBackwards(const SoundImpl& sound, ChannelSlot& channel, float* out, unsigned int frames,
                          uint64_t step, float gainLeft, float gainRight, unsigned int* produced)
{
    const T* data = static_cast<const T*>(sound.data);
    const bool loop = channel.loop && sound.loopEnd >= sound.loopStart;
    const uint64_t loopStart = loop ? sound.loopStart : 0;
    const uint64_t endFrame = loop ? static_cast<uint64_t>(sound.loopEnd) + 1 : sound.frames;
    const uint64_t lower = loopStart << 32;
    const uint64_t span = (endFrame - loopStart) << 32;
    // A step longer than the loop is cut to its remainder. Otherwise position + span - step below
    // could fall under the loop's start.
    if (loop)
        step %= span;
    uint64_t position = channel.position;
    // A position past the range, for example after the loop points moved, restarts at the last
    // whole frame.
    if (position >= endFrame << 32)
        position = (endFrame - 1) << 32;
    if (loop && position < lower)
        position = lower;
    for (unsigned int k = 0; k < frames; ++k)
    {
        if (Write)
        {
            const uint64_t index = position >> 32;
            // The neighbour is still the one to the right: the fraction is measured upwards even
            // when playing backwards.
            const uint64_t next = index + 1 < endFrame ? index + 1 : (loop ? loopStart : index);
            const float f = static_cast<float>(position & 0xFFFFFFFFu) * kFractionScale;
            for (int c = 0; c < Channels; ++c)
            {
                const float s0 = static_cast<float>(data[index * Channels + c]);
                const float s = s0 + (static_cast<float>(data[next * Channels + c]) - s0) * f;
                if (Channels == 1)
                {
                    out[2 * k] += s * gainLeft;
                    out[2 * k + 1] += s * gainRight;
                }
                else
                {
                    out[2 * k + c] += s * (c == 0 ? gainLeft : gainRight);
                }
            }
        }
        // Compares the distance to the start instead of subtracting first, since an unsigned
        // position would wrap below 0.
        if (position - lower >= step)
        {
            position -= step;
        }
        else if (loop)
        {
            // For a loop over frames 10 to 19 at position 11 with a step of 3, this gives 11 + 10
            // - 3 = 18. Adding span first keeps the unsigned value from going negative.
            position = position + span - step;
        }
        else
        {
            channel.position = 0;
            *produced = k + 1;
            return false;
        }
    }
    channel.position = position;
    *produced = frames;
    return true;
}

// A stream voice reads its ring: frames the worker has not published yet
// are silence and the position waits for them (nothing is skipped). The
// guard frame after the ring's end repeats offset 0, so a frame and its
// right neighbour are always adjacent.
template<class T, int Channels, bool Write>
bool RenderStream(StreamState& stream, ChannelSlot& channel, float* out, unsigned int frames, uint64_t step,
                  float gainLeft, float gainRight, unsigned int* produced)
{
    // A seek waits for the worker to refill from its frame: silence until then.
    if (channel.queuedSeek >= 0)
    {
        *produced = frames;
        return true;
    }
    const T* ring = static_cast<const T*>(static_cast<const void*>(stream.ring));
    const uint64_t available = stream.written;
    const uint64_t end = stream.end;
    uint64_t position = channel.position;
    // The ring has no frames before base, so an older position moves up to it.
    if ((position >> 32) < stream.base)
        position = stream.base << 32;
    bool going = true;
    unsigned int k = 0;
    while (k < frames)
    {
        const uint64_t index = position >> 32;
        if (index >= end)
        {
            going = false;
            break;
        }
        const uint64_t next = index + 1 < end ? index + 1 : index;
        // Both the frame and its neighbour must be published. The loop stops with the position
        // unchanged, and going stays true, so the voice picks up here in the next block.
        if (next >= available)
            break;
        // Frame numbers keep growing while the ring is reused, so the place in the ring is the
        // distance from base modulo capacity.
        const uint64_t offset = (index - stream.base) % stream.capacity;
        const T* window = ring + offset * Channels;
        // Frames whose neighbour is published, inside the data and before
        // the ring's end (the guard covers the last one): the hot loop.
        uint64_t limit = available - 1;
        if (end - 1 < limit)
            limit = end - 1;
        // Stops the run where the ring wraps. With a capacity of 1000 and an offset of 990 it
        // covers 10 frames, and the tenth takes its neighbour from the guard frame at offset 1000.
        if (index + (stream.capacity - offset) < limit)
            limit = index + (stream.capacity - offset);
        if (index < limit)
        {
            const uint64_t room = (limit << 32) - position;
            uint64_t run = step ? (room + step - 1) / step : frames - k;
            if (run > frames - k)
                run = frames - k;
            // The fraction must be 0 as well: a whole step from position 4.5 stays between frames
            // and needs interpolation.
            if (Write && step == (1ull << 32) && (position & 0xFFFFFFFFu) == 0)
            {
                // At the output's rate on a whole frame (a stream's usual
                // case) every neighbour weighs 0: a plain scaled copy.
                float* o = out + 2 * k;
                for (uint64_t j = 0; j < run; ++j)
                {
                    if (Channels == 1)
                    {
                        const float s = static_cast<float>(window[j]);
                        o[2 * j] += s * gainLeft;
                        o[2 * j + 1] += s * gainRight;
                    }
                    else
                    {
                        o[2 * j] += static_cast<float>(window[2 * j]) * gainLeft;
                        o[2 * j + 1] += static_cast<float>(window[2 * j + 1]) * gainRight;
                    }
                }
            }
            else if (Write)
            {
                float* o = out + 2 * k;
                // Counted from the window's first frame, so i indexes the window directly and no
                // modulo is needed inside the loop.
                uint64_t local = position - (index << 32);
                for (uint64_t j = 0; j < run; ++j)
                {
                    const uint64_t i = local >> 32;
                    const float f = static_cast<float>(local & 0xFFFFFFFFu) * kFractionScale;
                    if (Channels == 1)
                    {
                        const float s0 = static_cast<float>(window[i]);
                        const float s = s0 + (static_cast<float>(window[i + 1]) - s0) * f;
                        o[0] += s * gainLeft;
                        o[1] += s * gainRight;
                    }
                    else
                    {
                        const float l0 = static_cast<float>(window[2 * i]);
                        const float r0 = static_cast<float>(window[2 * i + 1]);
                        o[0] += (l0 + (static_cast<float>(window[2 * i + 2]) - l0) * f) * gainLeft;
                        o[1] += (r0 + (static_cast<float>(window[2 * i + 3]) - r0) * f) * gainRight;
                    }
                    o += 2;
                    local += step;
                }
            }
            position += step * run;
            k += static_cast<unsigned int>(run);
            continue;
        }
        // The data's last frame: it holds.
        if (Write)
        {
            const float f = static_cast<float>(position & 0xFFFFFFFFu) * kFractionScale;
            const T* after = next == index ? window : window + Channels;
            if (Channels == 1)
            {
                const float s0 = static_cast<float>(window[0]);
                const float s = s0 + (static_cast<float>(after[0]) - s0) * f;
                out[2 * k] += s * gainLeft;
                out[2 * k + 1] += s * gainRight;
            }
            else
            {
                out[2 * k] += (static_cast<float>(window[0]) + (static_cast<float>(after[0]) - window[0]) * f) * gainLeft;
                out[2 * k + 1] +=
                    (static_cast<float>(window[1]) + (static_cast<float>(after[1]) - window[1]) * f) * gainRight;
            }
        }
        position += step;
        ++k;
    }
    channel.position = position;
    const uint64_t needed = position >> 32;
    // A fast voice can step past what is published: from frame 98 with 100 written, a step of 3
    // lands on 101. Held at 100, consumed never passes written, so the free space worked out from
    // the two stays within the ring's capacity.
    stream.consumed = needed < available ? needed : available;
    *produced = going ? frames : k;
    return going;
}

template<class T, bool Write>
bool RenderFormat(const SoundImpl& sound, ChannelSlot& channel, float* out, unsigned int frames, uint64_t step,
                  bool backwards, float gainLeft, float gainRight, unsigned int* produced)
{
    gainLeft *= SampleScale<T>::value;
    gainRight *= SampleScale<T>::value;
    // A channel's own decoder comes before the sound's stream; without either, the sample data is
    // read directly.
    StreamState* ring = channel.decoder != nullptr ? channel.decoder : sound.stream;
    if (ring != nullptr)
    {
        // Streams and compressed samples play forwards only: they decode ahead.
        if (sound.channels == 1)
            return RenderStream<T, 1, Write>(*ring, channel, out, frames, step, gainLeft, gainRight, produced);
        return RenderStream<T, 2, Write>(*ring, channel, out, frames, step, gainLeft, gainRight, produced);
    }
    if (backwards)
    {
        if (sound.channels == 1)
            return RenderSoundBackwards<T, 1, Write>(sound, channel, out, frames, step, gainLeft, gainRight, produced);
        return RenderSoundBackwards<T, 2, Write>(sound, channel, out, frames, step, gainLeft, gainRight, produced);
    }
    if (sound.channels == 1)
        return RenderSound<T, 1, Write>(sound, channel, out, frames, step, gainLeft, gainRight, produced);
    return RenderSound<T, 2, Write>(sound, channel, out, frames, step, gainLeft, gainRight, produced);
}

template<bool Write>
bool Render(const SoundImpl& sound, ChannelSlot& channel, float* out, unsigned int frames, uint64_t step,
            bool backwards, float gainLeft, float gainRight, unsigned int* produced)
{
    // Picks the sample type once per channel and block, so the loops below are compiled for one
    // type and have no format test inside.
    switch (sound.format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        return RenderFormat<int8_t, Write>(sound, channel, out, frames, step, backwards, gainLeft, gainRight, produced);
    case FMOD_SOUND_FORMAT_PCM16:
        return RenderFormat<int16_t, Write>(sound, channel, out, frames, step, backwards, gainLeft, gainRight, produced);
    default:
        return RenderFormat<float, Write>(sound, channel, out, frames, step, backwards, gainLeft, gainRight, produced);
    }
}

void AddInto(float* to, const float* from, unsigned int floats)
{
    for (unsigned int i = 0; i < floats; ++i)
        to[i] += from[i];
}

float* ProcessUnit(SystemImpl* system, UnitImpl* unit, unsigned int frames)
{
    // A unit that feeds several others, or is also played by a channel, runs once per block; later
    // callers get the same buffer. Running it twice would advance an effect's state twice.
    if (unit->stamp == system->stamp)
        return unit->result;
    unit->stamp = system->stamp;
    const unsigned int floats = 2 * frames;
    if (unit->kind == kUnitGroupMix)
    {
        // Its channels were mixed into the output buffer already.
        for (int i = 0; i < unit->inputs.count; ++i)
            AddInto(unit->outBuffer, ProcessUnit(system, unit->inputs.items[i], frames), floats);
        // Adding to the buffer works because MixBlock cleared it at the start of the block and the
        // channels wrote there since.
        unit->result = unit->outBuffer;
        return unit->result;
    }
    float* in = unit->inBuffer;
    // A unit without inputs, such as a generator, is handed silence and not the last block's
    // samples.
    if (unit->inputs.count == 0)
        memset(in, 0, sizeof(float) * floats);
    for (int i = 0; i < unit->inputs.count; ++i)
    {
        const float* input = ProcessUnit(system, unit->inputs.items[i], frames);
        // The first input is copied, which also overwrites old contents. Working on a copy lets a
        // group's gain be applied in place without changing a buffer that other units may read.
        if (i == 0)
            memcpy(in, input, sizeof(float) * floats);
        else
            AddInto(in, input, floats);
    }
    unit->result = in;
    // Mute and volume apply here, after the group's own effects and its child groups, since they
    // all feed the head.
    if (unit->kind == kUnitGroupHead)
    {
        const float gain = unit->group->mute ? 0.0f : unit->group->volume;
        if (gain != 1.0f)
            for (unsigned int i = 0; i < floats; ++i)
                in[i] *= gain;
    }
    else if (unit->kind == kUnitUser && !unit->bypass && unit->description.read != nullptr)
    {
        // A unit that fails passes its input on.
        if (unit->description.read(&unit->state, in, unit->outBuffer, frames, 2, 2) == FMOD_OK)
            unit->result = unit->outBuffer;
    }
    return unit->result;
}

void PanGains(bool mono, float pan, float* left, float* right)
{
    // One channel is spread with constant power: pan 0 gives an angle of pi / 4 and about 0.707 on
    // each side, pan -1 gives 1 and 0. Stereo is only balanced: pan 0.25 lowers the left to 0.75
    // and leaves the right at 1.
    if (mono)
    {
        const float angle = (pan + 1.0f) * 0.78539816339744831f; // pi / 4
        *left = std::cos(angle);
        *right = std::sin(angle);
    }
    else
    {
        *left = pan > 0.0f ? 1.0f - pan : 1.0f;
        *right = pan < 0.0f ? 1.0f + pan : 1.0f;
    }
}

// Pan and volume factor of a 3D channel; asks the rolloff callback.
void Apply3D(SystemImpl* system, int slot, float* pan, float* volume)
{
    ChannelSlot& channel = system->slots[slot];
    const float level = channel.panLevel;
    const FMOD_VECTOR& listener = system->listenerPosition;
    const float dx = channel.position3D.x - listener.x;
    const float dy = channel.position3D.y - listener.y;
    const float dz = channel.position3D.z - listener.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const FMOD_VECTOR& up = system->listenerUp;
    const FMOD_VECTOR& forward = system->listenerForward;
    // Left-handed: right = up x forward.
    const float rx = up.y * forward.z - up.z * forward.y;
    const float ry = up.z * forward.x - up.x * forward.z;
    const float rz = up.x * forward.y - up.y * forward.x;
    // The listener's vectors need not be unit length; dividing by this length below evens them
    // out. With up (0,1,0) and forward (0,0,1), right is (1,0,0).
    const float rightLength = std::sqrt(rx * rx + ry * ry + rz * rz);
    float pan3D = 0.0f;
    // The cosine of the angle between the source and right: 1 is fully right, -1 fully left. A
    // source at the listener, or up and forward in line, has no direction and stays centred. The
    // clamp absorbs rounding, which could push the value just outside the range.
    if (distance > 0.0f && rightLength > 0.0f)
        pan3D = std::clamp((dx * rx + dy * ry + dz * rz) / (distance * rightLength), -1.0f, 1.0f);
    *pan += (pan3D - *pan) * level;
    float attenuation = 1.0f;
    if (system->rolloffCallback != nullptr)
    {
        // Runs under the System's lock for a heard 3D channel, and is given a handle made for the
        // slot. The result is held to 0 to 1, then weakened by the pan level: 0.2 at level 0.5
        // gives a factor of 1 - 0.8 * 0.5 = 0.6.
        attenuation = system->rolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(MakeChannelHandle(system, slot)),
                                              distance);
        attenuation = attenuation >= 0.0f ? std::min(attenuation, 1.0f) : 0.0f; // NaN counts as silence
    }
    *volume *= 1.0f + (attenuation - 1.0f) * level;
}

void MixChannel(SystemImpl* system, int slot, unsigned int frames)
{
    ChannelSlot& channel = system->slots[slot];
    const uint64_t clock = system->dspClock;
    const uint64_t blockEnd = clock + frames;
    unsigned int begin = 0;
    unsigned int end = frames;
    // Bits in delaySet say which clocks are in force; the clocks count output frames, as dspClock
    // does.
    if (channel.delaySet & (1u << FMOD_DELAYTYPE_DSPCLOCK_START))
    {
        const uint64_t start = channel.delayClock[FMOD_DELAYTYPE_DSPCLOCK_START];
        // Not started yet: the position stays put, and end or pause clocks are not looked at.
        if (start >= blockEnd)
            return;
        // With dspClock at 48000 and a start at 48100, the first 100 frames of the block stay
        // untouched.
        if (start > clock)
            begin = static_cast<unsigned int>(start - clock);
    }
    // An end or pause clock inside the block cuts it there; the earlier wins.
    bool endsHere = false;
    bool pausesHere = false;
    if (channel.delaySet & (1u << FMOD_DELAYTYPE_DSPCLOCK_END))
    {
        const uint64_t stop = channel.delayClock[FMOD_DELAYTYPE_DSPCLOCK_END];
        if (stop < clock + end)
        {
            // A stop at or before the first audible frame gives an empty range, so nothing is
            // rendered but the channel still ends below.
            end = stop > clock + begin ? static_cast<unsigned int>(stop - clock) : begin;
            endsHere = true;
        }
    }
    if (channel.delaySet & (1u << FMOD_DELAYTYPE_DSPCLOCK_PAUSE))
    {
        const uint64_t pause = channel.delayClock[FMOD_DELAYTYPE_DSPCLOCK_PAUSE];
        // Compared with the end as already cut, so a later pause has no effect. On a tie the end
        // clock wins; a pause exactly at the block's end takes hold now, after the full block has
        // played.
        if (pause < clock + end || (pause == clock + end && !endsHere))
        {
            end = pause > clock + begin ? static_cast<unsigned int>(pause - clock) : begin;
            pausesHere = true;
            endsHere = false;
        }
    }

    if (end > begin)
    {
        float volume = channel.mute ? 0.0f : channel.volume;
        float pan = channel.pan;
        // Voices that are not heard skip this, and with it the rolloff callback; their gains are
        // never used.
        if ((channel.mode & FMOD_3D) && channel.panLevel > 0.0f && channel.real)
            Apply3D(system, slot, &pan, &volume);
        // A channel that plays a unit counts as stereo, because units produce two channels.
        const bool mono = channel.sound != nullptr && channel.sound->channels == 1;
        float left = 0.0f, right = 0.0f;
        PanGains(mono, pan, &left, &right);
        left *= volume;
        right *= volume;
        // Several channels add into this buffer, so rendering must add and never overwrite.
        float* out = channel.group->mix->outBuffer + 2 * begin;
        const unsigned int count = end - begin;
        if (channel.sound != nullptr)
        {
            // A compressed sample decodes ahead here, from memory.
            if (channel.decoder != nullptr)
                FillDecoder(system, slot);
            const bool backwards = channel.frequency < 0.0f;
            const double ratio = std::fabs(static_cast<double>(channel.frequency)) / system->sampleRate;
            // A sound at 22050 Hz in a 44100 Hz mix has a ratio of 0.5 and a step of 2147483648,
            // half a frame. The direction travels separately in backwards, so the step is never
            // negative.
            const uint64_t step = static_cast<uint64_t>(ratio * 4294967296.0);
            unsigned int produced = 0;
            const SoundImpl& sound = *channel.sound;
            const bool going = channel.real
                                   ? Render<true>(sound, channel, out, count, step, backwards, left, right, &produced)
                                   : Render<false>(sound, channel, out, count, step, backwards, left, right, &produced);
            // A sound that runs out in this block ends even if a pause clock was due. Otherwise a
            // stream's worker is woken once the ring has room for a piece: consumed 80000,
            // capacity 32768 and written 100000 leave 12768 frames. Adding before subtracting
            // keeps the unsigned sum from wrapping.
            if (!going)
                endsHere = true, pausesHere = false;
            else if (sound.stream != nullptr &&
                     sound.stream->consumed + sound.stream->capacity - sound.stream->written >= sound.stream->piece)
                WakeStreamer(system);
        }
        else if (channel.unit != nullptr && channel.real)
        {
            // The unit runs for the whole block even if only part is heard; its results are kept
            // per block, so a shorter run would leave other readers short.
            const float* generated = ProcessUnit(system, channel.unit, frames) + 2 * begin;
            for (unsigned int i = 0; i < count; ++i)
            {
                out[2 * i] += generated[2 * i] * left;
                out[2 * i + 1] += generated[2 * i + 1] * right;
            }
        }
    }
    if (endsHere)
    {
        // The slot is only marked here; ended channels are no longer picked or mixed.
        channel.state = kChannelEnded;
    }
    else if (pausesHere)
    {
        channel.paused = true;
        // The clock is used up. Left set, it would lie in the past after a resume and pause the
        // channel again at once.
        channel.delaySet &= static_cast<uint8_t>(~(1u << FMOD_DELAYTYPE_DSPCLOCK_PAUSE));
    }
}

// Marks the software-channel count most important unpaused channels real.
void ChooseVoices(SystemImpl* system)
{
    int candidates = 0;
    for (int i = 0; i < system->maxChannels; ++i)
    {
        ChannelSlot& channel = system->slots[i];
        // Cleared for each slot first, so a channel that stopped or paused does not keep last
        // block's mark.
        channel.real = false;
        if (channel.state == kChannelPlaying && !channel.paused)
            system->voiceOrder[candidates++] = i;
    }
    int real = candidates;
    if (candidates > system->softwareChannels)
    {
        const ChannelSlot* slots = system->slots;
        real = system->softwareChannels;
        // Only the split matters, not the order inside it: with 40 candidates and 32 software
        // channels, the first 32 entries become the most important ones. A lower priority number
        // wins, and among equals the channel with the lower startOrder.
        std::nth_element(system->voiceOrder, system->voiceOrder + real, system->voiceOrder + candidates,
                         [slots](int a, int b) {
                             if (slots[a].priority != slots[b].priority)
                                 return slots[a].priority < slots[b].priority;
                             return slots[a].startOrder < slots[b].startOrder;
                         });
    }
    for (int i = 0; i < real; ++i)
        system->slots[system->voiceOrder[i]].real = true;
}

void TakeQueuedSeeks(SystemImpl* system)
{
    for (int i = 0; i < system->maxChannels; ++i)
    {
        ChannelSlot& channel = system->slots[i];
        // A stream's seek is the stream worker's: it refills from there.
        if (channel.queuedSeek >= 0 && (channel.sound == nullptr || channel.sound->stream == nullptr))
        {
            // The seek is in whole frames, so the fraction starts at 0. Seeks are taken between
            // blocks, never inside one.
            channel.position = static_cast<uint64_t>(channel.queuedSeek) << 32;
            channel.queuedSeek = -1;
        }
    }
}

void MixBlock(SystemImpl* system, float* out, unsigned int frames)
{
    // Makes every unit's stored result stale, so ProcessUnit computes each again for this block.
    ++system->stamp;
    for (int i = 0; i < system->groups.count; ++i)
    {
        const UnitImpl* mix = system->groups.items[i]->mix;
        // Units made before the System is initialised have no buffers yet.
        if (mix->outBuffer != nullptr)
            memset(mix->outBuffer, 0, sizeof(float) * 2 * frames);
    }
    TakeQueuedSeeks(system);
    // Has to come before MixChannel, which reads the real marks to decide between rendering and
    // only advancing.
    ChooseVoices(system);
    for (int i = 0; i < system->maxChannels; ++i)
    {
        const ChannelSlot& channel = system->slots[i];
        // A channel left without a group has nowhere to go and stands still.
        if (channel.state == kChannelPlaying && !channel.paused && channel.group != nullptr)
            MixChannel(system, i, frames);
    }
    const float* result = ProcessUnit(system, system->root, frames);
    // With no output the block is still computed in full, so positions, effects and clocks move on
    // as usual.
    if (out != nullptr)
        memcpy(out, result, sizeof(float) * 2 * frames);
    // Moves last, since MixChannel compares delay clocks with the time of the block's first frame.
    system->dspClock += frames;
}
}

void ApplyQueuedSeeks(SystemImpl* system)
{
    // Gives code outside the mix the same step, so waiting seeks can take effect without rendering
    // a block.
    TakeQueuedSeeks(system);
}

void Mix(SystemImpl* system, float* out, unsigned int frames)
{
    while (frames > 0)
    {
        // Unit buffers hold bufferLength frames, so a longer request is split: 2500 frames at 1024
        // become 1024, 1024 and 452. bufferLength must not be 0, or the loop would never end.
        const unsigned int block = std::min(frames, system->bufferLength);
        MixBlock(system, out, block);
        if (out != nullptr)
            out += 2 * block;
        frames -= block;
    }
}
}
