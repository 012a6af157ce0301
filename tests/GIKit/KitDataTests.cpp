// The kit's data objects: the writer's files read back through the
// post-read routines, layout faults the routines refuse, the RGBX reader,
// and the kit allocator's count.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GI/Kit/EnlightenKit.h"
#include "tests/Support/LogCapture.h"
#include "tools/GIData/GIDataReadBack.h"
#include "tools/GIData/GIDataWriter.h"

namespace
{
using namespace Enlighten;
using GIDataWriter::Bytes;

// Each test runs against its own counting allocator, installed before its body and checked for
// leftovers after it. A block the body forgets to free therefore fails the test in TearDown, even
// when its own expectations hold.
class KitDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Geo::GeoInstallMemoryAllocator(&m_Allocator);
        LogCapture::Clear();
    }
    void TearDown() override
    {
        // The count is read while the allocator is still installed, after the body's locals are
        // gone.
        EXPECT_EQ(m_Allocator.GetLiveAllocationCount(), 0) << "every kit block given back";
        Geo::GeoUninstallMemoryAllocator();
    }
    // A fixture member rather than a local, because the kit is given its address and it has to
    // outlive the test body.
    Geo::AnsiAllocator m_Allocator;
};

TEST_F(KitDataTest, WriterFilesOfAFourByFourSystemAndThreeProbesReadBackEqual)
{
    // The defaults describe a 4 x 4 grid of points on a unit quad; the GUIDs are set so that each
    // object can be traced to the description it came from.
    GIDataWriter::SyntheticSystem system;
    system.guid = GeoGuid{0x1111, 0x2222};
    GIDataWriter::SyntheticProbeSet probes;
    probes.guid = GeoGuid{0x3333, 0x4444};

    const Bytes iws = GIDataWriter::WriteInputWorkspace(system);
    const Bytes rsc = GIDataWriter::WriteRadiosityCore(system);
    const Bytes caw = GIDataWriter::WriteMaterialData(system);
    const Bytes rpc = GIDataWriter::WriteProbeSetCore(probes);
    const Bytes vis = GIDataWriter::WriteVisibility(system);
    InputWorkspace* workspace = GIDataWriter::ReadBackInputWorkspace(iws.data(), iws.size());
    RadSystemCore* core = GIDataWriter::ReadBackRadiosityCore(rsc.data(), rsc.size());
    ClusterAlbedoWorkspaceMaterialData* materials = GIDataWriter::ReadBackMaterialData(caw.data(), caw.size());
    RadProbeSetCore* probeCore = GIDataWriter::ReadBackProbeSetCore(rpc.data(), rpc.size());
    uint32_t visLength = 0;
    void* visibility = GIDataWriter::ReadBackVisibility(vis.data(), vis.size(), &visLength);
    // These stop the test before the fields below are read through a null pointer.
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(core, nullptr);
    ASSERT_NE(materials, nullptr);
    ASSERT_NE(probeCore, nullptr);
    ASSERT_NE(visibility, nullptr);

    EXPECT_TRUE(workspace->m_Guid == system.guid);
    EXPECT_TRUE(core->m_Header.m_Guid == system.guid);
    EXPECT_TRUE(materials->m_Guid == system.guid);
    EXPECT_TRUE(probeCore->m_Header.m_Guid == probes.guid);

    InputWorkspaceView input;
    ASSERT_TRUE(GetInputWorkspaceView(workspace, input));
    EXPECT_EQ(input.pointCount, 16u);
    // Block 1 holds the positions, 16 points of 16 bytes each.
    EXPECT_EQ(workspace->m_Blocks[1].m_Length, 16u * 16u);
    // Index 5 is row 1, column 1 of the grid. Points sit at cell centres, so x = -0.5 + 1.5 / 4 =
    // -0.125.
    EXPECT_FLOAT_EQ(input.positions[5].x, -0.125f); // column 1 of 4 on a unit quad
    EXPECT_FLOAT_EQ(input.normals[5].y, 1.0f);
    // The core keeps its first and third blocks; the skipped ones stay empty.
    EXPECT_EQ(core->m_Blocks[1].m_DataStart, nullptr);
    EXPECT_EQ(core->m_Blocks[3].m_Length, 0u);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GetTextureSize(core, kTextureKindOutput, &width, &height));
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    ASSERT_TRUE(GetTextureSize(core, kTextureKindAlbedo, &width, &height));
    EXPECT_EQ(width * height, 16);
    // A kind that is neither output nor albedo is refused instead of being given a size.
    EXPECT_FALSE(GetTextureSize(core, 2, &width, &height));

    MaterialDataView materialView;
    ASSERT_TRUE(GetMaterialDataView(materials, materialView));
    EXPECT_EQ(materialView.materialCount, 1u);
    EXPECT_EQ(materialView.pointCount, 16u);
    ProbeSetCoreView probeView;
    ASSERT_TRUE(GetProbeSetCoreView(probeCore, probeView));
    EXPECT_EQ(probeView.probeCount, 3u);
    EXPECT_EQ(probeCore->m_Blocks[1].m_DataStart, nullptr);
    // Two words, the tag and the point count, then one byte for each of the 16 points.
    EXPECT_EQ(visLength, 8u + 16u);

    Geo::GeoRGBXTexture* rgb = Geo::GeoRGBXTexture::Create();
    const Bytes rgbBytes = GIDataWriter::WriteRGBXTexture(system);
    Geo::MemoryStream stream(rgbBytes.data(), rgbBytes.size());
    ASSERT_TRUE(rgb->ReadFromStream(stream));
    EXPECT_EQ(rgb->GetWidth(), 4);
    EXPECT_EQ(rgb->GetHeight(), 4);
    uint32_t texel;
    // Texel 15 is the last of the 4 x 4 image and starts at byte 60. Copying it out avoids reading
    // a word through a byte pointer.
    std::memcpy(&texel, rgb->GetTexels() + 15 * 4, 4);
    EXPECT_EQ(texel, system.rgbTexel);
    rgb->Release();

    GIDataWriter::FreeReadBack(workspace);
    GIDataWriter::FreeReadBack(core);
    GIDataWriter::FreeReadBack(materials);
    GIDataWriter::FreeReadBack(probeCore);
    // Visibility is handed out as an untyped pointer, so it has its own free function beside the
    // one the typed objects share.
    GIDataWriter::FreeReadBackVisibility(visibility);
}

