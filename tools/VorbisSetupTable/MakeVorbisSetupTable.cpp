// Prints the built-in Vorbis setup table: the setup packets libvorbisenc makes
// for the settings compact banks are written with (32, 44.1 and 48 kHz, mono
// and stereo, a few qualities), each id once. A 32 or 48 kHz packet that differs from its
// 44.1 kHz sibling in one short run of bytes is stored as a patch of it.
#include <cstdio>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "Runtime/Utilities/Crc32.h"

namespace
{
const int kRates[3] = {44100, 32000, 48000}; // the first is the base of the others
const float kQualities[4] = {0.0f, 0.4f, 0.7f, 1.0f};
const size_t kLongestPatch = 256;

std::vector<unsigned char> Setup(int channels, int rate, float quality)
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    std::vector<unsigned char> out;
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) == 0 && vorbis_analysis_init(&dsp, &info) == 0)
    {
        ogg_packet id, com, setup;
        if (vorbis_analysis_headerout(&dsp, &comment, &id, &com, &setup) == 0)
            out.assign(setup.packet, setup.packet + setup.bytes);
        vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

void PrintBytes(const std::string& name, const unsigned char* bytes, size_t size)
{
    printf("const unsigned char %s[%zu] = {", name.c_str(), size);
    for (size_t i = 0; i < size; ++i)
        printf("%s%u,", i % 24 == 0 ? "\n    " : "", bytes[i]);
    printf("\n};\n");
}
} // namespace

int main()
{
    struct Row
    {
        std::string bytes, base;
        size_t length;
        uint32_t id;
        size_t patchOffset, patchLength;
    };
    std::vector<Row> rows;
    size_t longest = 0;
    printf("// Written by tools/VorbisSetupTable (tavix_make_vorbis_setup_table) from libvorbisenc %s.\n"
           "// Do not edit: run the tool again.\n"
           "#include \"Runtime/Audio/banks/VorbisSetups.h\"\n\n"
           "namespace SampleBanks\n{\nnamespace\n{\n",
           vorbis_version_string());
    for (float quality : kQualities)
        for (int channels = 1; channels <= 2; ++channels)
        {
            std::vector<unsigned char> base;
            std::string baseName;
            for (int rate : kRates)
            {
                const std::vector<unsigned char> packet = Setup(channels, rate, quality);
                if (packet.empty())
                {
                    fprintf(stderr, "libvorbisenc makes no setup for %d channels at %d Hz, q%.1f\n", channels, rate,
                            quality);
                    return 1;
                }
                char name[64];
                snprintf(name, sizeof(name), "kQ%02d_%s_%d", static_cast<int>(quality * 10 + 0.5f),
                         channels == 1 ? "Mono" : "Stereo", rate);
                Row row{name, "", packet.size(), ComputeCrc32(packet.data(), packet.size()), 0, 0};
                bool known = false; // the higher qualities make one packet for every rate
                for (const Row& other : rows)
                    known = known || other.id == row.id;
                if (known)
                    continue;
                longest = packet.size() > longest ? packet.size() : longest;
                if (!base.empty() && packet.size() <= base.size())
                {
                    size_t first = 0, last = packet.size();
                    while (first < packet.size() && packet[first] == base[first])
                        ++first;
                    while (last > first && packet[last - 1] == base[last - 1])
                        --last;
                    if (last - first <= kLongestPatch)
                    {
                        row.base = baseName;
                        row.patchOffset = first;
                        row.patchLength = last - first;
                        const unsigned char none = 0; // an empty patch still names an array
                        PrintBytes(name, last > first ? packet.data() + first : &none, last > first ? last - first : 1);
                        rows.push_back(row);
                        continue;
                    }
                }
                PrintBytes(name, packet.data(), packet.size());
                rows.push_back(row);
                if (base.empty())
                {
                    base = packet;
                    baseName = name;
                }
            }
        }
    printf("} // namespace\n\nconst VorbisSetupEntry kVorbisSetupTable[] = {\n");
    for (const Row& row : rows)
        printf("    {%s, %zu, 0x%08Xu, %s, %zu, %zu},\n", row.bytes.c_str(), row.length, row.id,
               row.base.empty() ? "nullptr" : row.base.c_str(), row.patchOffset, row.patchLength);
    printf("};\nconst int kVorbisSetupCount = %zu;\nconst int kVorbisSetupMaxBytes = %zu;\n} // namespace SampleBanks\n",
           rows.size(), longest);
    return 0;
}
