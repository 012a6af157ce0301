// Writes the seed blobs of fuzz_gpu_program_blob with the tests' writer:
//   gpu_program_blob_fuzz_seeds <corpus folder>
// Each seed uses other sections, so the fuzzer starts inside every reader.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/Shaders/GpuProgramBlobWriter.h"

namespace
{
// Expects the fuzz_gpu_program_blob folder to exist. The file is closed even after a short write,
// and a failed close counts as a failed seed.
bool WriteSeed(const std::string& folder, int index, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder + "/fuzz_gpu_program_blob/seed" + std::to_string(index);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<uint8_t>> seeds;
    {
        GpuProgramBlobWriter w;
        w.Header(5, {"SPOT", "FOG_EXP", "CUSTOM_KEY"}, "precision mediump float;\nvoid main(){}\n");
        // Counts are written by hand ahead of their items, here 3 before three bindings and below
        // 2 groups and 4 resources. Adding an item means raising its count too.
        w.Bindings(0x80, 3).Binding(0, 0).Binding(3, 27).Binding(1, -1);
        // The two parameters fill the group exactly: four floats at 0 take 16 bytes, and the 4x4
        // matrix at 16 ends at 80, the group's size.
        w.U32(2).Group("$Globals", 80, 2).Parameter("_Color", 0, 1, 4, false, 0).Parameter("_World", 16, 4, 4, true, 0);
        w.Group("PerDraw", 64, 1).Parameter("_Scale", 0, 1, 2, false, 3);
        w.U32(4).Resource("_MainTex", 0, 0, 0xFFFFFF02u).Resource("PerDraw", 1, 1, 0);
        w.Resource("_Data", 2, 2, 0).Resource("_Other", 9, 3, 0);
        seeds.push_back(w.bytes);
    }
    {
        // The near-empty case: no keywords, no program text, and one group without name, size or
        // parameters, followed by a single resource.
        GpuProgramBlobWriter w;
        w.Header(23, {}, "").Bindings(0, 0).U32(1).Group("", 0, 0).U32(1).Resource("_T", 0, 1, 1292);
        seeds.push_back(w.bytes);
    }
    {
        // Keyword lengths 1 to 4 cover every remainder of a division by four, and both the group
        // and the resource lists are empty.
        GpuProgramBlobWriter w;
        w.Header(4, {"A", "BB", "CCC", "DDDD"}, "x").Bindings(0, 0).U32(0).U32(0);
        seeds.push_back(w.bytes);
    }
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        // Stops at the first seed that cannot be written; earlier ones stay on disk.
        if (!WriteSeed(argv[1], int(i), seeds[i]))
        {
            std::fprintf(stderr, "cannot write seed %zu\n", i);
            return 1;
        }
    }
    return 0;
}
