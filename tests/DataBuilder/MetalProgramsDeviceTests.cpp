// The built-in shaders' Metal programs on the Metal device over the stand-in:
// every pass of the shaders level0 uses makes supported programs and a
// pipeline, and draws (a draw without a pipeline is skipped, uncounted).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "tests/GfxDeviceMetal/MetalDeviceTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// Adds the program services, the Metal program factories and one small vertex stream to the device
// fixture. Services and factories are global state, so the previous ones are saved in SetUp and
// put back in TearDown; otherwise tests that run later would inherit them.
class MetalProgramsDeviceTest : public MetalDeviceFixture
{
protected:
    void SetUp() override
    {
        MetalDeviceFixture::SetUp();
        // The device makes its programs through the program services and the
        // Metal program factories, as in the player.
        m_SavedServices = Seam<GpuProgramServices>();
        InstallGpuProgramServices();
        // Types 23 and 24 go to slots 0 and 1. They must be saved before the Metal factories are
        // installed.
        for (int32_t type : {23, 24})
            m_SavedFactories[type - 23] = GetGpuProgramFactory(type);
        InstallGpuProgramMetal();
        // Position, colour and one uv set: what any of the shaders reads.
        ChannelLayoutKey layout{};
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        // The offsets follow from the sizes: three position floats take bytes 0 to 11, the packed
        // colour 12 to 15 and two uv floats 16 to 23. This gives the stride of 24 below, and all
        // of these must change together.
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
        m_Declaration = m_Device->GetVertexDeclaration(layout);
        m_Stream.buffer = m_Device->CreateVertexBuffer();
        m_Stream.stride = 24;
        // Three zeroed vertices are enough, because the test looks at draw counts and recorded
        // commands, not at pixels.
        const std::vector<uint8_t> vertices(3 * 24, 0);
        m_Device->UpdateBuffer(m_Stream.buffer, kGfxBufferUsageStatic, 0, vertices.size(), vertices.data(), 0);
    }
    void TearDown() override
    {
        // The buffer goes back while the device fixture is still up. The services and factories
        // are restored after the base TearDown, so they are still in place while it runs.
        m_Device->DeleteBuffer(m_Stream.buffer);
        MetalDeviceFixture::TearDown();
        Seam<GpuProgramServices>() = m_SavedServices;
        for (int32_t type : {23, 24})
            SetGpuProgramFactory(type, m_SavedFactories[type - 23]);
    }

    // Returns the frame's recorded commands that begin with the prefix, in order. rfind with
    // position 0 can match only at the start of the line.
    std::vector<std::string> Matching(const char* prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : FrameCommands())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    VertexDeclaration* m_Declaration = nullptr;
    VertexStreamSource m_Stream;
    GpuProgramServices m_SavedServices;
    GpuProgramFactory m_SavedFactories[2] = {};
};
}

TEST_F(MetalProgramsDeviceTest, EveryPassOfTheLevelShadersDrawsThroughItsOwnPipeline)
{
    StartFrame();
    for (const char* resource : {"Internal-ErrorShader.shader", "Internal-Clear.shader", "Internal-BlitCopy.shader",
                                 "Sprites-Default.shader", "Font.shader"})
    {
        SCOPED_TRACE(resource);
        LogCapture log;
        // The deleter destroys the shader through the object system, also when an ASSERT leaves
        // the test early.
        std::unique_ptr<Shader, void (*)(Shader*)> shader(
            PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), resource),
            [](Shader* made) { Object::DestroySingleObject(made); });
        ASSERT_NE(shader, nullptr);
        ASSERT_NE(shader->GetParsedShader(), nullptr);
        const Tessary::SubShader& subShader = shader->GetParsedShader()->GetSubShader(0);
        const std::string pipeline = std::string("setRenderPipelineState: pipeline '") + shader->GetName() + "'";
        ASSERT_GT(subShader.GetPassCount(), 0);
        for (int32_t i = 0; i < subShader.GetPassCount(); ++i)
        {
            SCOPED_TRACE(i);
            // The counter runs on through the frame, over passes and shaders alike, so each pass
            // is judged by the difference.
            const uint32_t drawsBefore = m_Device->GetFrameStats().GetDrawStats().drawCalls;
            // Applying the pass makes its programs active and yields the channel bindings that the
            // draw needs, so it must come before DrawBuffers.
            const VertexChannelBindings* bindings =
                subShader.GetPass(i)->ApplyPass(0, nullptr, GetDefaultPassContext(), shader.get(), i);
            ASSERT_NE(bindings, nullptr);
            EXPECT_TRUE(m_Device->IsShaderActive(kShaderVertex));
            EXPECT_TRUE(m_Device->IsShaderActive(kShaderFragment));
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            range.vertexCount = 3;
            m_Device->DrawBuffers(nullptr, &m_Stream, 1, &range, 1, m_Declaration, *bindings);
            EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().drawCalls, drawsBefore + 1);
            // The draw ran through a pipeline of the shader's own programs.
            const std::vector<std::string> pipelines = Matching("setRenderPipelineState: ");
            ASSERT_FALSE(pipelines.empty());
            // The list covers the whole frame so far, including earlier shaders. Its last entry is
            // the pipeline in force at this draw.
            EXPECT_EQ(pipelines.back(), pipeline);
        }
        // Capturing ends before the text is collected. Any message containing "Metal:" then fails
        // the shader, even if its draws were counted.
        log.Stop();
        std::string logged = LogCapture::Text();
        for (const std::string& message : LogCapture::Messages())
            logged += message + "\n";
        EXPECT_EQ(logged.find("Metal:"), std::string::npos) << logged;
    }
    CommitFrame();
}
