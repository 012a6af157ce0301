/*
 * Decodes a JPEG with libjpeg in two steps: a header read that yields the size, then a decode that
 * writes rows into the caller's buffer. Both work on one heap-allocated state, and input is pulled
 * in blocks through the read callback. A library error jumps back into the running step, which
 * marks the failure and frees the state. Decode needs a successful ReadHeader before it and gives
 * up the state when done, so decoding again takes another header read.
 */
#include "Runtime/Image/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
const size_t kInputBufferSize = 65536;
const int kJpegInterfaceVersion = 62;
}

struct JpegDecoder::State
{
    // Must stay the first member: StateOf casts the library's pointer to this field back to the
    // whole State.
    jpeg_decompress_struct decompress;
    struct ErrorManager
    {
        // Must stay first as well, because ErrorExit casts the library's error pointer to
        // ErrorManager to reach the jump buffer.
        jpeg_error_mgr library;
        jmp_buf jump;
    } error;
    jpeg_source_mgr source;
    // Belongs to the library's permanent pool, so jpeg_destroy_decompress frees it and Destroy
    // does not.
    JOCTET* buffer;
    ImageReadCallback read;
    void* userData;
    bool created;
};

namespace
{
void ErrorExit(j_common_ptr common)
{
    (*common->err->output_message)(common);
    // libjpeg does not expect error_exit to return. The jump needs a live frame, which is why
    // ReadHeader and Decode each call setjmp themselves.
    longjmp(reinterpret_cast<JpegDecoder::State::ErrorManager*>(common->err)->jump, 1);
}

JpegDecoder::State& StateOf(j_decompress_ptr decompress)
{
    return *reinterpret_cast<JpegDecoder::State*>(decompress);
}

void SourceDoNothing(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr decompress)
{
    JpegDecoder::State& state = StateOf(decompress);
    // A short count is taken as the end of the input, so the callback must fill the whole block
    // while data remains. A last read of 100 bytes leaves 102 in the buffer; a read of 0 leaves
    // just the marker.
    size_t count = state.read != nullptr ? state.read(state.userData, state.buffer, kInputBufferSize) : 0;
    if (count < kInputBufferSize)
    {
        // The buffer holds two bytes more than a read fills, so a short
        // input always ends with an end-of-image marker.
        state.buffer[count++] = 0xFF;
        state.buffer[count++] = JPEG_EOI;
    }
    state.source.next_input_byte = state.buffer;
    state.source.bytes_in_buffer = count;
    return TRUE;
}

void SkipInputData(j_decompress_ptr decompress, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& source = StateOf(decompress).source;
    // Skipping 70000 bytes with 1000 buffered leaves 69000, then 3464 after one full refill, and a
    // second refill covers the rest. Past the end of the input each refill still supplies two
    // marker bytes, so the loop ends.
    while (size_t(count) > source.bytes_in_buffer)
    {
        count -= long(source.bytes_in_buffer);
        FillInputBuffer(decompress);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= size_t(count);
}
}

JpegDecoder::~JpegDecoder() { Destroy(); }

void JpegDecoder::Destroy()
{
    if (m_State == nullptr)
        return;
    // The library object lives inside the state, so it is torn down before that memory is freed.
    // Without the flag, a failure during creation would destroy an object that was never
    // completed.
    if (m_State->created)
        jpeg_destroy_decompress(&m_State->decompress);
    TAVIX_FREE(kMemTexture, m_State);
    m_State = nullptr;
}

void JpegDecoder::ReadHeader()
{
    Destroy();
    m_Error = false;
    m_State = static_cast<State*>(TAVIX_MALLOC(kMemTexture, sizeof(State)));
    // Zeroing leaves created false and the source with no buffered bytes, so the library's first
    // read calls FillInputBuffer.
    std::memset(m_State, 0, sizeof(State));
    State& state = *m_State;
    state.read = m_Read;
    state.userData = m_UserData;
    state.decompress.err = jpeg_std_error(&state.error.library);
    state.error.library.error_exit = &ErrorExit;
    if (setjmp(state.error.jump))
    {
        Fail();
        Destroy();
        return;
    }
    // A version or structure size mismatch is reported through error_exit, so the jump target must
    // be set by now. The call also clears the structure apart from a few fields such as err, so
    // src is assigned only afterwards.
    jpeg_CreateDecompress(&state.decompress, kJpegInterfaceVersion, sizeof(struct jpeg_decompress_struct));
    state.created = true;
    state.buffer = static_cast<JOCTET*>((*state.decompress.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&state.decompress), JPOOL_PERMANENT, kInputBufferSize + 2));
    state.source.init_source = &SourceDoNothing;
    state.source.fill_input_buffer = &FillInputBuffer;
    state.source.skip_input_data = &SkipInputData;
    state.source.resync_to_restart = &jpeg_resync_to_restart;
    state.source.term_source = &SourceDoNothing;
    state.decompress.src = &state.source;
    if (jpeg_read_header(&state.decompress, TRUE) != JPEG_HEADER_OK || state.decompress.image_height == 0 ||
        state.decompress.image_width == 0 || state.decompress.image_width > 0x7FFFFFFF ||
        state.decompress.image_height > 0x7FFFFFFF)
    {
        Fail();
        Destroy();
        return;
    }
    m_Width = int32_t(state.decompress.image_width);
    m_Height = int32_t(state.decompress.image_height);
}

void JpegDecoder::Decode(uint8_t* pixels, int32_t rowBytes, bool flip, int32_t textureFormat)
{
    if (m_Error || m_State == nullptr)
        return;
    State& state = *m_State;
    J_COLOR_SPACE space;
    switch (textureFormat)
    {
        case kTexFormatRGB24: space = JCS_RGB; break;
        case kTexFormatRGBA32: space = JCS_EXT_RGBA; break;
        case kTexFormatARGB32: space = JCS_EXT_ARGB; break;
        case kTexFormatBGR24: space = JCS_EXT_BGR; break;
        case kTexFormatBGRA32: space = JCS_EXT_BGRA; break;
        default: space = JCS_UNKNOWN; break;
    }
    if (space == JCS_UNKNOWN || pixels == nullptr || rowBytes <= 0)
    {
        Fail();
        Destroy();
        return;
    }
    // Set before setjmp: no local the jump could leave stale is read after it.
    state.decompress.out_color_space = space;
    if (setjmp(state.error.jump))
    {
        Fail();
        Destroy();
        return;
    }
    if (!jpeg_start_decompress(&state.decompress))
        longjmp(state.error.jump, 1);
    // The rows must fit the caller's buffer whatever the file says.
    const jpeg_decompress_struct& d = state.decompress;
    // The size must match what ReadHeader reported, and a row must fit: 100 pixels of 4 components
    // need a rowBytes of at least 400.
    if (d.output_width != JDIMENSION(m_Width) || d.output_height != JDIMENSION(m_Height) ||
        size_t(d.output_width) * size_t(d.output_components) > size_t(rowBytes))
        longjmp(state.error.jump, 1);
    const size_t height = d.output_height;
    while (state.decompress.output_scanline < state.decompress.output_height)
    {
        const size_t y = state.decompress.output_scanline;
        // With flip and a height of 4, scanline 0 goes to row 3 and scanline 3 to row 0. The
        // library advances output_scanline on each read, so y is taken before the call.
        JSAMPROW row = pixels + (flip ? height - 1 - y : y) * size_t(rowBytes);
        if (jpeg_read_scanlines(&state.decompress, &row, 1) != 1)
            longjmp(state.error.jump, 1);
    }
    jpeg_finish_decompress(&state.decompress);
    Destroy();
}
