#include "Runtime/Compression/LzmaDecompressor.h"

#include <lzma.h>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr uint32_t kLzmaPropertiesSize = 5;
// The dictionary size comes from the (untrusted) property bytes and is
// allocated up front. A dictionary larger than everything decoded so far is
// never referenced, so it is clamped: to the output size for one-call
// decoding, to this cap for streams (a stream that refers further back than
// that fails as a data error instead of reserving gigabytes).
constexpr uint32_t kMinLzmaDictionarySize = 4096;
constexpr uint32_t kMaxLzmaStreamDictionarySize = 128u << 20;

void* LzmaAlloc(void*, size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return AllocateMemory(count * size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

void LzmaFree(void*, void* ptr)
{
    if (ptr != nullptr)
        FreeMemory(ptr, kMemFile);
}

const lzma_allocator kLzmaAllocator = { LzmaAlloc, LzmaFree, nullptr };

struct LzmaStreamState
{
    lzma_stream stream;
    bool started;
    uint32_t maxDictionary;
};

// Sets up a raw LZMA1 decoder from the 5 property bytes, with a dictionary
// of at most maxDictionary bytes.
bool InitDecoder(lzma_stream& stream, const uint8_t* properties, uint32_t maxDictionary)
{
    lzma_filter filters[2];
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[0].options = nullptr;
    filters[1].id = LZMA_VLI_UNKNOWN;
    filters[1].options = nullptr;
    if (lzma_properties_decode(&filters[0], &kLzmaAllocator, properties, kLzmaPropertiesSize) != LZMA_OK)
        return false;
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    if (options->dict_size > maxDictionary)
        options->dict_size = maxDictionary < kMinLzmaDictionarySize ? kMinLzmaDictionarySize : maxDictionary;
    stream.allocator = &kLzmaAllocator;
    const lzma_ret ret = lzma_raw_decoder(&stream, filters);
    LzmaFree(nullptr, filters[0].options);
    return ret == LZMA_OK;
}

// Runs the decoder until the output is full, the input is used up, or the
// stream ends. False only on a decoding error.
bool RunDecoder(lzma_stream& stream)
{
    while (stream.avail_out > 0)
    {
        const size_t inBefore = stream.avail_in;
        const size_t outBefore = stream.avail_out;
        const lzma_ret ret = lzma_code(&stream, LZMA_RUN);
        if (ret == LZMA_STREAM_END)
            return true;
        if (ret == LZMA_BUF_ERROR)
            return true; // no progress possible: more input is needed
        if (ret != LZMA_OK)
            return false;
        if (stream.avail_in == inBefore && stream.avail_out == outBefore)
            return true;
    }
    return true;
}
} // namespace

bool LzmaDecompressor::Decompress(const void* input, uint32_t* inputSize, void* output, uint32_t* outputSize) const
{
    if (input == nullptr || inputSize == nullptr || outputSize == nullptr || *inputSize < kLzmaPropertiesSize)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    const uint8_t* bytes = static_cast<const uint8_t*>(input);
    if (!InitDecoder(stream, bytes, *outputSize < kMaxLzmaStreamDictionarySize ? *outputSize : kMaxLzmaStreamDictionarySize))
    {
        lzma_end(&stream);
        return false;
    }
    stream.next_in = bytes + kLzmaPropertiesSize;
    stream.avail_in = *inputSize - kLzmaPropertiesSize;
    stream.next_out = static_cast<uint8_t*>(output);
    stream.avail_out = *outputSize;
    const bool ok = RunDecoder(stream);
    if (ok)
    {
        *inputSize = kLzmaPropertiesSize + static_cast<uint32_t>(stream.total_in);
        *outputSize = static_cast<uint32_t>(stream.total_out);
    }
    lzma_end(&stream);
    return ok;
}

bool LzmaDecompressor::CreateStreamState(void** state, uint64_t decodedSize) const
{
    if (state == nullptr)
        return false;
    LzmaStreamState* s = static_cast<LzmaStreamState*>(*state);
    if (s == nullptr)
    {
        s = TAVIX_NEW(LzmaStreamState, kMemFile);
        *state = s;
    }
    else if (s->started)
    {
        lzma_end(&s->stream);
    }
    s->stream = LZMA_STREAM_INIT;
    s->started = false;
    s->maxDictionary = decodedSize != 0 && decodedSize < kMaxLzmaStreamDictionarySize ? static_cast<uint32_t>(decodedSize)
                                                                                       : kMaxLzmaStreamDictionarySize;
    return true;
}

void LzmaDecompressor::DestroyStreamState(void* state) const
{
    LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
    if (s == nullptr)
        return;
    if (s->started)
        lzma_end(&s->stream);
    TAVIX_DELETE(s, kMemFile);
}

bool LzmaDecompressor::DecompressStream(void* state, const void* input, uint32_t* inputSize, void* output, uint32_t* outputSize, bool) const
{
    LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
    if (s == nullptr || inputSize == nullptr || outputSize == nullptr)
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(input);
    uint32_t available = in != nullptr ? *inputSize : 0;
    uint32_t consumed = 0;
    if (!s->started)
    {
        if (available < kLzmaPropertiesSize)
            return false;
        if (!InitDecoder(s->stream, in, s->maxDictionary))
        {
            lzma_end(&s->stream);
            s->stream = LZMA_STREAM_INIT;
            return false;
        }
        s->started = true;
        consumed = kLzmaPropertiesSize;
    }
    s->stream.next_in = in != nullptr ? in + consumed : nullptr;
    s->stream.avail_in = available - consumed;
    s->stream.next_out = static_cast<uint8_t*>(output);
    s->stream.avail_out = *outputSize;
    if (!RunDecoder(s->stream))
        return false;
    consumed += (available - consumed) - static_cast<uint32_t>(s->stream.avail_in);
    *inputSize = consumed;
    *outputSize -= static_cast<uint32_t>(s->stream.avail_out);
    return true;
}
