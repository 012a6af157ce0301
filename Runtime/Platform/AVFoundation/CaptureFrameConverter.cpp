/*
 * Turns one camera frame, packed YUYV or MJPEG, into a BGRA pixel buffer through FFmpeg. Convert
 * checks the input; YUYV bytes go straight to ScaleToBGRA, while MJPEG is first decoded into a
 * reused AVFrame whose planes take the same path. The scaler, decoder and buffer pool live in
 * State and carry over between frames, so calls on one converter must not overlap. A refused frame
 * goes through Drop, which counts it and yields null.
 */
#include "Runtime/Platform/AVFoundation/CaptureFrameConverter.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Platform/AVFoundation/FFmpegLibraries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Keeps the size arithmetic small: the largest YUYV stride is 8192 * 2 = 16384 bytes, which fits
// the int strides swscale takes.
constexpr int32_t kMaxCaptureSide = 8192;

// Loaded by the converter's construction; used only when that succeeded.
const FFmpegFunctions& FF() { return *LoadFFmpegLibraries(); }
}

struct CaptureFrameConverter::State
{
    SwsContext* scaler = nullptr;
    AVCodecContext* jpeg = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // Frames handed out before: the frame being converted, the one waiting
    // for the main thread, the one it uploads and a spare; a steady stream
    // allocates none.
    CVPixelBufferPool buffers;
};

CaptureFrameConverter::CaptureFrameConverter() : m_State(TAVIX_NEW(State, kMemWebCam)()) {}

CaptureFrameConverter::~CaptureFrameConverter()
{
    m_State->buffers.Release();
    // Without the libraries nothing of theirs was made.
    if (LoadFFmpegLibraries() != nullptr)
    {
        // These calls accept null, so a converter that never met an MJPEG frame is torn down the
        // same way.
        FF().sws_freeContext(m_State->scaler);
        FF().av_frame_free(&m_State->frame);
        FF().av_packet_free(&m_State->packet);
        FF().avcodec_free_context(&m_State->jpeg);
    }
    TAVIX_DELETE(m_State, kMemWebCam);
}

CVPixelBufferRef CaptureFrameConverter::Drop(const char* reason)
{
    ++m_Dropped;
    // Only the first drop is logged, so a camera sending bad frames does not flood the log; later
    // ones just raise m_Dropped.
    if (!m_Reported)
    {
        m_Reported = true;
        ErrorString(FormatString("Camera frame dropped: %s", reason));
    }
    return nullptr;
}

