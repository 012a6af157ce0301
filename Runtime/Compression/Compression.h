#pragma once
// Compression codecs behind one shape. ICompressor and IDecompressor each
// handle a whole buffer at once or a stream in pieces; the objects hold no
// data of their own, so one object may serve several threads at once as long
// as every stream state is used by one thread at a time.
//
// Compression kinds are the low 6 bits of archive and block flags:
//   0 none   (no codec object: callers copy the bytes)
//   1 LZMA   decoder only (raw LZMA1: 5 property bytes, then the coded data)
//   2 LZ4    compressor and decompressor
//   3 LZ4HC  decompressor only (LZ4HC output is ordinary LZ4 data)
// Failures are reported as false (or a null object) without a message: the
// callers know what they were doing and log it.

#include <cstdint>

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
    kCompressionCount = 4,
};

// The bits of a flags word that hold a compression kind.
constexpr uint32_t kCompressionTypeMask = 0x3F;

class ICompressor
{
public:
    virtual ~ICompressor() {}
    virtual CompressionType GetCompressionType() const = 0;
    // Worst-case output size for an input of that size (0: too large to compress).
    virtual uint32_t GetMaxCompressedSize(uint32_t inputSize) const = 0;
    // Compresses the whole input; *outputSize is the room on entry, the
    // compressed size on success. False when the output does not fit.
    virtual bool Compress(const void* input, uint32_t inputSize, void* output, uint32_t* outputSize, int level) const = 0;
    virtual bool CreateStreamState(void** state, int level) const = 0;
    virtual void DestroyStreamState(void* state) const = 0;
    // input may be null when nothing remains; sizes are in/out (room/consumed).
    virtual bool CompressStream(void* state, const void* input, uint32_t* inputSize, void* output, uint32_t* outputSize, bool final) const = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() {}
    virtual CompressionType GetCompressionType() const = 0;
    // Decodes one whole buffer. Sizes are in/out: available input and output
    // room on entry, consumed input and produced output on success.
    virtual bool Decompress(const void* input, uint32_t* inputSize, void* output, uint32_t* outputSize) const = 0;
    // Creates a stream state when *state is null, else resets the given one.
    // decodedSize: bytes the whole stream decodes to, when known (0: unknown);
    // decoders may size their tables to it.
    virtual bool CreateStreamState(void** state, uint64_t decodedSize = 0) const = 0;
    virtual void DestroyStreamState(void* state) const = 0;
    // Decodes the next piece of a stream; sizes are in/out as for Decompress.
    // finish: the caller has no further input after this piece.
    virtual bool DecompressStream(void* state, const void* input, uint32_t* inputSize, void* output, uint32_t* outputSize, bool finish) const = 0;
};

// A new compressor for the kind, allocated under the label (LZ4 only), or null.
ICompressor* CreateCompressor(uint32_t kind, int32_t label);
// A new decompressor for the kind (LZMA, LZ4, LZ4HC) under the label, or null.
IDecompressor* CreateDecompressor(uint32_t kind, int32_t label);
// Destroys an object made by the factories with the same label.
void DestroyCompressor(ICompressor* compressor, int32_t label);
void DestroyDecompressor(IDecompressor* decompressor, int32_t label);
