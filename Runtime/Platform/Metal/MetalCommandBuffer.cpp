/*
 * Records Metal-style calls as a list of commands instead of sending them to a device. Encoders
 * append to their command buffer, which allows one open encoder at a time; commit closes the list,
 * hands the buffer to the installed executor and then completes it, either at once or later
 * through the deferral hook. Each command keeps its operands in numbered slots: d for
 * floating-point values, u for integers, object for references. The recording methods and
 * DescribeMetalCommand must agree on what each slot holds, as must any executor that reads them.
 */
#include "Runtime/Platform/Metal/MetalCommandBuffer.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/Metal/MetalExecutor.h"
#include "Runtime/Platform/Metal/MetalTestHooksInternal.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Called once for each committed buffer. Setting it to null leaves the commands unexecuted, but
// commit still completes the buffer.
MetalCommandExecutor s_MetalExecutor = &MetalExecuteCommandBuffer;
MetalRenderPassObserver s_MetalRenderPassObserver = nullptr;
}

void SetMetalCommandExecutor(MetalCommandExecutor executor) { s_MetalExecutor = executor; }
void SetMetalRenderPassObserver(MetalRenderPassObserver observer) { s_MetalRenderPassObserver = observer; }
MetalRenderPassObserver GetMetalRenderPassObserver() { return s_MetalRenderPassObserver; }

// --- Encoders ------------------------------------------------------------------------

MetalCommand& MTLCommandEncoder::Append(MetalCommandKind kind)
{
    // Adds to the buffer's list without testing whether the encoder has ended, so callers go
    // through CheckOpen first. They fill the returned command before appending another.
    m_Buffer->m_Commands.emplace_back();
    MetalCommand& command = m_Buffer->m_Commands.back();
    command.kind = kind;
    return command;
}

// Logs the refused call by its name and returns false; the caller then records nothing, so no
// command of this encoder follows its end marker.
bool MTLCommandEncoder::CheckOpen(const char* call)
{
    if (!m_Ended)
        return true;
    ErrorString(FormatString("Metal: %s on an encoder whose encoding ended", call));
    return false;
}

void MTLCommandEncoder::endEncoding()
{
    if (!CheckOpen("endEncoding"))
        return;
    // The end marker is appended while the encoder still counts as open. A second endEncoding
    // fails the check above and adds no second marker.
    Append(kMetalCmdEndEncoding);
    m_Ended = true;
    // Frees the buffer for its next encoder. This comes last because the buffer's reference may be
    // what keeps this encoder alive.
    if (m_Buffer->m_OpenEncoder.Get() == this)
        m_Buffer->m_OpenEncoder.Reset();
}

// The slots follow the struct: origin, size, then depth range. A 640 by 480 viewport at the origin
// with depth 0 to 1 is described as "setViewport: 0 0 640 480 0 1".
void MTLRenderCommandEncoder::setViewport(const MTLViewport& viewport)
{
    if (!CheckOpen("setViewport:"))
        return;
    MetalCommand& command = Append(kMetalCmdSetViewport);
    command.d[0] = viewport.originX;
    command.d[1] = viewport.originY;
    command.d[2] = viewport.width;
    command.d[3] = viewport.height;
    command.d[4] = viewport.znear;
    command.d[5] = viewport.zfar;
}

// Whole numbers go into the u slots, unlike the viewport's, which go into d.
void MTLRenderCommandEncoder::setScissorRect(const MTLScissorRect& rect)
{
    if (!CheckOpen("setScissorRect:"))
        return;
    MetalCommand& command = Append(kMetalCmdSetScissorRect);
    command.u[0] = rect.x;
    command.u[1] = rect.y;
    command.u[2] = rect.width;
    command.u[3] = rect.height;
}

namespace
{
// Returns the command it was given so that a caller can go on to set a slot in the same
// expression. A null object is recorded like any other and described as "nil".
MetalCommand& MetalAppendObject(MetalCommand& command, MTLObject* object)
{
    command.object[0].Set(object);
    return command;
}
}

void MTLRenderCommandEncoder::setRenderPipelineState(MTLRenderPipelineState* state)
{
    // The append sits inside the condition, so an ended encoder adds no half-filled command.
    if (CheckOpen("setRenderPipelineState:"))
        MetalAppendObject(Append(kMetalCmdSetRenderPipelineState), state);
}

void MTLRenderCommandEncoder::setDepthStencilState(MTLDepthStencilState* state)
{
    if (CheckOpen("setDepthStencilState:"))
        MetalAppendObject(Append(kMetalCmdSetDepthStencilState), state);
}