// Offsets of fields inside the writer's files of the default 4 x 4 system
// (magic 4, version 4, header, then each block: 8 bytes of type, version
// and length before its data).
struct LayoutFault
{
    const char* name;
    char kind;     // 'i' iws, 'r' rsc, 'c' caw, 'p' rpc
    // Counted from the start of the file, magic and version included.
    size_t offset; // first byte to change
    uint32_t value;
    // 2 reaches a block's type or its version, 4 a whole word. With 2, the low half of value is
    // copied on a little-endian machine.
    size_t bytes;  // how many bytes of value (16: the value in every word)
};

// Gives the offset of a block's data, past that block's own 8-byte head. For block 2: 24 + (8 + 8)
// + (8 + 256) + 8 = 312, so its type is at 304, which is why the table subtracts 8. The version
// follows the two type bytes, hence the 6.
size_t InputBlockData(int block)
{
    // Data lengths for 16 points: 256 is 16 bytes a point and 128 is 8. A change of the default
    // grid or of a block's layout has to be carried over here.
    const size_t lengths[5] = {8, 256, 256, 128, 256};
    size_t at = 8 + 16;
    for (int i = 0; i < block; ++i)
        at += 8 + lengths[i];
    return at + 8;
}

TEST_F(KitDataTest, PostReadRoutinesRefuseDataOutsideTheirLayouts)
{
    // Each offset below is built by walking the file: magic and version, the header, then block
    // heads and the data before the target. For the core that gives 64 for the sizes and 112 for
    // the texels, with a 12-byte block between them.
    const size_t coreSizes = 8 + 48 + 8;
    const size_t coreTexels = coreSizes + 20 + 8 + 12 + 8;
    const size_t materialList = 8 + 16 + 8 + 4 + 8;
    const size_t materialPoints = materialList + 8 + 48 + 8;
    const size_t probeCounts = 8 + 128 + 8;
    const size_t probeRanges = probeCounts + 8 + 8 + 4 + 8;
    // Each row changes one value in a file that otherwise reads. The count rows break the match
    // between a count and its data, such as 17 points beside blocks sized for 16; the index rows
    // point outside a list, such as material 1 where just material 0 exists. As a signed word
    // 0xFFFFFFFE is -2.
    const LayoutFault faults[] = {
        {"a point count the blocks do not hold", 'i', InputBlockData(0), 17, 4},
        {"a block of another type", 'i', InputBlockData(2) - 8, kBlockInputPositions, 2},
        {"a block of another layout version", 'i', InputBlockData(3) - 6, 2, 2},
        {"the GUID left all ones", 'i', 8, 0xFFFFFFFFu, 16},
        {"a core tag that is not ours", 'r', 8 + 16, 0x12345678u, 4},
        {"an output width of 0", 'r', coreSizes, 0, 4},
        {"an albedo edge beyond the limit", 'r', coreSizes + 8, 5000, 4},
        {"a texel naming point -2", 'r', coreTexels + 4, 0xFFFFFFFEu, 4},
        {"a material count the list does not hold", 'c', materialList, 2, 4},
        {"a point of a material not listed", 'c', materialPoints + 12, 1, 4},
        {"a probe count the ranges do not hold", 'p', probeCounts, 4, 4},
        {"a probe range past the references", 'p', probeRanges + 8 + 4, 3, 4},
    };
    GIDataWriter::SyntheticSystem system;
    system.guid = GeoGuid{5, 6};
    GIDataWriter::SyntheticProbeSet probes;
    for (const LayoutFault& fault : faults)
    {
        SCOPED_TRACE(fault.name);
        // The bytes are written anew for each row, so a change made for one fault cannot reach the
        // next. Kind 'p' takes the last branch, here and in the switch below.
        Bytes bytes = fault.kind == 'i'   ? GIDataWriter::WriteInputWorkspace(system)
                      : fault.kind == 'r' ? GIDataWriter::WriteRadiosityCore(system)
                      : fault.kind == 'c' ? GIDataWriter::WriteMaterialData(system)
                                          : GIDataWriter::WriteProbeSetCore(probes);
        // Keeps the patch inside the buffer should an offset above no longer fit the file.
        ASSERT_LE(fault.offset + fault.bytes, bytes.size());
        // Unchanged, the file reads.
        bool unchangedReads = false;
        // The first pass shows that the file is accepted as written, so the refusal in the second
        // can be laid to the changed bytes alone.
        bool changedReads = false;
        for (int pass = 0; pass < 2; ++pass)
        {
            if (pass == 1)
            {
                // For 2 or 4 bytes this runs once. For 16 it runs at 0, 4, 8 and 12 and puts the
                // whole value in each word, which turns the GUID into all ones.
                for (size_t at = 0; at < fault.bytes; at += 4)
                    std::memcpy(bytes.data() + fault.offset + at, &fault.value, fault.bytes < 4 ? fault.bytes : 4);
            }
            bool read = false;
            switch (fault.kind)
            {
                case 'i':
                {
                    InputWorkspace* o = GIDataWriter::ReadBackInputWorkspace(bytes.data(), bytes.size());
                    read = o != nullptr;
                    // Also reached when the file was refused and o is null, so FreeReadBack has to
                    // accept null.
                    GIDataWriter::FreeReadBack(o);
                    break;
                }
                case 'r':
                {
                    RadSystemCore* o = GIDataWriter::ReadBackRadiosityCore(bytes.data(), bytes.size());
                    read = o != nullptr;
                    GIDataWriter::FreeReadBack(o);
                    break;
                }
                case 'c':
                {
                    ClusterAlbedoWorkspaceMaterialData* o = GIDataWriter::ReadBackMaterialData(bytes.data(), bytes.size());
                    read = o != nullptr;
                    GIDataWriter::FreeReadBack(o);
                    break;
                }
                default:
                {
                    RadProbeSetCore* o = GIDataWriter::ReadBackProbeSetCore(bytes.data(), bytes.size());
                    read = o != nullptr;
                    GIDataWriter::FreeReadBack(o);
                    break;
                }
            }
            (pass == 0 ? unchangedReads : changedReads) = read;
        }
        EXPECT_TRUE(unchangedReads);
        EXPECT_FALSE(changedReads);
    }
}

