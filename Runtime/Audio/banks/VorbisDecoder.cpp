/*
 * Turns a bank sample's Vorbis packets into interleaved 16-bit PCM. A decoder is created empty;
 * BindVorbisSetup gives it a cached setup and a sample, after which ReadVorbis pulls frames and
 * the two positioning functions move it. Before a successful bind these three answer
 * FMOD_ERR_FORMAT. Each packet goes from NextPacket, which checks its header, to Decode, which
 * feeds libvorbis, and its samples wait inside libvorbis until they are taken. The decoder's byte
 * position and the codec's file position have to move together, so moves go through SeekTo.
 */
#include "Runtime/Audio/banks/VorbisDecoder.h"

#include <cmath>
#include <cstring>
#include <new>

#include <vorbis/codec.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/banks/VorbisSetups.h"
#include "Runtime/Logging/LogAssert.h"

namespace SampleBanks
{
struct VorbisDecoder
{
    uint32_t headerBytes;
    const vorbis_info* info; // the bound setup; null before the first bind
    bool started;            // dsp and block hold libvorbis state
    vorbis_dsp_state dsp;
    vorbis_block block;
    VorbisSample sample;
    uint32_t position; // byte offset of the next packet header in the sample's data
    // Compared with the sample's length to end the output. After a move by byte offset it counts
    // from 0 again.
    uint32_t output;   // sample position of the next frame read gives
    int64_t packetNumber;
    unsigned char packet[kVorbisMaxPacket];
};

namespace
{
FMOD_RESULT Fail(FMOD_RESULT result, const char* why)
{
    ErrorString(std::string("Vorbis sample: ") + why);
    return result;
}

// A full read that also reports end of file is a success, since a sample's last packet may end
// where the file does. A short read fails.
bool ReadAll(FMOD_CODEC_STATE* state, void* buffer, unsigned int size)
{
    unsigned int got = 0;
    const FMOD_RESULT result = state->fileread(state, buffer, size, &got);
    return (result == FMOD_OK || result == FMOD_ERR_FILE_EOF) && got == size;
}

// position is relative to the sample's data, while the file call takes an offset in the codec's
// range: dataStart 1000 and position 40 seek to 1040.
FMOD_RESULT SeekTo(FMOD_CODEC_STATE* state, VorbisDecoder* d, uint32_t position)
{
    d->position = position;
    return state->fileseek(state, d->sample.dataStart + position);
}

// The length of the packet at the current position (its header consumed);
// 0 at the end of the sample's data.
FMOD_RESULT NextPacket(FMOD_CODEC_STATE* state, VorbisDecoder* d, uint32_t* length)
{
    *length = 0;
    // Cannot wrap: whatever sets d->position keeps it at or below dataSize.
    const uint32_t left = d->sample.dataSize - d->position;
    if (left == 0)
        return FMOD_OK;
    unsigned char header[kVorbisFullPacketHeader];
    if (left < d->headerBytes || !ReadAll(state, header, d->headerBytes))
        return Fail(FMOD_ERR_FILE_BAD, "a packet header runs past the sample's data");
    // The size is little-endian: compact header bytes 2C 01 mean 300. A full header gives it in
    // its first 4 bytes; the other 16 are read but not used.
    const uint32_t size = d->headerBytes == kVorbisCompactPacketHeader
                              ? static_cast<uint32_t>(header[0] | header[1] << 8)
                              : header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24;
    if (size > kVorbisMaxPacket)
        return Fail(FMOD_ERR_INTERNAL, "a packet is longer than 6144 bytes");
    // Compared by subtraction, so no sum can overflow; left is at least headerBytes here. With
    // left 100 and a 2-byte header, size 98 passes and 99 fails.
    if (size == 0 || size > left - d->headerBytes)
        return Fail(FMOD_ERR_FILE_BAD, "a packet is empty or runs past the sample's data");
    // Counts the header only. The caller has to read or skip the packet itself before the next
    // call, or its bytes would be taken for a header.
    d->position += d->headerBytes;
    *length = size;
    return FMOD_OK;
}

ogg_packet Packet(VorbisDecoder* d, uint32_t length)
{
    ogg_packet packet{};
    packet.packet = d->packet;
    packet.bytes = length;
    // -1 tells libvorbis that the packet carries no sample position; the decoder counts positions
    // itself.
    packet.granulepos = -1;
    packet.packetno = d->packetNumber++;
    return packet;
}

// Reads and synthesises the packet whose header was just read.
FMOD_RESULT Decode(FMOD_CODEC_STATE* state, VorbisDecoder* d, uint32_t length)
{
    if (!ReadAll(state, d->packet, length))
        return Fail(FMOD_ERR_FILE_BAD, "a packet is cut short");
    d->position += length;
    ogg_packet packet = Packet(d, length);
    // vorbis_synthesis decodes the packet into the block, and blockin overlaps it with the block
    // before. The first one after a start or restart has nothing to overlap and gives no samples.
    if (vorbis_synthesis(&d->block, &packet) != 0 || vorbis_synthesis_blockin(&d->dsp, &d->block) != 0)
        return Fail(FMOD_ERR_FILE_BAD, "libvorbis refuses a packet");
    return FMOD_OK;
}

// libvorbisfile's conversion, so decoded banks equal decoded Ogg files:
// scale, round to nearest (SSE2's conversion on x86-64), clamp.
inline int16_t ToPcm16(float value)
{
#if defined(__SSE2__)
    // 0.5 gives 16384 and -1.0 gives -32768; 1.0 scales to 32768, which the clamp lowers to 32767.
    int v = _mm_cvtsd_si32(_mm_set_sd(static_cast<double>(value * 32768.f)));
#else
    int v = static_cast<int>(std::lrint(static_cast<double>(value * 32768.f)));
#endif
    v = v > 32767 ? 32767 : v < -32768 ? -32768 : v;
    return static_cast<int16_t>(v);
}

// Drops the overlap and the pending samples but keeps libvorbis's buffers. The file position and
// output stay as they are, so callers that move must set them too.
void Restart(VorbisDecoder* d)
{
    vorbis_synthesis_restart(&d->dsp);
}

FMOD_RESULT Format(FMOD_CODEC_STATE*, FMOD_MODE, FMOD_CREATESOUNDEXINFO*)
{
    return FMOD_ERR_FORMAT;
}
FMOD_RESULT Closed(FMOD_CODEC_STATE*)
{
    return FMOD_OK;
}
FMOD_RESULT NoRead(FMOD_CODEC_STATE*, void*, unsigned int, unsigned int* read)
{
    *read = 0;
    return FMOD_ERR_FORMAT;
}
FMOD_RESULT NoPosition(FMOD_CODEC_STATE*, int, unsigned int, FMOD_TIMEUNIT)
{
    return FMOD_ERR_FORMAT;
}
FMOD_RESULT NoFormat(FMOD_CODEC_STATE*, int, FMOD_CODEC_WAVEFORMAT*)
{
    return FMOD_ERR_FORMAT;
}

FMOD_CODEC_DESCRIPTION g_Codec = {"FMOD Vorbis Codec", 0x00010000, FMOD_SOUND_TYPE_VORBIS, Format, Closed, NoRead,
                                  NoPosition, nullptr, NoFormat};
} // namespace

VorbisDecoder* CreateVorbisDecoder(bool compact)
{
    VorbisDecoder* d = static_cast<VorbisDecoder*>(TAVIX_MALLOC_NULL(kMemFMOD, sizeof(VorbisDecoder)));
    if (d == nullptr)
        return nullptr;
    // Zeroing leaves started false and info null, which the other functions read as having no
    // libvorbis state to use or clear.
    memset(static_cast<void*>(d), 0, sizeof(*d));
    d->headerBytes = compact ? kVorbisCompactPacketHeader : kVorbisFullPacketHeader;
    return d;
}

void DestroyVorbisDecoder(VorbisDecoder* d)
{
    if (d == nullptr)
        return;
    if (d->started)
    {
        // The block is cleared before the dsp state it was initialised with.
        vorbis_block_clear(&d->block);
        vorbis_dsp_clear(&d->dsp);
    }
    TAVIX_FREE(kMemFMOD, d);
}

void ResetVorbisDecoder(VorbisDecoder* d)
{
    if (d->started)
        Restart(d);
}

unsigned int VorbisDecoderBytes()
{
    return sizeof(VorbisDecoder);
}

FMOD_RESULT BindVorbisSetup(FMOD_CODEC_STATE* state, VorbisDecoder* d, const VorbisSample& sample)
{
    const vorbis_info* info = nullptr;
    const FMOD_RESULT found = FindVorbisSetup(state, sample.setupId, sample.channels, &info);
    if (found != FMOD_OK)
        return found;
    // A full start is needed only for another setup or when none is running; binding a further
    // sample with the same setup just restarts the synthesis.
    if (info != d->info || !d->started)
    {
        if (d->started)
        {
            vorbis_block_clear(&d->block);
            vorbis_dsp_clear(&d->dsp);
            d->started = false;
        }
        // Cleared before the new start, so that a failure leaves the decoder unbound and the next
        // bind starts from scratch.
        d->info = nullptr;
        // The cache parsed and warmed the setup: libvorbis only reads it here.
        vorbis_info* shared = const_cast<vorbis_info*>(info);
        if (vorbis_synthesis_init(&d->dsp, shared) != 0)
            return Fail(FMOD_ERR_FILE_BAD, "libvorbis cannot start with the setup");
        if (vorbis_block_init(&d->dsp, &d->block) != 0)
        {
            vorbis_dsp_clear(&d->dsp);
            return Fail(FMOD_ERR_MEMORY, "libvorbis cannot start with the setup");
        }
        d->started = true;
        d->info = info;
    }
    else
        Restart(d);
    // The struct is copied but seekTable stays a pointer, so the table has to outlive the binding.
    d->sample = sample;
    d->output = 0;
    d->packetNumber = 0;
    return SeekTo(state, d, 0);
}

FMOD_RESULT ReadVorbis(FMOD_CODEC_STATE* state, VorbisDecoder* d, void* buffer, unsigned int size,
                       unsigned int* read)
{
    *read = 0;
    if (!d->started)
        return FMOD_ERR_FORMAT;
    const int channels = d->sample.channels;
    // Whole frames only: 4099 bytes of stereo make 1024 frames and leave 3 bytes unwritten.
    // channels is at least 1, because the bind matched it with a registered setup.
    const uint32_t wanted = size / (2u * channels);
    int16_t* out = static_cast<int16_t*>(buffer);
    uint32_t produced = 0;
    FMOD_RESULT result = FMOD_OK;
    // libvorbis decodes past the stored length (the last block's overlap):
    // output ends at the sample's length.
    while (produced < wanted && d->output < d->sample.length)
    {
        float** pcm = nullptr;
        const int available = vorbis_synthesis_pcmout(&d->dsp, &pcm);
        if (available > 0)
        {
            // Takes the least of what libvorbis holds, what the buffer has room for and what the
            // sample has left. With 1024 available and room for 1000, the other 24 stay in
            // libvorbis for the next call.
            uint32_t take = static_cast<uint32_t>(available);
            take = take < wanted - produced ? take : wanted - produced;
            take = take < d->sample.length - d->output ? take : d->sample.length - d->output;
            for (int c = 0; c < channels; ++c)
            {
                const float* from = pcm[c];
                int16_t* to = out + static_cast<size_t>(produced) * channels + c;
                for (uint32_t f = 0; f < take; ++f, to += channels)
                    *to = ToPcm16(from[f]);
            }
            vorbis_synthesis_read(&d->dsp, static_cast<int>(take));
            produced += take;
            d->output += take;
            continue;
        }
        uint32_t length = 0;
        result = NextPacket(state, d, &length);
        // Length 0 is the end of the data and leaves result at FMOD_OK, so frames already produced
        // still count as a success.
        if (result != FMOD_OK || length == 0)
            break;
        result = Decode(state, d, length);
        if (result != FMOD_OK)
            break;
    }
    *read = produced * 2u * channels;
    // An error takes precedence over frames already written, though read reports their number.
    if (result != FMOD_OK)
        return result;
    return produced ? FMOD_OK : FMOD_ERR_FILE_EOF;
}

FMOD_RESULT SetVorbisPosition(FMOD_CODEC_STATE* state, VorbisDecoder* d, uint32_t target)
{
    if (!d->started)
        return FMOD_ERR_FORMAT;
    const VorbisSample& s = d->sample;
    uint64_t c = 0;
    uint32_t start = 0;
    // At 44100 Hz a target of 100000 gives k = 2 - 1 = 1, the entry for the third second. Targets
    // up to one second scan from the start of the data, which also keeps k from dropping below 0.
    if (target > static_cast<uint32_t>(s.rate) && s.seekEntries > 0)
    {
        // Entry k serves the (k + 2)-th second; past the table, the last.
        uint32_t k = target / static_cast<uint32_t>(s.rate) - 1;
        k = k < s.seekEntries ? k : s.seekEntries - 1;
        const unsigned char* entry = s.seekTable + 8u * k;
        c = entry[0] | entry[1] << 8 | entry[2] << 16 | static_cast<uint32_t>(entry[3]) << 24;
        start = entry[4] | entry[5] << 8 | entry[6] << 16 | static_cast<uint32_t>(entry[7]) << 24;
        if (start > s.dataSize)
            return Fail(FMOD_ERR_FILE_BAD, "a seek entry lies past the sample's data");
    }
    FMOD_RESULT result = SeekTo(state, d, start);
    if (result != FMOD_OK)
        return result;
    // Scan packet modes only: the sample position after a packet follows
    // from its block size and the previous one. The scan stops at the packet
    // after which the target may come; decoding restarts there (that packet
    // gives no output, the next one starts at its position). libvorbis gives
    // blocks it only tracks no output position, so the scan feeds it nothing.
    uint32_t previous = 0;
    uint32_t stop = d->position;
    for (;;)
    {
        stop = d->position;
        uint32_t length = 0;
        result = NextPacket(state, d, &length);
        if (result != FMOD_OK)
            return result;
        if (length == 0)
            break;
        const uint32_t head = length < 2 ? length : 2; // mode and window flags
        if (!ReadAll(state, d->packet, head))
            return Fail(FMOD_ERR_FILE_BAD, "a packet is cut short");
        // Only the head was read and d->position still marks the packet's first byte, so the seek
        // to next skips the rest.
        const uint32_t next = d->position + length;
        ogg_packet packet = Packet(d, head);
        const long block = vorbis_packet_blocksize(const_cast<vorbis_info*>(d->info), &packet);
        if (block > 0)
        {
            // Two neighbouring blocks yield a quarter of their summed sizes: 2048 and 2048 give
            // 1024, 256 and 2048 give 576. The first packet scanned has no predecessor and leaves
            // c unchanged.
            c = previous ? c + (previous + block) / 4 : c; // the position after this packet
            // The added term is the most the following packet can yield. With long blocks from 0
            // and target 5000, c is 4096 after the fifth packet and 4096 + 1024 reaches the
            // target, so decoding restarts at the fifth.
            if (c + (block + kVorbisLongBlock) / 4 >= target)
                break;
            previous = static_cast<uint32_t>(block);
        }
        result = SeekTo(state, d, next);
        if (result != FMOD_OK)
            return result;
        stop = next;
    }
    Restart(d);
    result = SeekTo(state, d, stop);
    if (result != FMOD_OK)
        return result;
    // Decode forward from there, dropping what lies before the target.
    while (c < target)
    {
        const int available = vorbis_synthesis_pcmout(&d->dsp, nullptr);
        if (available > 0)
        {
            // In that example the sixth packet yields samples 4096 to 5119: 904 are dropped and
            // 120 stay pending for ReadVorbis.
            const uint64_t drop = target - c < static_cast<uint64_t>(available) ? target - c : available;
            vorbis_synthesis_read(&d->dsp, static_cast<int>(drop));
            c += drop;
            continue;
        }
        uint32_t length = 0;
        result = NextPacket(state, d, &length);
        if (result != FMOD_OK)
            return result;
        // The data ended before the target, so the next read reports end of file.
        if (length == 0)
            break;
        result = Decode(state, d, length);
        if (result != FMOD_OK)
            return result;
    }
    // Saturates, so that a position beyond 32 bits cannot wrap to a small one and let reading go
    // on.
    d->output = c > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(c);
    return FMOD_OK;
}

// offset has to be where a packet header starts, since NextPacket reads one there. The sample's
// length is then counted from this point, and an offset past the data becomes their end.
FMOD_RESULT SetVorbisByteOffset(FMOD_CODEC_STATE* state, VorbisDecoder* d, uint32_t offset)
{
    if (!d->started)
        return FMOD_ERR_FORMAT;
    Restart(d);
    d->output = 0;
    return SeekTo(state, d, offset < d->sample.dataSize ? offset : d->sample.dataSize);
}

FMOD_CODEC_DESCRIPTION* VorbisCodec()
{
    return &g_Codec;
}
} // namespace SampleBanks
