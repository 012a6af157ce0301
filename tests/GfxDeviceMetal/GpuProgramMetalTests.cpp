/*
 * Checks how Metal programs are made from source text and how parameter values get from a packed
 * stream into constant-buffer memory. A value test creates a program, describes its parameters,
 * reserves the stage's part of the ring, applies a stream and reads the bytes back at the
 * parameters' offsets. The ring is reached through the shared back-end state, so the layout has to
 * be reserved before the program is applied. Compile messages and the vertex declaration cache are
 * covered too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "tests/GfxDeviceMetal/MetalTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Holds the entry name that program creation looks for, xlatMtlMain, and a line that the
// compile-message test searches for in the log. Fragment programs in these tests use the same
// text.
const char kProgramMetalSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "vertex float4 xlatMtlMain(uint id [[vertex_id]]) { return float4(0.0); }\n";

class GpuProgramMetalTest : public MetalFixture
{
protected:
    // The back-end state keeps a plain pointer to the test's ring. It is set after the base SetUp,
    // because that resets the state, and the ring needs a buffer before a layout can begin.
    void SetUp() override
    {
        MetalFixture::SetUp();
        GetMetalBackendState().constantBuffers = &m_Ring;
        m_Ring.NextBuffer();
    }
    void TearDown() override
    {
        // Programs are deleted before the base teardown resets the back-end state.
        for (GpuProgramMetal* program : m_Programs)
            TAVIX_DELETE(program, kMemGfxDevice);
        MetalFixture::TearDown();
    }
    // Creates a program that the fixture owns and deletes. A source that fails to compile still
    // gives a program object, and the failure shows in IsSupported, so callers need no null check.
    // The size leaves out the terminating zero.
    GpuProgramMetal* Make(int32_t type, const char* text)
    {
        GpuProgramSource source;
        source.data = text;
        source.size = uint32_t(std::strlen(text));
        GpuProgramCreationOutput output;
        GpuProgramMetal* program = static_cast<GpuProgramMetal*>(CreateGpuProgramMetal(type, source, output));
        m_Programs.push_back(program);
        return program;
    }
    // Reserves the stage's part of a block of the given size.
    uint8_t* Layout(int32_t stage, uint32_t size)
    {
        // The order matters: sizes are reserved between begin and end, and the stage's address is
        // asked for once the layout is closed.
        m_Ring.BeginLayout();
        m_Ring.ReserveStage(stage, size);
        m_Ring.EndLayout();
        uint8_t* data = m_Ring.StageData(stage);
        // The 0xEE pattern marks bytes that nothing has written, so a test can tell a skipped
        // value from one written as zero.
        std::memset(data, 0xEE, size);
        return data;
    }

    ConstantBufferRing m_Ring;
    std::vector<GpuProgramMetal*> m_Programs;
};

// A parameter buffer: an empty default block, one constant-buffer block of
// vector entries {position, 4 floats}, no textures.
std::vector<uint8_t> MakeProgramValues(const std::vector<std::vector<float>>& entries)
{
    std::vector<uint8_t> out;
    auto put = [&out](const void* p, size_t n) {
        out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    // A position of -1 ends a block. The first one is written straight away, which leaves the
    // default block empty.
    const int32_t end = -1, none = 0;
    put(&end, 4);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // The position is an index into the buffer's sorted parameter list, not a byte offset.
        const int32_t position = int32_t(i);
        put(&position, 4);
        // Each entry fills a fixed slot padded with zeros: 16 bytes for up to four floats, 64
        // bytes for more. An entry may hold at most 16 floats. A single vector gives 4 + (4 + 16)
        // + 4 + 4 + 4 = 36 bytes in all.
        float values[16] = {};
        std::memcpy(values, entries[i].data(), entries[i].size() * sizeof(float));
        put(values, entries[i].size() > 4 ? 64 : 16);
    }
    put(&end, 4);
    put(&none, 4);
    put(&end, 4);
    return out;
}
}

TEST_F(GpuProgramMetalTest, ProgramTypesGiveStagesThatBindAtIndexZero)
{
    // Type 23 gives a vertex program with stage 1, and type 24 a fragment program with stage 2.
    GpuProgramMetal* vertex = Make(23, kProgramMetalSource);
    GpuProgramMetal* fragment = Make(24, kProgramMetalSource);
    ASSERT_TRUE(vertex->IsSupported());
    EXPECT_EQ(1, vertex->GetStage());
    EXPECT_EQ(1, vertex->GetKindTag());
    EXPECT_EQ(2, fragment->GetStage());
    EXPECT_EQ(2, fragment->GetBackendValue());
    EXPECT_EQ("xlatMtlMain", vertex->GetFunction()->name());
    MetalEncoderFixture pass;
    // Only the vertex stage gets a reservation, yet binding the fragment stage also records the
    // same buffer at offset 0 and index 0.
    Layout(kShaderVertex, 16);
    m_Ring.BindStage(vertex->GetStage(), pass.encoder.Get());
    m_Ring.BindStage(fragment->GetStage(), pass.encoder.Get());
    const std::vector<std::string> expected = {
        "setVertexBuffer:offset:atIndex: buffer 'ConstBuffer_0' 0 0",
        "setFragmentBuffer:offset:atIndex: buffer 'ConstBuffer_0' 0 0",
    };
    EXPECT_EQ(expected, pass.Commands());
}

TEST_F(GpuProgramMetalTest, ValuesAreConvertedToTheParameterTypes)
{
    GpuProgramMetal* program = Make(23, kProgramMetalSource);
    GpuProgramParameters parameters;
    const int32_t cb = parameters.AddConstantBuffer("Globals", 64);
    // The three parameters lie next to each other: ints from byte 0, four one-byte bools from 16
    // and two shorts from 20 to 23.
    parameters.AddVectorParam(0, kMetalValueInt, 3, "_IntValues", cb);
    parameters.AddVectorParam(16, kMetalValueBool, 4, "_BoolValues", cb);
    parameters.AddVectorParam(20, kMetalValueShort, 2, "_ShortValues", cb);
    parameters.MakeReady();
    // Sorted by name ID: find each parameter's position.
    const GpuProgramParameters::ValueParameterList& list = parameters.GetConstantBuffers()[0].values;
    std::vector<std::vector<float>> entries(3);
    // The entries have to follow the sorted list, so each one is picked by its parameter's type
    // and not by the order in which the parameters were added.
    for (size_t i = 0; i < list.size(); ++i)
        entries[i] = list[i].type == kMetalValueInt    ? std::vector<float>{1.9f, -1.9f, 7.0f, 9.0f}
                     : list[i].type == kMetalValueBool ? std::vector<float>{0.0f, 2.5f, 0.0f, -1.0f}
                                                       : std::vector<float>{-3.7f, 70000.0f, 1.0f, 1.0f};
    uint8_t* data = Layout(kShaderVertex, 64);
    const std::vector<uint8_t> values = MakeProgramValues(entries);
    program->ApplyGpuProgram(parameters, values.data());

    int32_t ints[4];
    std::memcpy(ints, data, sizeof(ints));
    // Fractions are cut off toward zero, so 1.9 gives 1 and -1.9 gives -1.
    EXPECT_EQ(1, ints[0]);
    EXPECT_EQ(-1, ints[1]);
    EXPECT_EQ(7, ints[2]);
    EXPECT_EQ(int32_t(0xEEEEEEEE), ints[3]);  // 3 columns: the fourth stays
    // A bool takes one byte, and a value other than zero becomes 1, negative ones included.
    const uint8_t bools[4] = {0, 1, 0, 1};
    EXPECT_EQ(0, std::memcmp(bools, data + 16, 4));
    uint16_t shorts[2];
    std::memcpy(shorts, data + 20, 4);
    // Shorts keep the low 16 bits of the truncated integer: -3.7 becomes -3, stored as 65533, and
    // 70000 becomes 70000 - 65536 = 4464. Values out of range wrap instead of being clamped.
    EXPECT_EQ(uint16_t(-3), shorts[0]);
    EXPECT_EQ(uint16_t(70000), shorts[1]);
}

TEST_F(GpuProgramMetalTest, HalfFloatsMatchTheTableMethodAndMatricesTakeSixteen)
{
    FloatToHalfTables tables{};
    BuildFloatToHalfTables(tables);
    // Picked for the edges of the half format: 65504 is its largest finite value, 1e-8 lies below
    // its smallest subnormal, 1e9 is out of range, -0.0 must keep its sign and 3.14159 has to be
    // rounded.
    const float probes[] = {1.0f, 65504.0f, 1e-8f, -0.0f, 3.14159f, 1e9f};
    for (float probe : probes)
    {
        uint16_t written = 0;
        WriteMetalValues(reinterpret_cast<uint8_t*>(&written), &probe, 1, kMetalValueHalf);
        EXPECT_EQ(FloatToHalf(tables, probe), written) << probe;
    }

    GpuProgramMetal* program = Make(24, kProgramMetalSource);
    GpuProgramParameters parameters;
    const int32_t cb = parameters.AddConstantBuffer("Globals", 128);
    parameters.AddMatrixParam(32, kMetalValueHalf, "_HalfMatrix", 4, 4, cb);
    parameters.MakeReady();
    std::vector<float> matrix(16);
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i) * 0.5f;
    uint8_t* data = Layout(kShaderFragment, 64);  // 32 + 32 bytes: fits exactly
    const std::vector<uint8_t> values = MakeProgramValues({matrix});
    program->ApplyGpuProgram(parameters, values.data());
    uint16_t halves[16];
    // The elements are stored in the order given, without transposing. Element 5, which is 2.5,
    // lands at byte 32 + 5 * 2 = 42.
    std::memcpy(halves, data + 32, sizeof(halves));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(FloatToHalf(tables, matrix[i]), halves[i]) << i;
}

TEST_F(GpuProgramMetalTest, ValuesPastTheStagePartAreSkipped)
{
    GpuProgramMetal* program = Make(23, kProgramMetalSource);
    GpuProgramParameters parameters;
    // The buffer is declared with 1024 bytes, but the limit for writing is the 256 bytes reserved
    // for the stage.
    const int32_t cb = parameters.AddConstantBuffer("Globals", 1024);
    parameters.AddVectorParam(248, kMetalValueFloat, 4, "_Far", cb);  // 248 + 16 passes 256
    // A negative offset would write in front of the stage's part, into memory that belongs to
    // something else.
    parameters.AddVectorParam(-16, kMetalValueFloat, 4, "_Negative", cb);
    parameters.MakeReady();
    uint8_t* data = Layout(kShaderVertex, 256);
    const std::vector<uint8_t> values = MakeProgramValues({{1, 2, 3, 4}, {5, 6, 7, 8}});
    program->ApplyGpuProgram(parameters, values.data());
    // A value is skipped whole, not cut off: the first 8 bytes of the far vector would still fit
    // at 248 to 255, and they stay untouched.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(0xEE, data[i]) << i;
}

TEST_F(GpuProgramMetalTest, CompileMessagesAndMissingEntryPoints)
{
    // One compile with the outcome expected of it. A null description still injects an error, only
    // without texts, while a non-null one of length zero injects nothing.
    struct Case
    {
        const char* description;
        const char* reason;
        bool withLibrary;
        const char* source;
        bool supported;
        const char* logged;
    };
    const Case cases[] = {
        // Warnings: logged with the source, the program works.
        {"warning: unused", "line 3", true, kProgramMetalSource, true, "warning: unused\nline 3\n\n"},
        // Errors without library; an error without texts says "<unknown>".
        {nullptr, nullptr, false, kProgramMetalSource, false, "<unknown>\n\n\n"},
        // No error, no entry function.
        {"", "", false, "vertex float4 other() {}", false,
         "Metal: Failed to get shader entry point 'xlatMtlMain'\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        LogCapture log;
        // The error has to be injected before the program is made. One compile uses it up, since
        // the last case expects a working library right after a failed one.
        if (c.description == nullptr || c.description[0] != '\0')
            MetalInjectLibraryError(c.description, c.reason, c.withLibrary);
        GpuProgramMetal* program = Make(23, c.source);
        const std::string text = log.Stop();
        EXPECT_EQ(c.supported, program->IsSupported());
        // The text is searched for rather than compared whole, because the log also carries the
        // source for an injected message.
        EXPECT_NE(std::string::npos, text.find(c.logged)) << text;
        if (c.description == nullptr || c.description[0] != '\0')
        {
            EXPECT_NE(std::string::npos, text.find("using namespace metal;")) << text;
        }
    }
    LogCapture log;
    // The entry name is present here, but the trailing comment holds two bytes outside ASCII, and
    // the program is expected to be unsupported.
    EXPECT_FALSE(Make(24, "vertex float4 xlatMtlMain() { return 1.0; } // \xC3\xA9")->IsSupported());
}

TEST_F(GpuProgramMetalTest, VertexDeclarationsAreCachedCopiesOfTheLayout)
{
    // The cache compares the contents of the layout, so asking again with equal channels returns
    // the same object.
    VertexDeclarationCacheMetal cache;
    ChannelLayoutKey layout{};
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = {1, 4, kChannelFormatColor, 4};
    VertexDeclaration* first = cache.GetVertexDeclaration(layout);
    EXPECT_EQ(first, cache.GetVertexDeclaration(layout));
    // Changing the caller's layout leaves the first declaration as it was. One different offset is
    // enough for a new entry, so three lookups end with two declarations.
    layout.channels[kShaderChannelColor].offset = 0;
    VertexDeclaration* second = cache.GetVertexDeclaration(layout);
    EXPECT_NE(first, second);
    EXPECT_EQ(4, static_cast<VertexDeclarationMetal*>(second)->GetChannel(kShaderChannelColor).dimension);
    EXPECT_EQ(2u, cache.Size());
}
