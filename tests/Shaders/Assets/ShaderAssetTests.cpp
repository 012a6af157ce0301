// The Shader asset: its stored form, the sub-program blob (untrusted), the
// default shader and the queues of shaders to re-check.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/SubProgramBlob.h"
#include "ShaderAssetTestSupport.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// Entry 0 is the vertex text and entry 1 the fragment text, matching CompiledPass(0, 1).
const std::vector<TestProgram> kTwoPrograms{TestProgram{{}, "vertex"}, TestProgram{{}, "fragment"}};

// A stored shader: the engine's write with the blob fields replaced.
std::vector<uint8_t> StoredShader(const std::string& text, uint32_t decompressedSize,
                                  const std::vector<uint8_t>& compressed)
{
    // The source gets no programs, so its written blob fields have a known size of 8 bytes and can
    // be cut out below.
    ShaderAssetPtr source = MakeShaderAsset(text);
    std::vector<uint8_t> bytes = WriteObject(*source);
    // The engine writes "decompressedSize" 0 and an empty blob right after
    // the text asset's three strings.
    size_t at = 0;
    // Each string is a 4-byte length and its characters, padded to a multiple of 4. The text used
    // below, Shader "S" { }, has 14 characters and so takes 4 + 16 = 20 bytes.
    for (int field = 0; field < 3; ++field)
    {
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at, 4);
        at += 4 + ((length + 3) & ~3u);
    }
    // Two words, the stated size and the byte count, come before the compressed bytes. The vector
    // starts as zeros, so the padding is zero too: 5 compressed bytes give 8 + 8 = 16.
    std::vector<uint8_t> blobFields(8 + ((compressed.size() + 3) & ~size_t(3)), 0);
    const uint32_t count = uint32_t(compressed.size());
    std::memcpy(blobFields.data(), &decompressedSize, 4);
    std::memcpy(blobFields.data() + 4, &count, 4);
    if (!compressed.empty())
        std::memcpy(blobFields.data() + 8, compressed.data(), compressed.size());
    // Replacing exactly the two old words keeps every field after the blob intact, so the reader
    // meets them where it expects them.
    bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at) + 8);
    bytes.insert(bytes.begin() + long(at), blobFields.begin(), blobFields.end());
    return bytes;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& blob)
{
    dynamic_array<uint8_t> compressed;
    EXPECT_TRUE(CompressSubProgramBlob(blob.data(), uint32_t(blob.size()), compressed));
    return std::vector<uint8_t>(compressed.begin(), compressed.end());
}