void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode)
{
    // Enum values are stored as plain integers and described by number, not by name.
    if (CheckOpen("setCullMode:"))
        Append(kMetalCmdSetCullMode).u[0] = mode;
}

void MTLRenderCommandEncoder::setFrontFacingWinding(MTLWinding winding)
{
    if (CheckOpen("setFrontFacingWinding:"))
        Append(kMetalCmdSetFrontFacingWinding).u[0] = winding;
}

void MTLRenderCommandEncoder::setTriangleFillMode(MTLTriangleFillMode mode)
{
    if (CheckOpen("setTriangleFillMode:"))
        Append(kMetalCmdSetTriangleFillMode).u[0] = mode;
}

void MTLRenderCommandEncoder::setDepthBias(float bias, float slopeScale, float clamp)
{
    if (!CheckOpen("setDepthBias:slopeScale:clamp:"))
        return;
    MetalCommand& command = Append(kMetalCmdSetDepthBias);
    command.d[0] = bias;
    command.d[1] = slopeScale;
    command.d[2] = clamp;
}

void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    if (CheckOpen("setStencilReferenceValue:"))
        Append(kMetalCmdSetStencilReference).u[0] = value;
}

// The buffer is object 0, the offset u[0] and the index u[1]. Textures and samplers have no
// offset, so their index is in u[0] instead.
void MTLRenderCommandEncoder::setVertexBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    if (!CheckOpen("setVertexBuffer:offset:atIndex:"))
        return;
    MetalCommand& command = MetalAppendObject(Append(kMetalCmdSetVertexBuffer), buffer);
    command.u[0] = offset;
    command.u[1] = index;
}

// Records no buffer, only the new offset for the one bound at that index. Whoever replays the list
// has to remember that buffer from an earlier command.
void MTLRenderCommandEncoder::setVertexBufferOffset(uint64_t offset, uint64_t index)
{
    if (!CheckOpen("setVertexBufferOffset:atIndex:"))
        return;
    MetalCommand& command = Append(kMetalCmdSetVertexBufferOffset);
    command.u[0] = offset;
    command.u[1] = index;
}

void MTLRenderCommandEncoder::setFragmentBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    if (!CheckOpen("setFragmentBuffer:offset:atIndex:"))
        return;
    MetalCommand& command = MetalAppendObject(Append(kMetalCmdSetFragmentBuffer), buffer);
    command.u[0] = offset;
    command.u[1] = index;
}

void MTLRenderCommandEncoder::setVertexTexture(MTLTexture* texture, uint64_t index)
{
    if (CheckOpen("setVertexTexture:atIndex:"))
        MetalAppendObject(Append(kMetalCmdSetVertexTexture), texture).u[0] = index;
}

void MTLRenderCommandEncoder::setFragmentTexture(MTLTexture* texture, uint64_t index)
{
    if (CheckOpen("setFragmentTexture:atIndex:"))
        MetalAppendObject(Append(kMetalCmdSetFragmentTexture), texture).u[0] = index;
}

void MTLRenderCommandEncoder::setVertexSamplerState(MTLSamplerState* sampler, uint64_t index)
{
    if (CheckOpen("setVertexSamplerState:atIndex:"))
        MetalAppendObject(Append(kMetalCmdSetVertexSamplerState), sampler).u[0] = index;
}

void MTLRenderCommandEncoder::setFragmentSamplerState(MTLSamplerState* sampler, uint64_t index)
{
    if (CheckOpen("setFragmentSamplerState:atIndex:"))
        MetalAppendObject(Append(kMetalCmdSetFragmentSamplerState), sampler).u[0] = index;
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, uint64_t vertexStart, uint64_t vertexCount,
                                             uint64_t instanceCount)
{
    if (!CheckOpen("drawPrimitives:vertexStart:vertexCount:instanceCount:"))
        return;
    // The instance count is in u[3] here but in u[4] for an indexed draw, so the two kinds cannot
    // be read by the same code.
    MetalCommand& command = Append(kMetalCmdDrawPrimitives);
    command.u[0] = type;
    command.u[1] = vertexStart;
    command.u[2] = vertexCount;
    command.u[3] = instanceCount;
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, uint64_t indexCount, MTLIndexType indexType,
                                                    MTLBuffer* indexBuffer, uint64_t indexBufferOffset,
                                                    uint64_t instanceCount)
{
    if (!CheckOpen("drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:"))
        return;
    // The index buffer goes into object 0 and takes no u slot, so the offset that follows it in
    // the argument list is u[3].
    MetalCommand& command = MetalAppendObject(Append(kMetalCmdDrawIndexedPrimitives), indexBuffer);
    command.u[0] = type;
    command.u[1] = indexCount;
    command.u[2] = indexType;
    command.u[3] = indexBufferOffset;
    command.u[4] = instanceCount;
}

