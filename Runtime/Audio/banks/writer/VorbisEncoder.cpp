/*
 * Turns interleaved 16-bit PCM into Vorbis packets through libvorbisenc and packs such packets
 * into a bank sample. Header making and encoding both run a local Encoder: Start configures it and
 * fills the three header packets, and for audio each written piece is drained at once into
 * parallel lists of packets, end positions and block sizes. Packing needs no encoder state; it
 * walks those lists to frame the packets, build the seek table and compose the codec chunk.
 */
#include "Runtime/Audio/banks/writer/VorbisEncoder.h"

#include <cstring>

#include <vorbis/vorbisenc.h>

#include "Runtime/Audio/banks/VorbisSetups.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Crc32.h"

namespace SampleBanks
{
namespace
{
// Appends the value low byte first whatever the host's byte order: 0x1800 becomes 00 18 00 00.
void Put32(std::vector<unsigned char>* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A deep copy, because a packet points into memory that the encoder owns and later reuses or
// frees.
std::vector<unsigned char> Bytes(const ogg_packet& packet)
{
    return std::vector<unsigned char>(packet.packet, packet.packet + packet.bytes);
}

// libvorbisenc's state for one encode; cleared in reverse on every path.
struct Encoder
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    bool analysis = false;

    Encoder()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder()
    {
        if (analysis)
        {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    // Writes to out only after the last step that can fail, so a refusal leaves the caller's
    // packets untouched.
    bool Start(int channels, int rate, float quality, VorbisPackets* out)
    {
        // Banks fix the block sizes at 256 and 2048: libvorbisenc 1.3.7 picks
        // others below 32 kHz or below quality 0.
        if (channels < 1 || channels > 8 || rate < 32000 || quality < 0.0f || quality > 1.0f)
        {
            ErrorString("Vorbis encoder: banks need 1 to 8 channels, 32 kHz or more and quality 0 to 1");
            return false;
        }
        if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
        {
            ErrorString("Vorbis encoder: libvorbisenc refuses the settings");
            return false;
        }
        // The library picks the block sizes itself, so they are read back instead of being
        // inferred from the range test above.
        if (vorbis_info_blocksize(&info, 0) != 256 || vorbis_info_blocksize(&info, 1) != 2048)
        {
            ErrorString("Vorbis encoder: the settings give blocks other than 256 and 2048");
            return false;
        }
        if (vorbis_analysis_init(&dsp, &info) != 0 || vorbis_block_init(&dsp, &block) != 0)
            return false;
        analysis = true;
        ogg_packet id, com, setup;
        if (vorbis_analysis_headerout(&dsp, &comment, &id, &com, &setup) != 0)
            return false;
        out->channels = channels;
        out->rate = rate;
        out->identification = Bytes(id);
        out->comment = Bytes(com);
        out->setup = Bytes(setup);
        out->packets.clear();
        out->granules.clear();
        out->blocks.clear();
        out->length = 0;
        return true;
    }

    // One written piece may complete no block or several, so both loops run until the library has
    // nothing more to give. The three lists grow together, so one index fits all of them.
    void Drain(VorbisPackets* out)
    {
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // No packet is requested here: the bitrate engine takes the block and hands out the
            // finished packet below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                out->packets.push_back(Bytes(packet));
                out->granules.push_back(packet.granulepos);
                out->blocks.push_back(static_cast<int>(vorbis_packet_blocksize(&info, &packet)));
            }
        }
    }
};
} // namespace

bool MakeVorbisHeaders(int channels, int rate, float quality, VorbisPackets* out)
{
    Encoder encoder;
    return encoder.Start(channels, rate, quality, out);
}

bool EncodeVorbis(const int16_t* pcm, uint32_t frames, int channels, int rate, float quality, VorbisPackets* out)
{
    Encoder encoder;
    if (!encoder.Start(channels, rate, quality, out))
        return false;
    const uint32_t kPiece = 1024;
    for (uint32_t at = 0; at < frames; at += kPiece)
    {
        // The last piece may be short: 2500 frames go in as 1024, 1024 and 452.
        const uint32_t n = frames - at < kPiece ? frames - at : kPiece;
        float** buffer = vorbis_analysis_buffer(&encoder.dsp, static_cast<int>(n));
        // Splits the interleaved samples into one float array per channel, -32768 becoming -1.0.
        // The index is widened before the multiplication, which could overflow 32 bits for a long
        // multichannel sample.
        for (uint32_t f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c)
                buffer[c][f] = pcm[static_cast<size_t>(at + f) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(n));
        encoder.Drain(out);
    }
    // A count of 0 tells the library that the input has ended; without it and the drain after it
    // the last blocks would stay in the encoder.
    vorbis_analysis_wrote(&encoder.dsp, 0);
    encoder.Drain(out);
    out->length = frames;
    return true;
}

// The sample is written only after every check has passed. Its name, loop and marker fields are
// left to the caller.
bool PackVorbisSample(const VorbisPackets& packets, bool compact, BankSample* sample)
{
    const uint32_t id = ComputeCrc32(packets.setup.data(), packets.setup.size());
    if (compact && FindBuiltinVorbisSetup(id) == nullptr)
    {
        ErrorString("Vorbis packing: a compact bank needs a built-in setup");
        return false;
    }
    if (packets.rate <= 0 || packets.packets.size() != packets.blocks.size())
    {
        ErrorString("Vorbis packing: no rate or packets without block sizes");
        return false;
    }
    const size_t headerBytes = compact ? kVorbisCompactPacketHeader : kVorbisFullPacketHeader;
    std::vector<unsigned char> data, table;
    // One entry per second: the last packet whose end lies at or before the
    // second's start. Decoding restarted there gives nothing for that packet
    // and then exactly what a decode from the start gives.
    uint32_t second = 1;
    const uint64_t rate = static_cast<uint64_t>(packets.rate);
    uint64_t end = 0; // the sample position after the packet
    for (size_t i = 0; i < packets.packets.size(); ++i)
    {
        const std::vector<unsigned char>& packet = packets.packets[i];
        const int block = packets.blocks[i];
        if (packet.empty() || packet.size() > kVorbisMaxPacket ||
            (block != static_cast<int>(kVorbisShortBlock) && block != static_cast<int>(kVorbisLongBlock)))
        {
            ErrorString("Vorbis packing: a packet is empty, longer than 6144 bytes or of another block size");
            return false;
        }
        // The first packet yields no samples; each later one adds a quarter of the two block sizes
        // together: 256 then 2048 adds 576, two long blocks add 1024.
        if (i > 0)
            end += static_cast<uint64_t>(packets.blocks[i - 1] + block) / 4;
        const uint64_t next = i + 1 < packets.packets.size() ? end + (block + packets.blocks[i + 1]) / 4 : ~0ull;
        // At 44100 Hz with long blocks only, packet 43 ends at 44032 and packet 44 at 45056, so
        // packet 43 serves second 1. A sample of exactly 44100 frames gets no entry.
        if (second * rate < packets.length && end <= second * rate && next > second * rate)
        {
            Put32(&table, static_cast<uint32_t>(end));
            // Taken before the packet is appended, so the offset points at the packet's header.
            Put32(&table, static_cast<uint32_t>(data.size()));
            ++second;
        }
        if (compact)
        {
            // Two bytes are enough because packets above 6144 bytes were refused; 6144 is stored
            // as 00 18.
            data.push_back(static_cast<unsigned char>(packet.size()));
            data.push_back(static_cast<unsigned char>(packet.size() >> 8));
        }
        else
        {
            Put32(&data, static_cast<uint32_t>(packet.size()));
            data.insert(data.end(), headerBytes - 4, 0);
        }
        data.insert(data.end(), packet.begin(), packet.end());
    }
    std::vector<unsigned char> chunk;
    if (compact)
    {
        Put32(&chunk, id);
        Put32(&chunk, 0);
    }
    else
    {
        // Both byte counts precede the data so that the table and the setup can be told apart. The
        // compact chunk has no setup, and its table runs to the end.
        Put32(&chunk, 0);
        Put32(&chunk, id);
        Put32(&chunk, static_cast<uint32_t>(table.size()));
        Put32(&chunk, static_cast<uint32_t>(packets.setup.size()));
    }
    chunk.insert(chunk.end(), table.begin(), table.end());
    if (!compact)
        chunk.insert(chunk.end(), packets.setup.begin(), packets.setup.end());
    sample->channels = packets.channels;
    sample->rate = packets.rate;
    sample->length = packets.length;
    sample->data = std::move(data);
    sample->codecChunk = std::move(chunk);
    return true;
}
} // namespace SampleBanks
