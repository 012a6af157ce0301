// Writes the seeds of the GI fuzz targets into <corpus>/<target>/ with the
// GI data writer: each object kind (fuzz_gi_kit_objects) and each file kind
// (fuzz_gi_data_files) of a small system and probe set (and a one-point
// system) behind its selector byte.
//   gi_fuzz_seeds fuzz/corpus

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/GIData/GIDataWriter.h"

namespace
{
using GIDataWriter::Bytes;

bool WriteSeed(const std::string& folder, const std::string& name, uint8_t selector, const Bytes& body, size_t skip)
{
    Bytes bytes;
    bytes.push_back(selector);
    bytes.insert(bytes.end(), body.begin() + long(skip), body.end());
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "gi_fuzz_seeds: cannot write %s/%s\n", folder.c_str(), name.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: gi_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const std::string kit = std::string(argv[1]) + "/fuzz_gi_kit_objects";
    mkdir(kit.c_str(), 0755);
    bool ok = true;
    GIDataWriter::SyntheticSystem systems[2];
    systems[1].pointsPerSide = 1;
    systems[1].directional = false;
    systems[1].materialInstances = {Geo::GeoGuid{1, 1}, Geo::GeoGuid{1, 2}};
    GIDataWriter::SyntheticProbeSet probes;
    for (int i = 0; i < 2; ++i)
    {
        const std::string n = std::to_string(i);
        // The kit objects: the files without magic and version (8 bytes).
        ok &= WriteSeed(kit, "iws" + n, 0, GIDataWriter::WriteInputWorkspace(systems[i]), 8);
        ok &= WriteSeed(kit, "rsc" + n, 1, GIDataWriter::WriteRadiosityCore(systems[i]), 8);
        ok &= WriteSeed(kit, "vis" + n, 4, GIDataWriter::WriteVisibility(systems[i]), 4);
        ok &= WriteSeed(kit, "rgb" + n, 5, GIDataWriter::WriteRGBXTexture(systems[i]), 0);
    }
    // The material data's object keeps the file's second and third blocks:
    // drop the first (8 bytes of record, 4 of data) after the header.
    for (int i = 0; i < 2; ++i)
    {
        Bytes caw = GIDataWriter::WriteMaterialData(systems[i]);
        caw.erase(caw.begin() + 8 + 16, caw.begin() + 8 + 16 + 12);
        ok &= WriteSeed(kit, "caw" + std::to_string(i), 2, caw, 8);
    }
    ok &= WriteSeed(kit, "rpc0", 3, GIDataWriter::WriteProbeSetCore(probes), 8);

    // The data files whole, behind their kind's selector.
    const std::string files = std::string(argv[1]) + "/fuzz_gi_data_files";
    mkdir(files.c_str(), 0755);
    for (int i = 0; i < 2; ++i)
    {
        const std::string n = std::to_string(i);
        ok &= WriteSeed(files, "iws" + n, 0, GIDataWriter::WriteInputWorkspace(systems[i]), 0);
        ok &= WriteSeed(files, "vis" + n, 1, GIDataWriter::WriteVisibility(systems[i]), 0);
        ok &= WriteSeed(files, "caw" + n, 2, GIDataWriter::WriteMaterialData(systems[i]), 0);
        ok &= WriteSeed(files, "rsc" + n, 3, GIDataWriter::WriteRadiosityCore(systems[i]), 0);
        ok &= WriteSeed(files, "rgb" + n, 4, GIDataWriter::WriteRGBXTexture(systems[i]), 0);
        ok &= WriteSeed(files, "ecm" + n, 5, GIDataWriter::WriteChartMask(systems[i]), 0);
    }
    ok &= WriteSeed(files, "rpc0", 6, GIDataWriter::WriteProbeSetCore(probes), 0);
    ok &= WriteSeed(files, "pos0", 7, GIDataWriter::WriteProbePositions(probes), 0);
    return ok ? 0 : 1;
}