void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel,
                                            MTLOrigin sourceOrigin, MTLSize sourceSize, MTLTexture* destination,
                                            uint64_t destinationSlice, uint64_t destinationLevel,
                                            MTLOrigin destinationOrigin)
{
    if (!CheckOpen("copyFromTexture:"))
        return;
    MetalCommand& command = Append(kMetalCmdCopyTexture);
    command.object[0].Set(source);
    command.object[1].Set(destination);
    // Slots 0 to 7 describe the source: slice, level, three origin values and three size values.
    // Slots 8 to 12 are the destination's slice, level and origin. The size is stored once, as it
    // applies to both sides: a 64 by 32 copy has u[5] = 64, u[6] = 32 and u[7] = 1.
    const uint64_t values[13] = {sourceSlice,      sourceLevel,         sourceOrigin.x,      sourceOrigin.y,
                                 sourceOrigin.z,   sourceSize.width,    sourceSize.height,   sourceSize.depth,
                                 destinationSlice, destinationLevel,    destinationOrigin.x, destinationOrigin.y,
                                 destinationOrigin.z};
    for (int i = 0; i < 13; ++i)
        command.u[i] = values[i];
}

void MTLBlitCommandEncoder::generateMipmapsForTexture(MTLTexture* texture)
{
    if (CheckOpen("generateMipmapsForTexture:"))
        MetalAppendObject(Append(kMetalCmdGenerateMipmaps), texture);
}

// --- Command buffers ----------------------------------------------------------------

MTLCommandBuffer::~MTLCommandBuffer() {}

bool MTLCommandBuffer::HasOpenEncoder() const { return bool(m_OpenEncoder); }

MTLRenderCommandEncoder* MTLCommandBuffer::renderCommandEncoderWithDescriptor(MTLRenderPassDescriptor* descriptor)
{
    // One encoder at a time keeps the commands of two passes from interleaving, and a committed
    // buffer takes no new pass.
    if (m_Status != MTLCommandBufferStatusNotEnqueued || m_OpenEncoder || descriptor == nullptr)
    {
        ErrorString("Metal: renderCommandEncoderWithDescriptor: refused (buffer committed, another encoder open or "
                    "no descriptor)");
        return nullptr;
    }
    MTLRenderCommandEncoder* encoder = new MTLRenderCommandEncoder(this);
    // The buffer takes its own reference before autorelease gives up the one from new, so the
    // encoder lives at least until endEncoding. The caller gets a pointer it does not own.
    m_OpenEncoder.Set(encoder);
    // The begin marker goes in before the caller has the encoder, so it comes ahead of all the
    // pass's other commands. The descriptor is attached to this command alone.
    MetalCommand& command = encoder->Append(kMetalCmdBeginRenderPass);
    command.object[0].Set(descriptor);
    encoder->autorelease();
    return encoder;
}

MTLBlitCommandEncoder* MTLCommandBuffer::blitCommandEncoder()
{
    // A blit pass has the same limits as a render pass but takes no descriptor, so there is none
    // to test or record.
    if (m_Status != MTLCommandBufferStatusNotEnqueued || m_OpenEncoder)
    {
        ErrorString("Metal: blitCommandEncoder: refused (buffer committed or another encoder open)");
        return nullptr;
    }
    MTLBlitCommandEncoder* encoder = new MTLBlitCommandEncoder(this);
    m_OpenEncoder.Set(encoder);
    encoder->Append(kMetalCmdBeginBlitPass);
    encoder->autorelease();
    return encoder;
}

void MTLCommandBuffer::presentDrawable(MTLTexture* drawable)
{
    // Goes straight into the buffer's list without an encoder and keeps its place among the
    // commands recorded before and after it.
    m_Commands.emplace_back();
    m_Commands.back().kind = kMetalCmdPresentDrawable;
    m_Commands.back().object[0].Set(drawable);
}

// Handlers are kept in the order they were added, and Complete calls them in that order. The user
// data is passed back unchanged, so it must stay valid until then. A null handler is ignored.
void MTLCommandBuffer::addCompletedHandler(CompletedHandler handler, void* userData)
{
    if (handler != nullptr)
        m_Handlers.push_back(Handler{handler, userData});
}