CVPixelBufferRef CaptureFrameConverter::ScaleToBGRA(const uint8_t* const planes[4], const int strides[4],
                                                    int32_t pixelFormat, int32_t width, int32_t height)
{
    State& state = *m_State;
    // Returns the same context while size and format are unchanged; otherwise it frees the old one
    // and makes another. The result must therefore replace the stored pointer, even when it is
    // null. Source and target sizes are equal, so nothing is resized and point sampling is enough.
    state.scaler = FF().sws_getCachedContext(state.scaler, width, height, AVPixelFormat(pixelFormat), width, height,
                                        AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (state.scaler == nullptr)
        return Drop("its pixel format cannot be converted.");
    CVPixelBufferRef image = state.buffers.Take(width, height);
    if (image == nullptr)
        return Drop("no buffer of its size.");
    uint8_t* out[4] = {CVPixelBufferGetBaseAddress(image), nullptr, nullptr, nullptr};
    // The stride is the buffer's own, as its rows may be longer than width * 4 bytes.
    const int outStrides[4] = {int(CVPixelBufferGetBytesPerRow(image)), 0, 0, 0};
    FF().sws_scale(state.scaler, planes, strides, 0, height, out, outStrides);
    return image;
}

CVPixelBufferRef CaptureFrameConverter::Convert(CaptureFrameFormat format, const uint8_t* data, size_t size,
                                                int32_t width, int32_t height)
{
    if (LoadFFmpegLibraries() == nullptr)
        return Drop("FFmpeg's libraries cannot be loaded.");
    if (data == nullptr || width <= 0 || height <= 0 || width > kMaxCaptureSide || height > kMaxCaptureSide)
        return Drop("its size is not a camera picture's.");
    // The byte count must match exactly: 640 by 480 needs 614,400 bytes. Rows with padding are
    // refused, which is why the stride below can be plain width * 2, here 1280.
    if (format == kCaptureFrameYUYV)
    {
        // Two bytes a pixel, pixel pairs sharing their chroma.
        if ((width & 1) != 0 || size != size_t(width) * size_t(height) * 2)
            return Drop("its bytes do not hold a YUYV picture of its size.");
        const uint8_t* planes[4] = {data, nullptr, nullptr, nullptr};
        const int strides[4] = {width * 2, 0, 0, 0};
        return ScaleToBGRA(planes, strides, AV_PIX_FMT_YUYV422, width, height);
    }
    if (format != kCaptureFrameMJPEG)
        return Drop("its pixel format is not YUYV or MJPEG.");

    State& state = *m_State;
    // The decoder is set up by the first MJPEG frame. A non-null jpeg also means that packet and
    // frame exist, because each failed step below puts it back to null.
    if (state.jpeg == nullptr)
    {
        const AVCodec* codec = FF().avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        state.jpeg = codec != nullptr ? FF().avcodec_alloc_context3(codec) : nullptr;
        if (state.jpeg == nullptr || FF().avcodec_open2(state.jpeg, codec, nullptr) < 0)
        {
            // Accepts null when no codec was found, and resets the pointer so that the next frame
            // tries again.
            FF().avcodec_free_context(&state.jpeg);
            return Drop("no JPEG decoder.");
        }
        state.packet = FF().av_packet_alloc();
        state.frame = FF().av_frame_alloc();
        if (state.packet == nullptr || state.frame == nullptr)
        {
            // Nothing kept: the next frame sets the decoder up afresh.
            FF().av_packet_free(&state.packet);
            FF().av_frame_free(&state.frame);
            FF().avcodec_free_context(&state.jpeg);
            return Drop("no memory for its JPEG decoder's packet and frame.");
        }
    }
    // The upper bound, 64 MiB, also makes the cast of size to int below lossless.
    if (size == 0 || size > size_t(64) * 1024 * 1024)
        return Drop("its JPEG bytes are empty or too many.");
    // The decoder reads its input with padding past the end.
    if (FF().av_new_packet(state.packet, int(size)) < 0)
        return Drop("no memory for its bytes.");
    // The packet holds its own copy, so the caller's bytes are not needed after this call.
    std::memcpy(state.packet->data, data, size);
    const int sent = FF().avcodec_send_packet(state.jpeg, state.packet);
    // The decoder keeps its own hold on whatever it still needs, so the packet can be emptied for
    // reuse before the picture is fetched, whether or not sending worked.
    FF().av_packet_unref(state.packet);
    if (sent < 0 || FF().avcodec_receive_frame(state.jpeg, state.frame) < 0)
    {
        // A refused picture may leave the decoder waiting: start it afresh.
        FF().avcodec_flush_buffers(state.jpeg);
        return Drop("its JPEG picture does not decode.");
    }
    CVPixelBufferRef image = nullptr;
    // The decoded size comes from the JPEG data, not from the caller. Scaling a 320 by 240 picture
    // as 640 by 480 would read past the end of its planes, so the two must agree first.
    if (state.frame->width != width || state.frame->height != height)
        image = Drop("its JPEG picture is not the camera's size.");
    else
        image = ScaleToBGRA(state.frame->data, state.frame->linesize, state.frame->format, width, height);
    // Reached on both outcomes, and only after scaling, since the planes belong to the frame. The
    // returned image has its own pixels.
    FF().av_frame_unref(state.frame);
    return image;
}