TEST_F(KitDataTest, VisibilityPostReadChecksItsTagAndPointsAgainstTheLength)
{
    // An 8-byte head, then four bytes for four points, 12 in all. At 11 one point has no byte, and
    // 7 does not even hold the head.
    const uint32_t good[3] = {kVisibilityTag, 4, 0x01010101u};
    EXPECT_TRUE(VisibilityPostRead(good, 12, 0));
    EXPECT_FALSE(VisibilityPostRead(good, 11, 0)) << "4 points need 4 bytes after the header";
    EXPECT_FALSE(VisibilityPostRead(good, 7, 0));
    // With a count of 0 the length is sufficient, so the tag is what gets this refused.
    const uint32_t wrongTag[3] = {0x12345678u, 0, 0};
    EXPECT_FALSE(VisibilityPostRead(wrongTag, 12, 0));
}

// Builds a FORM container by hand, so that tests can leave out, reorder or misstate chunks the
// writer would get right. A chunk is a 4-character id, a 4-byte size in the machine's byte order,
// then its data, with no padding added. An id must have at least four characters, as four are
// copied.
Bytes RGBXContainer(const std::vector<std::pair<const char*, Bytes>>& chunks)
{
    Bytes form = {'R', 'T', 'E', 'X'};
    for (const auto& [id, data] : chunks)
    {
        form.insert(form.end(), id, id + 4);
        const uint32_t size = uint32_t(data.size());
        form.insert(form.end(), reinterpret_cast<const uint8_t*>(&size), reinterpret_cast<const uint8_t*>(&size) + 4);
        form.insert(form.end(), data.begin(), data.end());
    }
    Bytes out = {'F', 'O', 'R', 'M'};
    // The size covers the form type and the chunks but not the 8 bytes of FORM and the size
    // itself. With one VERS chunk of a word it is 4 + 8 + 4 = 16, in a file of 24 bytes.
    const uint32_t size = uint32_t(form.size());
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&size), reinterpret_cast<const uint8_t*>(&size) + 4);
    out.insert(out.end(), form.begin(), form.end());
    return out;
}

