#pragma once
// StringCompressor: how strings travel in the layer's bit streams. Ours is
// plain: a 16-bit length (big-endian, at the current bit position) and that
// many bytes, at most 4096. Both ends of every connection speak this form.
//
// Threads: stateless; any thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace RakNet
{
class BitStream;

class StringCompressor
{
public:
    static const uint32_t kMaxStringBytes = 4096;

    static StringCompressor* Instance();

    // Writes the first min(strlen, maxCharsToWrite, 4096) bytes of input.
    // languageId is accepted and ignored (one encoding only).
    void EncodeString(const char* input, uint32_t maxCharsToWrite, BitStream* output, uint8_t languageId = 0);
    void EncodeString(const std::string& input, uint32_t maxCharsToWrite, BitStream* output, uint8_t languageId = 0);
    // Reads one string into output (NUL-terminated, maxCharsToWrite bytes of
    // room including the NUL). False, the read position unchanged and output
    // empty, when the stream is short or the string needs more room.
    bool DecodeString(char* output, uint32_t maxCharsToWrite, BitStream* input, uint8_t languageId = 0);
    // The same into a string (at most maxCharsToWrite bytes).
    bool DecodeString(std::string* output, uint32_t maxCharsToWrite, BitStream* input, uint8_t languageId = 0);
};
} // namespace RakNet
