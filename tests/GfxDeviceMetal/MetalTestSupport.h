#pragma once
// The Metal suites' fixture: the back-end state reset onto the stand-in's
// device with its descriptor classes, the test hooks cleared, and the
// autorelease pool drained after each test; plus helpers that read a
// command buffer's recorded list as text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalBackendState.h"
#include "Runtime/Platform/Metal/MetalCommandBuffer.h"
#include "Runtime/Platform/Metal/MetalTestHooks.h"

class MetalFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MetalResetTestHooks();
        ResetMetalBackendState(GetMetalSystemDefaultDevice());
        LookUpMetalDescriptorClasses(nullptr);
    }
    void TearDown() override
    {
        MetalResetTestHooks();
        ResetMetalBackendState(nullptr);
        MetalDrainAutoreleasePool();
    }
};

inline std::vector<std::string> DescribeMetalCommands(const MTLCommandBuffer& buffer)
{
    std::vector<std::string> lines;
    for (const MetalCommand& command : buffer.commands())
        lines.push_back(DescribeMetalCommand(command));
    return lines;
}

// A command buffer with an open render encoder on a 4x4 target.
struct MetalEncoderFixture
{
    MetalRef<MTLCommandBuffer> buffer;
    MetalRef<MTLRenderCommandEncoder> encoder;

    MetalEncoderFixture()
    {
        MetalRef<MTLCommandQueue> queue;
        queue.Adopt(GetMetalSystemDefaultDevice()->newCommandQueue());
        buffer.Set(queue->commandBuffer());
        MetalRef<MTLRenderPassDescriptor> pass;
        pass.Adopt(new MTLRenderPassDescriptor());
        encoder.Set(buffer->renderCommandEncoderWithDescriptor(pass.Get()));
    }
    // The list after the pass's first command.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> lines = DescribeMetalCommands(*buffer.Get());
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }
};
