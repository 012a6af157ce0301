/*
 * Drives the codecs through the factory functions and the ICompressor and IDecompressor
 * interfaces, with owning pointers that hand each codec back to its destroy function. Sizes travel
 * through in/out parameters: the caller passes what is available, and the call replaces it with
 * what was used or written, so the tests set them again before each call. LZ4 is tested by a round
 * trip, while LZMA has no compressor here and decodes data made by LzmaEncodeRaw. Streamed
 * decoding keeps its progress in a state that is created first, passed to each call and destroyed
 * by the same decompressor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Compression/Compression.h"
#include "tests/Compression/LzmaTestEncoder.h"

namespace
{
// Passes the same memory label the codec was created with. A unique_ptr doesn't run its deleter on
// null, so the factories' null answers for unsupported kinds need no special care.
struct CompressorDeleter { void operator()(ICompressor* c) const { DestroyCompressor(c, kMemFile); } };
struct DecompressorDeleter { void operator()(IDecompressor* d) const { DestroyDecompressor(d, kMemFile); } };
using CompressorPtr = std::unique_ptr<ICompressor, CompressorDeleter>;
using DecompressorPtr = std::unique_ptr<IDecompressor, DecompressorDeleter>;
} // namespace

// Support is not symmetric: kind 1 can be decoded but not encoded, and kind 3 is decoded by the
// codec that reports itself as kind 2. Kinds 0, 4 and 63 must yield null from both factories.
TEST(CompressionFactory, MapsKindsToCodecs)
{
    // A decompressorKind of -1 stands for no decompressor at all.
    struct Case { uint32_t kind; bool compressor; int decompressorKind; };
    const Case cases[] = {
        { 0, false, -1 }, { 1, false, 1 }, { 2, true, 2 }, { 3, false, 2 }, { 4, false, -1 }, { 63, false, -1 },
    };
    for (const Case& c : cases)
    {
        CompressorPtr comp(CreateCompressor(c.kind, kMemFile));
        DecompressorPtr decomp(CreateDecompressor(c.kind, kMemFile));
        EXPECT_EQ(comp != nullptr, c.compressor) << c.kind;
        if (comp)
        {
            EXPECT_EQ(comp->GetCompressionType(), kCompressionLz4);
        }
        EXPECT_EQ(decomp ? static_cast<int>(decomp->GetCompressionType()) : -1, c.decompressorKind) << c.kind;
    }
}

TEST(Lz4Codec, BoundAndRoundTrip)
{
    CompressorPtr comp(CreateCompressor(kCompressionLz4, kMemFile));
    DecompressorPtr decomp(CreateDecompressor(kCompressionLz4, kMemFile));
    // The bound is size + size / 255 + 16, here 255 + 1 + 16 = 272.
    EXPECT_EQ(comp->GetMaxCompressedSize(255), 272u);
    EXPECT_EQ(comp->GetMaxCompressedSize(0x7E000000), 0x7E000000u + 0x7E000000u / 255 + 16);
    // One byte above the largest input LZ4 accepts, so the bound is 0 and a caller must not take
    // it for a buffer size.
    EXPECT_EQ(comp->GetMaxCompressedSize(0x7E000001), 0u);
    EXPECT_FALSE(comp->CreateStreamState(nullptr, 1));

    const std::vector<uint8_t> data = MakeTestPattern(100000);
    // 100000 + 392 + 16 = 100408 bytes, enough even if the data did not shrink.
    std::vector<uint8_t> packed(comp->GetMaxCompressedSize(100000));
    uint32_t packedSize = static_cast<uint32_t>(packed.size());
    ASSERT_TRUE(comp->Compress(data.data(), 100000, packed.data(), &packedSize, 5));
    EXPECT_LT(packedSize, 100000u);

    std::vector<uint8_t> out(100000);
    uint32_t inSize = packedSize, outSize = 100000;
    ASSERT_TRUE(decomp->Decompress(packed.data(), &inSize, out.data(), &outSize));
    EXPECT_EQ(outSize, 100000u);
    EXPECT_EQ(out, data);

    // A short output buffer makes decoding fail rather than overrun.
    inSize = packedSize;
    outSize = 99999;
    EXPECT_FALSE(decomp->Decompress(packed.data(), &inSize, out.data(), &outSize));
}

// Noise can't be shrunk and LZ4 adds its own overhead, so 4096 bytes of it don't fit in 4096 bytes
// of output. Compress has to report that instead of writing past the end.
TEST(Lz4Codec, RejectsTooSmallOutputAndCorruptInput)
{
    CompressorPtr comp(CreateCompressor(kCompressionLz4, kMemFile));
    DecompressorPtr decomp(CreateDecompressor(kCompressionLz4, kMemFile));
    const std::vector<uint8_t> noise = MakeNoise(4096);
    std::vector<uint8_t> out(4096);
    uint32_t outSize = 4096;
    EXPECT_FALSE(comp->Compress(noise.data(), 4096, out.data(), &outSize, 5));

    // The same bytes now serve as a broken LZ4 block. MakeNoise is deterministic, so the decoder
    // meets the same input on each run.
    uint32_t inSize = 4096;
    outSize = 4096;
    EXPECT_FALSE(decomp->Decompress(noise.data(), &inSize, out.data(), &outSize));
}

TEST(LzmaDecompressor, WholeAndStreamedDecodingAgree)
{
    DecompressorPtr decomp(CreateDecompressor(kCompressionLzma, kMemFile));
    const std::vector<uint8_t> data = MakeTestPattern(70000);
    const std::vector<uint8_t> packed = LzmaEncodeRaw(data);
    // The helper returns an empty vector when encoding fails, which would make the checks below
    // meaningless.
    ASSERT_FALSE(packed.empty());

    std::vector<uint8_t> whole(data.size());
    uint32_t inSize = static_cast<uint32_t>(packed.size()), outSize = static_cast<uint32_t>(whole.size());
    ASSERT_TRUE(decomp->Decompress(packed.data(), &inSize, whole.data(), &outSize));
    EXPECT_EQ(outSize, data.size());
    EXPECT_EQ(whole, data);

    // One byte of input at a time, output in odd-sized pieces.
    void* state = nullptr;
    // The state pointer starts null and is filled in by this call.
    ASSERT_TRUE(decomp->CreateStreamState(&state));
    std::vector<uint8_t> streamed;
    size_t pos = 0;
    uint8_t piece[333];
    // The first call needs the 5 property bytes together.
    uint32_t take = 5, room = sizeof(piece);
    ASSERT_TRUE(decomp->DecompressStream(state, packed.data(), &take, piece, &room, false));
    // All five must be taken in this call, since the loop goes on from position 5.
    EXPECT_EQ(take, 5u);
    pos = 5;
    streamed.insert(streamed.end(), piece, piece + room);
    while (streamed.size() < data.size())
    {
        // Once the input is used up, the loop passes no bytes and a null pointer and sets the last
        // argument to true, which lets the decoder hand out what it still holds.
        take = pos < packed.size() ? 1 : 0;
        room = sizeof(piece);
        ASSERT_TRUE(decomp->DecompressStream(state, take ? packed.data() + pos : nullptr, &take, piece, &room, pos >= packed.size()));
        // Neither input taken nor output written means no more progress. Leaving here turns a
        // stuck decoder into a failed comparison below instead of an endless loop.
        if (take == 0 && room == 0)
            break;
        // Advances by what the decoder took, so a byte it left is offered again on the next pass.
        pos += take;
        streamed.insert(streamed.end(), piece, piece + room);
    }
    EXPECT_EQ(streamed, data);
    decomp->DestroyStreamState(state);
}

TEST(LzmaDecompressor, RejectsShortOrCorruptInput)
{
    DecompressorPtr decomp(CreateDecompressor(kCompressionLzma, kMemFile));
    uint8_t out[64];
    // One byte short of the five property bytes, so decoding can't even start.
    const uint8_t fourBytes[4] = { 0x5D, 0, 0, 1 };
    uint32_t inSize = 4, outSize = sizeof(out);
    EXPECT_FALSE(decomp->Decompress(fourBytes, &inSize, out, &outSize));

    // Property byte above 224 is invalid.
    const uint8_t badProps[8] = { 0xFF, 0, 0, 1, 0, 1, 2, 3 };
    inSize = 8;
    outSize = sizeof(out);
    EXPECT_FALSE(decomp->Decompress(badProps, &inSize, out, &outSize));

    void* state = nullptr;
    ASSERT_TRUE(decomp->CreateStreamState(&state));
    inSize = 4;
    outSize = sizeof(out);
    EXPECT_FALSE(decomp->DecompressStream(state, fourBytes, &inSize, out, &outSize, false));
    // Resetting a state is allowed and keeps it usable.
    EXPECT_TRUE(decomp->CreateStreamState(&state));
    // One destroy is enough, although CreateStreamState ran twice on this pointer.
    decomp->DestroyStreamState(state);
}

TEST(LzmaDecompressor, HugeDictionaryPropertyIsClampedNotReserved)
{
    // The 4-byte dictionary size of the properties says 4 GiB: decoding must
    // not reserve it (it is clamped to what is decoded) and still succeed.
    DecompressorPtr decomp(CreateDecompressor(kCompressionLzma, kMemFile));
    const std::vector<uint8_t> data = MakeTestPattern(5000);
    std::vector<uint8_t> packed = LzmaEncodeRaw(data);
    // Byte 0 holds the packed settings and stays as it is; bytes 1 to 4 are the dictionary size.
    for (int i = 1; i <= 4; ++i)
        packed[i] = 0xFF;
    std::vector<uint8_t> out(data.size());
    uint32_t inSize = static_cast<uint32_t>(packed.size()), outSize = static_cast<uint32_t>(out.size());
    ASSERT_TRUE(decomp->Decompress(packed.data(), &inSize, out.data(), &outSize));
    EXPECT_EQ(out, data);

    void* state = nullptr;
    // The output size is passed along here, because no output buffer is in sight yet when the
    // state is created.
    ASSERT_TRUE(decomp->CreateStreamState(&state, data.size()));
    inSize = static_cast<uint32_t>(packed.size());
    outSize = static_cast<uint32_t>(out.size());
    // Input and output are both complete, so this single call must decode everything.
    ASSERT_TRUE(decomp->DecompressStream(state, packed.data(), &inSize, out.data(), &outSize, true));
    EXPECT_EQ(outSize, data.size());
    EXPECT_EQ(out, data);
    decomp->DestroyStreamState(state);
}
