#pragma once
// The procedural graph linker and generator the processing system calls: our
// stand-in, over the graph text of README.md. Every call answers 0 on
// success, else an error code (kSubstanceError*). Handles are opaque.
//
// Threads: a context and the handles made in it belong to one thread at a
// time (the processing worker); the test hooks (SubstanceKitHooks.h) are
// safe from any thread.

#include <cstddef>
#include <cstdint>

enum SubstanceKitError : int32_t
{
    kSubstanceErrorNone = 0,
    kSubstanceErrorInvalidArgument = 1,
    kSubstanceErrorBadGraph = 2,
    kSubstanceErrorUnknownIdentifier = 3,
    kSubstanceErrorIndexOutOfRange = 4,
    kSubstanceErrorUnsupportedFormat = 5,
    kSubstanceErrorOutOfMemory = 6,
};

// --- Linker ----------------------------------------------------------------------------

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;

// The only version and platform the linker knows.
constexpr uint32_t kSubstanceLinkerVersion = 65537;
constexpr uint32_t kSubstanceLinkerPlatform = 27;
// The callback slot of identifier changes.
constexpr uint32_t kSubstanceLinkerCallbackIdentifier = 4;
// Kinds of identifier changes.
constexpr int32_t kSubstanceLinkerOutputIdentifier = 0;
constexpr int32_t kSubstanceLinkerInputIdentifier = 1;
// Select modes.
constexpr uint32_t kSubstanceLinkerSelectOne = 1;
constexpr uint32_t kSubstanceLinkerSelectNone = 2;

// Called when a pushed graph's identifier clashes with one pushed earlier in
// the handle and is renumbered.
typedef void (*SubstanceLinkerIdentifierCallback)(int32_t kind, uint32_t oldIdentifier, uint32_t newIdentifier);

// One destination channel of a shuffled output: the source output, its
// channel (0..3) and, when levels are used, the range a..b the source value
// v (0..1) is mapped to (a + (b - a) v).
struct SubstanceLinkerChannel
{
    uint32_t sourceIdentifier;
    uint32_t sourceChannel;
    float levelA;
    float levelB;
};

// 68 bytes: the four destination channels in byte order, then whether the
// levels are used.
struct SubstanceLinkerShuffle
{
    SubstanceLinkerChannel channels[4];
    uint32_t levelsUsed;
};
static_assert(sizeof(SubstanceLinkerShuffle) == 68, "shuffle record");

int32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t platform);
int32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t slot,
                                          SubstanceLinkerIdentifierCallback callback);
int32_t substanceLinkerContextRelease(SubstanceLinkerContext* context);
int32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
int32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
// Adds one instance of every graph of the assembly.
int32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size);
// A new output whose channels come from pushed outputs, in the format code
// (0 RGBA32; 1, 7, 11, 17 compressed) with the mip setting (0 the full
// chain, n levels). Its base is the source most of its channels read (the
// first of them on a tie). mode must be 2.
int32_t substanceLinkerHandleSetOutputFormat(SubstanceLinkerHandle* handle, uint32_t* newIdentifier,
                                             uint32_t formatCode, int32_t mipSetting, uint32_t mode,
                                             const SubstanceLinkerShuffle* shuffle);
// Makes a pushed input a constant of the linked graph.
int32_t substanceLinkerHandleSetInputConstant(SubstanceLinkerHandle* handle, uint32_t inputIdentifier,
                                              const int32_t values[4]);
// Mode 2 clears the selection; mode 1 selects the outputs whose base is the
// identifier.
int32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t identifier);
// The linked graph of every pushed instance and the selected outputs; the
// bytes stay the handle's until it is released.
int32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const uint8_t** bytes, size_t* size);

// --- Generator -------------------------------------------------------------------------

struct SubstanceContext;
struct SubstanceHandle;

// A generated output: pixels from the context's allocator, RGBA32 rows top
// first, the chain's levels one after another.
struct SubstanceKitTexture
{
    void* pixels;
    uint16_t width;
    uint16_t height;
    uint8_t formatBytes[2]; // the format code, 0
    uint8_t mipCount;       // 0: the full chain
};

struct SubstanceContextCallbacks
{
    void* userData;
    // Null when out of memory.
    void* (*allocate)(void* userData, size_t size, size_t alignment);
    // Every output a compute finishes; the pixels become the receiver's.
    void (*outputCompleted)(void* userData, SubstanceHandle* handle, uint32_t outputIdentifier,
                            const SubstanceKitTexture& texture);
};

struct SubstanceInputDesc
{
    uint32_t identifier;
    uint32_t type;
    const void* value; // four floats, or four ints for integer types
};

constexpr uint32_t kSubstanceInputFlagHint = 2048;
constexpr uint32_t kSubstanceOutputFlagHint = 2048;
constexpr size_t kSubstanceKitHardwareRecordSize = 112;

int32_t substanceContextInit(SubstanceContext** context, const SubstanceContextCallbacks& callbacks);
int32_t substanceContextRelease(SubstanceContext* context);
// bytes: a linked graph, 8-byte aligned.
int32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* bytes, size_t size,
                            void* reserved);
int32_t substanceHandleRelease(SubstanceHandle* handle);
int32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* desc);
// value: four floats (types 0-3), four ints (4, 8-10), an image descriptor
// (5, may be null: the stand-in reads no images); a hint (flag 2048) may
// give none.
int32_t substanceHandlePushSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                                    const void* value, void* reserved);
// Queues the outputs whose base is each identifier.
int32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* identifiers,
                                   uint32_t count, void* reserved);
// Renders the queued outputs and delivers each; a compressed output fails
// the call (after the uncompressed ones are delivered).
int32_t substanceHandleCompute(SubstanceHandle* handle, uint32_t flags);
// Drops what is queued.
int32_t substanceHandleEndBatch(SubstanceHandle* handle);
int32_t substanceHandleSetHardwareResources(SubstanceHandle* handle, uint32_t flags, const void* record,
                                            void* reserved, uint32_t reserved2);
// The last record given (tests).
const uint8_t* substanceHandleGetHardwareResources(SubstanceHandle* handle);