// Turns 32-bit words into bytes in the machine's order, the same order RGBXContainer uses for its
// sizes.
Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes out;
    for (uint32_t w : words)
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(&w), reinterpret_cast<const uint8_t*>(&w) + 4);
    return out;
}

TEST_F(KitDataTest, RGBXReaderSkipsUnknownChunksAndRefusesBodiesLargerThanTheirChunk)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool reads;
        // Expected width after the read; 0 on a refusal, since a failed texture has to stay empty.
        int32_t width;
    };
    // A body begins with four words, the first two being width and height, followed by 4 bytes per
    // texel. The 1000 x 1000 row thus claims 4,000,000 bytes of texels and brings 4.
    const Case cases[] = {
        {"version and body", RGBXContainer({{"VERS", Words({1})}, {"BODY", Words({2, 1, 0, 0, 0xAABBCCDD, 0x11223344})}}), true, 2},
        {"an unknown chunk between", RGBXContainer({{"VERS", Words({1})}, {"ABCD", Words({7, 7})},
                                                     {"BODY", Words({1, 1, 0, 0, 5})}}), true, 1},
        {"a body claiming more texels than it holds",
         RGBXContainer({{"VERS", Words({1})}, {"BODY", Words({1000, 1000, 0, 0, 5})}}), false, 0},
        {"a body before any version", RGBXContainer({{"BODY", Words({1, 1, 0, 0, 5})}}), false, 0},
        {"another version", RGBXContainer({{"VERS", Words({2})}, {"BODY", Words({1, 1, 0, 0, 5})}}), false, 0},
        {"no body", RGBXContainer({{"VERS", Words({1})}}), false, 0},
        {"a chunk running past its form", RGBXContainer({{"VERS", Words({1})}, {"BODY", Words({1, 1, 0})}}), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One capture per row, because the log is compared as a whole below and must not contain
        // another row's lines.
        LogCapture capture;
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        Geo::MemoryStream stream(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(texture->ReadFromStream(stream), c.reads);
        EXPECT_EQ(texture->GetWidth(), c.width);
        if (!c.reads)
        {
            EXPECT_EQ(texture->GetTexels(), nullptr);
        }
        texture->Release();
        // The row is picked by the word "unknown" in its name, so renaming it would drop the log
        // check without any failure.
        if (std::strstr(c.name, "unknown") != nullptr)
        {
            EXPECT_EQ(capture.Text(), "Unknown block : ABCD\n");
        }
    }
    // A form and body claiming a large texture the stream does not hold
    // allocate nothing for it.
    {
        // The real file is 48 bytes: the body has its four words and no texels. The sizes in the
        // two heads are then raised to match the claim.
        Bytes claim = RGBXContainer({{"VERS", Words({1})}, {"BODY", Words({4096, 4096, 0, 0})}});
        // 16 + 67,108,864 = 67,108,880 bytes, which still fits in 32 bits.
        const uint32_t body = 16 + 4096u * 4096u * 4u;
        // Form type, the VERS chunk of 8 + 4, the head of BODY, and its data. Both sizes agree
        // with each other and with the dimensions, so the length of the stream is what gives the
        // claim away.
        const uint32_t form = 4 + 12 + 8 + body;
        std::memcpy(claim.data() + 4, &form, 4);
        // Offset 28: past the FORM head, the form type, the VERS chunk and the BODY id.
        std::memcpy(claim.data() + 8 + 4 + 12 + 4, &body, 4);
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        // Taken after Create, so the texture object itself is not counted. The running total is
        // used because a buffer allocated and freed again would not show in the live count.
        const int64_t total = m_Allocator.GetTotalAllocationCount();
        Geo::MemoryStream stream(claim.data(), claim.size());
        EXPECT_FALSE(texture->ReadFromStream(stream));
        EXPECT_EQ(m_Allocator.GetTotalAllocationCount(), total);
        texture->Release();
    }
    // Cut short anywhere, the writer's texture fails and keeps nothing.
    GIDataWriter::SyntheticSystem system;
    const Bytes whole = GIDataWriter::WriteRGBXTexture(system);
    // Covers each prefix from empty to one byte short. A buffer kept by a failed read would show
    // up in the live count in TearDown.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        Geo::MemoryStream stream(whole.data(), length);
        EXPECT_FALSE(texture->ReadFromStream(stream)) << length;
        texture->Release();
    }
}

TEST_F(KitDataTest, TheAllocatorCountsWhatIsLiveAndFreeAcceptsNull)
{
    const int64_t before = m_Allocator.GetLiveAllocationCount();
    void* a = GEO_ALIGNED_MALLOC(100, 64, "a");
    // A request for 0 bytes still yields a block that is not null, counts as live and has to be
    // freed.
    void* b = GEO_ALIGNED_MALLOC(0, 16, "b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    EXPECT_EQ(m_Allocator.GetLiveAllocationCount(), before + 2);
    GEO_ALIGNED_FREE(a, "a");
    // Were null counted as a free, the final count would end one below the starting value.
    GEO_ALIGNED_FREE(nullptr, "null");
    GEO_ALIGNED_FREE(b, "b");
    EXPECT_EQ(m_Allocator.GetLiveAllocationCount(), before);
}
} // namespace
