#pragma once
// Command queue, command buffers and the render and blit encoders of the
// Metal stand-in. Encoders append every call, with its arguments, to their
// command buffer's list (MetalCommand); objects named by a call are
// retained by the list. A committed buffer runs its list on the CPU where
// the CPU can (the executor installed with SetMetalCommandExecutor, then
// the commit observer), then its completion handlers, unless a test
// defers completion (MetalTestHooks.h). The executor hands each render
// pass to the pass observer between its load and store actions.
//
// Threads: a command buffer is encoded on one thread; completion handlers
// run on the committing thread (or the test's).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Platform/Metal/MetalDevice.h"

class MTLCommandBuffer;

enum MetalCommandKind : int32_t
{
    kMetalCmdBeginRenderPass,       // object 0: the render pass descriptor
    kMetalCmdEndEncoding,
    kMetalCmdSetViewport,           // d: origin x, y, width, height, znear, zfar
    kMetalCmdSetScissorRect,        // u: x, y, width, height
    kMetalCmdSetRenderPipelineState,  // object 0
    kMetalCmdSetDepthStencilState,  // object 0
    kMetalCmdSetCullMode,           // u0
    kMetalCmdSetFrontFacingWinding, // u0
    kMetalCmdSetTriangleFillMode,   // u0
    kMetalCmdSetDepthBias,          // d: bias, slope scale, clamp
    kMetalCmdSetStencilReference,   // u0
    kMetalCmdSetVertexBuffer,       // object 0 (may be null), u: offset, index
    kMetalCmdSetFragmentBuffer,     // object 0, u: offset, index
    kMetalCmdSetVertexBufferOffset, // u: offset, index
    kMetalCmdSetVertexTexture,      // object 0, u: index
    kMetalCmdSetFragmentTexture,    // object 0, u: index
    kMetalCmdSetVertexSamplerState, // object 0, u: index
    kMetalCmdSetFragmentSamplerState,  // object 0, u: index
    kMetalCmdDrawPrimitives,        // u: primitive type, vertex start, vertex count, instance count
    kMetalCmdDrawIndexedPrimitives, // object 0: index buffer; u: type, index count, index type, offset, instances
    kMetalCmdBeginBlitPass,
    kMetalCmdCopyTexture,           // objects: source, destination; u: source slice, level, x, y, z, width,
                                    // height, depth, destination slice, level, x, y, z
    kMetalCmdGenerateMipmaps,       // object 0
    kMetalCmdPresentDrawable,       // object 0: the drawable's texture
};

struct MetalCommand
{
    MetalCommandKind kind;
    uint64_t u[13] = {};
    double d[6] = {};
    MetalRef<MTLObject> object[2];

    template<class T>
    T* Object(int index) const
    {
        return static_cast<T*>(object[index].Get());
    }
};

// One line of text per command (for tests and messages), naming objects
// by kind ("buffer", "texture", ...) and their label when they have one.
std::string DescribeMetalCommand(const MetalCommand& command);

class MTLCommandEncoder : public MTLObject
{
public:
    explicit MTLCommandEncoder(MTLCommandBuffer* buffer) : m_Buffer(buffer) {}
    void endEncoding();
    bool isEnded() const { return m_Ended; }

protected:
    friend class MTLCommandBuffer;
    MetalCommand& Append(MetalCommandKind kind);
    bool CheckOpen(const char* call);

    MTLCommandBuffer* m_Buffer;  // the buffer outlives its encoders' use
    bool m_Ended = false;
};

class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    using MTLCommandEncoder::MTLCommandEncoder;
    void setViewport(const MTLViewport& viewport);
    void setScissorRect(const MTLScissorRect& rect);
    void setRenderPipelineState(MTLRenderPipelineState* state);
    void setDepthStencilState(MTLDepthStencilState* state);
    void setCullMode(MTLCullMode mode);
    void setFrontFacingWinding(MTLWinding winding);
    void setTriangleFillMode(MTLTriangleFillMode mode);
    void setDepthBias(float bias, float slopeScale, float clamp);
    void setStencilReferenceValue(uint32_t value);
    void setVertexBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setVertexBufferOffset(uint64_t offset, uint64_t index);
    void setFragmentBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setVertexTexture(MTLTexture* texture, uint64_t index);
    void setFragmentTexture(MTLTexture* texture, uint64_t index);
    void setVertexSamplerState(MTLSamplerState* sampler, uint64_t index);
    void setFragmentSamplerState(MTLSamplerState* sampler, uint64_t index);
    void drawPrimitives(MTLPrimitiveType type, uint64_t vertexStart, uint64_t vertexCount, uint64_t instanceCount);
    void drawIndexedPrimitives(MTLPrimitiveType type, uint64_t indexCount, MTLIndexType indexType,
                               MTLBuffer* indexBuffer, uint64_t indexBufferOffset, uint64_t instanceCount);
};

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    using MTLCommandEncoder::MTLCommandEncoder;
    void copyFromTexture(MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel, MTLOrigin sourceOrigin,
                         MTLSize sourceSize, MTLTexture* destination, uint64_t destinationSlice,
                         uint64_t destinationLevel, MTLOrigin destinationOrigin);
    void generateMipmapsForTexture(MTLTexture* texture);
};

class MTLCommandBuffer : public MTLObject
{
public:
    typedef void (*CompletedHandler)(void* userData, MTLCommandBuffer* buffer);

    ~MTLCommandBuffer() override;

    // Autoreleased encoders (the buffer keeps them too). Null, logged, while
    // another encoder of this buffer is still open or after commit.
    MTLRenderCommandEncoder* renderCommandEncoderWithDescriptor(MTLRenderPassDescriptor* descriptor);
    MTLBlitCommandEncoder* blitCommandEncoder();
    // Records the drawable's presentation (drawables here are textures).
    void presentDrawable(MTLTexture* drawable);
    void addCompletedHandler(CompletedHandler handler, void* userData);
    void commit();
    // Returns once completed; a buffer whose completion a test deferred
    // completes now.
    void waitUntilCompleted();
    MTLCommandBufferStatus status() const { return m_Status; }
    std::string label;

    // The recorded list.
    const std::vector<MetalCommand>& commands() const { return m_Commands; }
    std::vector<MetalCommand>& MutableCommands() { return m_Commands; }
    // Runs the completion handlers (once).
    void Complete();
    bool HasOpenEncoder() const;

private:
    friend class MTLCommandEncoder;
    struct Handler
    {
        CompletedHandler function;
        void* userData;
    };
    std::vector<MetalCommand> m_Commands;
    std::vector<Handler> m_Handlers;
    MetalRef<MTLCommandEncoder> m_OpenEncoder;
    MTLCommandBufferStatus m_Status = MTLCommandBufferStatusNotEnqueued;
};

class MTLCommandQueue : public MTLObject
{
public:
    // An autoreleased new command buffer.
    MTLCommandBuffer* commandBuffer();
};

// Runs a committed buffer's list (MetalExecutor.h's at start: load and
// store actions, blits). Null: nothing runs.
typedef void (*MetalCommandExecutor)(MTLCommandBuffer& buffer);
void SetMetalCommandExecutor(MetalCommandExecutor executor);
// Called by the executor for every render pass, after its load actions and
// before its store actions (the OpenGL ES replay of its draws): the
// commands from the pass's begin to its endEncoding, both included.
// Null: none.
typedef void (*MetalRenderPassObserver)(MTLCommandBuffer& buffer, size_t begin, size_t end);
void SetMetalRenderPassObserver(MetalRenderPassObserver observer);
MetalRenderPassObserver GetMetalRenderPassObserver();