void MTLCommandBuffer::commit()
{
    // Also refuses a buffer that has completed, so the commands are not executed twice.
    if (m_Status != MTLCommandBufferStatusNotEnqueued)
    {
        ErrorString("Metal: commit: the command buffer was already committed");
        return;
    }
    if (m_OpenEncoder)
    {
        ErrorString("Metal: commit: an encoder is still open");
        // Ended here so that the executor gets a list in which the last pass has its end marker.
        // endEncoding also clears m_OpenEncoder.
        m_OpenEncoder->endEncoding();
    }
    // Set before the executor runs, so that from there on new encoders and a second commit are
    // refused.
    m_Status = MTLCommandBufferStatusCommitted;
    if (s_MetalExecutor != nullptr)
        s_MetalExecutor(*this);
    // When the hook takes the buffer, completion comes later or through waitUntilCompleted.
    // Otherwise the handlers run inside this call, before commit returns.
    if (!DeferMetalCompletion(this))
        Complete();
}

void MTLCommandBuffer::waitUntilCompleted()
{
    // Returns at once both for a buffer not yet committed and for one already completed; only a
    // deferred completion leaves work to do here.
    if (m_Status != MTLCommandBufferStatusCommitted)
        return;
    // Removing the deferred entry or running a handler may drop the last other reference, so the
    // buffer holds itself until the end of the call.
    retain();
    // Taken off the deferred ones before it completes, as it is finished here and not later.
    ForgetDeferredMetalCompletion(this);
    Complete();
    release();
}

void MTLCommandBuffer::Complete()
{
    // Makes completion happen once, whichever of the paths gets here first.
    if (m_Status == MTLCommandBufferStatusCompleted)
        return;
    // Changed before the handlers run, so a handler sees the buffer as completed and can call
    // waitUntilCompleted on it without starting over.
    m_Status = MTLCommandBufferStatusCompleted;
    std::vector<Handler> handlers;
    // The handlers are moved to a local list, so one that adds another handler does not change the
    // list being walked.
    handlers.swap(m_Handlers);
    for (const Handler& handler : handlers)
        handler.function(handler.userData, this);
}

MTLCommandBuffer* MTLCommandQueue::commandBuffer()
{
    // The queue keeps no reference to the buffer. The caller must retain it to use it after the
    // autorelease pool drains.
    MTLCommandBuffer* buffer = new MTLCommandBuffer();
    buffer->autorelease();
    return buffer;
}

// --- Descriptions ------------------------------------------------------------------

namespace
{
// Gives "nil" for no object, "buffer 'Vertices'" for one labelled Vertices and plain "buffer" for
// one without a label. Callers pass a null label together with a null object, since there is no
// label to point to.
std::string MetalObjectName(const char* kind, const MTLObject* object, const std::string* label)
{
    if (object == nullptr)
        return "nil";
    if (label != nullptr && !label->empty())
        return FormatString("%s '%s'", kind, label->c_str());
    return kind;
}

std::string MetalBufferName(const MetalCommand& command)
{
    const MTLBuffer* buffer = command.Object<MTLBuffer>(0);
    return MetalObjectName("buffer", buffer, buffer != nullptr ? &buffer->label : nullptr);
}

std::string MetalTextureName(const MTLTexture* texture)
{
    return MetalObjectName("texture", texture, texture != nullptr ? &texture->label : nullptr);
}

// uint64_t is unsigned long on some platforms, while %llu needs unsigned long long; a mismatch in
// a variadic call is undefined.
unsigned long long U(uint64_t value) { return (unsigned long long)value; }
}

