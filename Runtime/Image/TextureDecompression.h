#pragma once
// CPU decoding of compressed texture data the device cannot sample: PVRTC
// (2 and 4 bits per pixel), ETC1 and ETC2 (RGB, punch-through alpha, RGBA8
// with EAC alpha), and ASTC (LDR, through the astcenc library). DXT, ATC,
// EAC R/RG and Crunch data are not decoded.
//
// Every decoder writes RGBA32 pixels (bytes R, G, B, A) into a destination
// of destWidth x destHeight pixels whose rows are destWidth x 4 bytes apart,
// and only inside it: image pixels beyond either destination side are not
// written, destination pixels beyond the image are left alone. The source
// is bytes from an asset file: each decoder is given their count and reads
// nothing past it; blocks that do not fit in it are written as zero pixels
// (a short level decodes what it holds). Image sizes come from the same
// files: sides must be positive, and PVRTC sides powers of two; anything
// else is logged and refused (false, nothing written).
//
// Threads: every decoder may run on any thread at any time. The astcenc
// decoding contexts are made once per block size (more only when several
// threads decode the same block size at the same moment) under a mutex and
// reused.

#include <cstddef>
#include <cstdint>

// True when the format is compressed (DXT, Crunch, PVRTC, ETC, ATC, EAC,
// ETC2, ASTC) and the device capabilities mark it unsupported.
bool TextureFormatNeedsDecompression(int32_t format);

// Prints "WARNING: <family> texture format is not supported, decompressing
// texture" for the format's family to the console.
void PrintDecompressionWarning(int32_t format);

// Decodes one image level of a PVRTC, ETC1, ETC2 or ASTC format; true after
// decoding. Any other format (DXT, ATC, EAC R/RG, Crunch, uncompressed)
// gives false and writes nothing.
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const void* source,
                                   size_t sourceSize, int32_t destWidth, int32_t destHeight, void* destination);
// The same with one more argument, ignored (the devices pass their own
// value there).
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, int32_t ignored,
                                   const void* source, size_t sourceSize, int32_t destWidth, int32_t destHeight,
                                   void* destination);

// The decoders behind it.
// PVRTC: blocks of 8x4 (2 bits per pixel) or 4x4 pixels (4 bits) in Morton
// order over a grid of at least 2x2 blocks; sides must be powers of two.
bool DecompressPVRTC(const void* source, size_t sourceSize, int32_t width, int32_t height, bool twoBitsPerPixel,
                     int32_t destWidth, int32_t destHeight, void* destination);
// ETC1 and ETC2 RGB (alpha 255), punch-through alpha, and RGBA8 (EAC alpha
// block, then the colour block): 4x4 blocks, row by row.
bool DecompressETC2RGB(const void* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                       int32_t destHeight, void* destination);
bool DecompressETC2RGBA1(const void* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                         int32_t destHeight, void* destination);
bool DecompressETC2RGBA8(const void* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                         int32_t destHeight, void* destination);
// ASTC LDR with square blocks of the given edge (4, 5, 6, 8, 10 or 12).
bool DecompressASTC(const void* source, size_t sourceSize, int32_t width, int32_t height, int32_t blockEdge,
                    int32_t destWidth, int32_t destHeight, void* destination);