// The device is needed even for tests that just read bytes, because StoredShader parses its source
// asset first.
class ShaderAssetTest : public RecordingDeviceTest
{
protected:
    // Reads the stored bytes into a new asset (not awakened: the data is
    // still there).
    ShaderAssetPtr Read(const std::vector<uint8_t>& bytes)
    {
        Shader* shader =
            static_cast<Shader*>(Object::Produce(kClassShader, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        ReadBytes<BinaryRead>(bytes, *shader);
        return ShaderAssetPtr(shader);
    }
};
}

TEST_F(ShaderAssetTest, SubProgramEntriesAreServedByIndex)
{
    const std::vector<uint8_t> blob = MakeSubProgramBlob({TestProgram{{}, "zero"}, TestProgram{{}, "one"}});
    ShaderAssetPtr shader = Read(StoredShader("Shader \"S\" { }", uint32_t(blob.size()), Compress(blob)));
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    for (int32_t index : {0, 1})
    {
        ASSERT_TRUE(shader->GetSubProgramData(index, &data, &size));
        EXPECT_EQ(std::vector<uint8_t>(data, data + size), MakeGpuProgramBlob(TestProgram{{}, index ? "one" : "zero"}));
    }
    // Index 2 is one past the last entry. Both outputs still hold entry 1's values from the loop
    // above, so these checks show that a refusal clears them.
    for (int32_t index : {2, -1})
    {
        EXPECT_FALSE(shader->GetSubProgramData(index, &data, &size));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(ShaderAssetTest, RefusedBlobsLeaveNoData)
{
    const std::vector<uint8_t> blob = MakeSubProgramBlob({TestProgram{}, TestProgram{}});
    const std::vector<uint8_t> compressed = Compress(blob);
    std::vector<uint8_t> badEntry = blob;
    // The count is at byte 0, entry 0's offset at 4 and its size at 8, so this changes the low
    // byte of the size and the entry runs past the end.
    badEntry[8] = 0xFF; // entry 0's offset far past the end
    std::vector<uint8_t> badCount = blob;
    // Byte 3 is the count's high byte: 2 becomes 0x10000002, whose table alone would need far more
    // bytes than the blob has.
    badCount[3] = 0x10;
    struct Case
    {
        const char* what;
        uint32_t decompressedSize;
        std::vector<uint8_t> compressed;
        bool logged;
    };
    // The stated size has to match the decompressed size exactly, so one byte too many and one too
    // few are both refused. A stated size of 0 means that there are no programs, which is no error
    // and logs nothing. The last two cases decompress well and fail on the blob's own table.
    const Case cases[] = {
        {"stated size 0", 0, compressed, false},
        {"stated size beyond what LZ4 can hold", uint32_t(255 * compressed.size() + 17), compressed, true},
        {"one byte short of the stated size", uint32_t(blob.size() + 1), compressed, true},
        {"one byte more than the stated size", uint32_t(blob.size() - 1), compressed, true},
        {"corrupt block", uint32_t(blob.size()), std::vector<uint8_t>(compressed.size(), 0xFF), true},
        {"an entry outside the data", uint32_t(blob.size()), Compress(badEntry), true},
        {"a count outside the data", uint32_t(blob.size()), Compress(badCount), true},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case starts the message count at zero.
        LogCapture log;
        ShaderAssetPtr shader = Read(StoredShader("Shader \"S\" { }", c.decompressedSize, c.compressed));
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        EXPECT_FALSE(shader->GetSubProgramData(0, &data, &size)) << c.what;
        EXPECT_EQ(shader->GetSubProgramDataSize(), 0u) << c.what;
        EXPECT_EQ(log.Count("The compiled programs of shader"), c.logged ? 1 : 0) << c.what;
    }
}

TEST_F(ShaderAssetTest, WritingDropsTheProgramsAndMarksTheShaderBaked)
{
    const std::string text = ShaderText("Test/Written", {CompiledPass(0, 1)});
    ShaderAssetPtr shader = MakeShaderAsset(text, kTwoPrograms);
    // The name in the shader's text wins over the one set on the asset, as GetName shows below.
    shader->SetName("file name");
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_STREQ(shader->GetName(), "Test/Written");
    EXPECT_EQ(shader->GetSubProgramDataSize(), 0u); // freed after the parse

    const std::vector<uint8_t> bytes = WriteObject(*shader);
    ShaderAssetPtr read = Read(bytes);
    EXPECT_EQ(read->GetSubProgramDataSize(), 0u);
    EXPECT_TRUE(read->GetShaderIsBaked());
    EXPECT_EQ(std::string(read->GetScript().data(), read->GetScript().size()), text);
    EXPECT_EQ(bytes, WriteObject(*read));
    // The reread asset is already baked and holds no program data, so reading and writing it again
    // changes nothing.
    ExpectReadsReproduceWrite(*read);
}

TEST_F(ShaderAssetTest, GpuProgramIndexPastTheDataIsReported)
{
    // Both the "gles" and the "gles3" subprogram name the entry.
    LogCapture log;
    // There are two programs, so index 5 is outside the table, while the vertex index 0 is found
    // and reports nothing.
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/Past", {CompiledPass(0, 5)}), kTwoPrograms);
    EXPECT_EQ(log.CountMessages("Failed to find expected binary shader data in 'Test/Past'."), 2);

    // An entry that is no program blob is reported as such.
    ShaderAssetPtr corrupt(MakeUnparsedShaderAsset(ShaderText("Test/Corrupt", {CompiledPass(0, 1)}),
                                                   {{1, 2, 3}, MakeGpuProgramBlob(TestProgram{})}));
    // The three bytes of entry 0 lie inside the blob, so the table is accepted and the error
    // appears only when the entry is loaded as a program. Entry 1 is well formed, so both messages
    // come from the vertex program.
    corrupt->ParseIfNeeded();
    EXPECT_EQ(log.CountMessages("Failed to load GpuProgram from binary shader data in 'Test/Corrupt'."), 2);
}

TEST_F(ShaderAssetTest, ChangedShadersLoseUnsupportedSubShadersAndEmptyOnesTheirRuntimeShader)
{
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/Dirty", {CompiledPass(0, 1)}), kTwoPrograms);
    // This reference points into the runtime shader. It survives the first queue run, which
    // removes nothing, but must not be used after the second, which replaces the runtime shader.
    Tessary::Program& program =
        *shader->GetParsedShader()->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex);

    // Still supported: nothing changes.
    Shader::AddToChangedQueue(shader.get());
    // A null entry in the queue must do no harm; the queue is still empty after the run.
    Shader::AddToChangedQueue(nullptr);
    Shader::ProcessDirtyShaders();
    EXPECT_EQ(shader->GetParsedShader()->GetSubShaderCount(), 1);
    EXPECT_TRUE(Shader::GetChangedQueue().empty());

    // Every variant failed: the subshader goes, then the runtime shader.
    program.AddFailingKeywords(ShaderKeywordSet());
    LogCapture log;
    Shader::AddToChangedQueue(shader.get());
    Shader::ProcessDirtyShaders();
    // The asset then answers with the default shader instead of null, but has no shadow caster
    // pass of its own.
    EXPECT_EQ(shader->GetParsedShader(), Shader::GetDefaultShader());
    EXPECT_EQ(shader->GetShadowCasterPass(), nullptr);
    EXPECT_TRUE(Shader::GetUnsupportedQueue().empty());
    // Subshaders dropped through the queue do not log the warning that a build gives for a pass
    // without a vertex program.
    EXPECT_EQ(log.Count("WARNING: Shader Unsupported: 'Test/Dirty' - Pass '' has no vertex shader"), 0);
}

TEST(SubProgramBlob, EntriesMustLieInsideTheData)
{
    struct Case
    {
        std::vector<uint32_t> words;
        bool valid;
    };
    // An entry may be empty at the very end, as with {1, 12, 0}, but one byte more is outside. Two
    // entries need a 20-byte table, and 12 bytes are given. The last two cases catch 32-bit
    // wrap-around: 0xFFFFFFFF + 2 would become 1, and 8 * 0x20000000 would become 0, so both would
    // seem to fit.
    const Case cases[] = {
        {{}, true},
        {{0}, true},
        {{1, 12, 0}, true},
        {{1, 12, 1}, false},
        {{2, 20, 0}, false},
        {{1, 0xFFFFFFFFu, 2}, false},
        {{0x20000000u}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes(c.words.size() * 4);
        // The data pointer of an empty vector may be null, which memcpy does not allow even for
        // zero bytes.
        if (!bytes.empty())
            std::memcpy(bytes.data(), c.words.data(), bytes.size());
        EXPECT_EQ(IsValidSubProgramBlob(bytes.data(), bytes.size()), c.valid) << c.words.size();
    }
}