// Gives one line of text per command from the slots the recording methods filled. Buffers,
// textures and states appear by kind and label, not by address, so the text does not change from
// run to run for the same commands and labels.
std::string DescribeMetalCommand(const MetalCommand& c)
{
    switch (c.kind)
    {
    // The descriptor in object 0 is left out of the text, so passes with different targets read
    // the same here.
    case kMetalCmdBeginRenderPass: return "renderCommandEncoderWithDescriptor:";
    case kMetalCmdEndEncoding: return "endEncoding";
    case kMetalCmdSetViewport:
        // %g keeps six significant digits: a width of 1234567 is shown as 1.23457e+06, so close
        // values can look equal in the text.
        return FormatString("setViewport: %g %g %g %g %g %g", c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5]);
    case kMetalCmdSetScissorRect:
        return FormatString("setScissorRect: %llu %llu %llu %llu", U(c.u[0]), U(c.u[1]), U(c.u[2]), U(c.u[3]));
    case kMetalCmdSetRenderPipelineState:
    {
        const MTLRenderPipelineState* state = c.Object<MTLRenderPipelineState>(0);
        return "setRenderPipelineState: " + MetalObjectName("pipeline", state, state != nullptr ? &state->label() : nullptr);
    }
    case kMetalCmdSetDepthStencilState:
    {
        const MTLDepthStencilState* state = c.Object<MTLDepthStencilState>(0);
        return "setDepthStencilState: " + MetalObjectName("depthstencil", state, state != nullptr ? &state->label() : nullptr);
    }
    case kMetalCmdSetCullMode: return FormatString("setCullMode: %llu", U(c.u[0]));
    case kMetalCmdSetFrontFacingWinding: return FormatString("setFrontFacingWinding: %llu", U(c.u[0]));
    case kMetalCmdSetTriangleFillMode: return FormatString("setTriangleFillMode: %llu", U(c.u[0]));
    case kMetalCmdSetDepthBias: return FormatString("setDepthBias:slopeScale:clamp: %g %g %g", c.d[0], c.d[1], c.d[2]);
    case kMetalCmdSetStencilReference: return FormatString("setStencilReferenceValue: %llu", U(c.u[0]));
    case kMetalCmdSetVertexBuffer:
        return FormatString("setVertexBuffer:offset:atIndex: %s %llu %llu", MetalBufferName(c).c_str(), U(c.u[0]), U(c.u[1]));
    case kMetalCmdSetFragmentBuffer:
        return FormatString("setFragmentBuffer:offset:atIndex: %s %llu %llu", MetalBufferName(c).c_str(), U(c.u[0]), U(c.u[1]));
    case kMetalCmdSetVertexBufferOffset:
        return FormatString("setVertexBufferOffset:atIndex: %llu %llu", U(c.u[0]), U(c.u[1]));
    case kMetalCmdSetVertexTexture:
        return FormatString("setVertexTexture:atIndex: %s %llu", MetalTextureName(c.Object<MTLTexture>(0)).c_str(), U(c.u[0]));
    case kMetalCmdSetFragmentTexture:
        return FormatString("setFragmentTexture:atIndex: %s %llu", MetalTextureName(c.Object<MTLTexture>(0)).c_str(), U(c.u[0]));
    // Both stages store the sampler and index in the same slots, so only the name differs.
    case kMetalCmdSetVertexSamplerState:
    case kMetalCmdSetFragmentSamplerState:
    {
        const MTLSamplerState* sampler = c.Object<MTLSamplerState>(0);
        return FormatString("%s %s %llu",
                            c.kind == kMetalCmdSetVertexSamplerState ? "setVertexSamplerState:atIndex:"
                                                                     : "setFragmentSamplerState:atIndex:",
                            MetalObjectName("sampler", sampler, sampler != nullptr ? &sampler->label() : nullptr).c_str(),
                            U(c.u[0]));
    }
    case kMetalCmdDrawPrimitives:
        return FormatString("drawPrimitives:vertexStart:vertexCount:instanceCount: %llu %llu %llu %llu", U(c.u[0]),
                            U(c.u[1]), U(c.u[2]), U(c.u[3]));
    case kMetalCmdDrawIndexedPrimitives:
        // The buffer's name is printed between u[2] and u[3] to follow the argument order in the
        // call's name.
        return FormatString("drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount: "
                            "%llu %llu %llu %s %llu %llu",
                            U(c.u[0]), U(c.u[1]), U(c.u[2]), MetalBufferName(c).c_str(), U(c.u[3]), U(c.u[4]));
    case kMetalCmdBeginBlitPass: return "blitCommandEncoder";
    case kMetalCmdCopyTexture:
        // An unlabelled 64 by 32 copy from level 0 to level 1, with all else zero, reads
        // "copyFromTexture: texture 0 0 (0 0 0) 64x32x1 -> texture 0 1 (0 0 0)".
        return FormatString("copyFromTexture: %s %llu %llu (%llu %llu %llu) %llux%llux%llu -> %s %llu %llu (%llu %llu %llu)",
                            MetalTextureName(c.Object<MTLTexture>(0)).c_str(), U(c.u[0]), U(c.u[1]), U(c.u[2]),
                            U(c.u[3]), U(c.u[4]), U(c.u[5]), U(c.u[6]), U(c.u[7]),
                            MetalTextureName(c.Object<MTLTexture>(1)).c_str(), U(c.u[8]), U(c.u[9]), U(c.u[10]),
                            U(c.u[11]), U(c.u[12]));
    case kMetalCmdGenerateMipmaps:
        return "generateMipmapsForTexture: " + MetalTextureName(c.Object<MTLTexture>(0));
    case kMetalCmdPresentDrawable: return "presentDrawable: " + MetalTextureName(c.Object<MTLTexture>(0));
    }
    // Reached for a kind without a case above. The switch has no default, so compilers that check
    // enum switches can point out a newly added kind.
    return "unknown";
}
