/*
 * Writes strings to a BitStream as a length and raw bytes, and reads them back. The encoders
 * shorten what is too long, while the decoders refuse it whole, so a string is never cut on
 * reading. No state is kept between calls.
 */
#include "Runtime/Platform/RakNet/StringCompressor.h"

#include <cstring>

#include "Runtime/Platform/RakNet/BitStream.h"

namespace RakNet
{
StringCompressor* StringCompressor::Instance()
{
    static StringCompressor s_Instance;
    return &s_Instance;
}

void StringCompressor::EncodeString(const char* input, uint32_t maxCharsToWrite, BitStream* output, uint8_t)
{
    if (output == nullptr)
        return;
    // A null input goes out as an empty string, length 0.
    size_t length = input != nullptr ? std::strlen(input) : 0;
    if (length > maxCharsToWrite)
        length = maxCharsToWrite;
    // Keeps the length within what the decoders accept and the 16-bit cast can hold: 5000 bytes
    // with a limit of 10000 go out as 4096.
    if (length > kMaxStringBytes)
        length = kMaxStringBytes;
    output->Write(uint16_t(length));
    output->WriteBytes(reinterpret_cast<const uint8_t*>(input), length);
}

void StringCompressor::EncodeString(const std::string& input, uint32_t maxCharsToWrite, BitStream* output,
                                    uint8_t)
{
    if (output == nullptr)
        return;
    size_t length = input.size();
    if (length > maxCharsToWrite)
        length = maxCharsToWrite;
    if (length > kMaxStringBytes)
        length = kMaxStringBytes;
    output->Write(uint16_t(length));
    output->WriteBytes(reinterpret_cast<const uint8_t*>(input.data()), length);
}

bool StringCompressor::DecodeString(char* output, uint32_t maxCharsToWrite, BitStream* input, uint8_t)
{
    if (output == nullptr || maxCharsToWrite == 0)
        return false;
    // Emptied before the stream is touched, so each later failure leaves an empty string.
    output[0] = '\0';
    if (input == nullptr)
        return false;
    const size_t start = input->GetReadOffset();
    uint16_t length = 0;
    if (!input->Read(length))
        return false;
    // The >= keeps a byte for the NUL: room for 8 takes at most 7 bytes.
    if (length > kMaxStringBytes || length >= maxCharsToWrite || input->GetNumberOfUnreadBits() < size_t(length) * 8)
    {
        input->SetReadOffset(start);
        return false;
    }
    input->ReadBytes(reinterpret_cast<uint8_t*>(output), length);
    output[length] = '\0';
    return true;
}

bool StringCompressor::DecodeString(std::string* output, uint32_t maxCharsToWrite, BitStream* input, uint8_t)
{
    if (output == nullptr)
        return false;
    output->clear();
    if (input == nullptr)
        return false;
    const size_t start = input->GetReadOffset();
    uint16_t length = 0;
    if (!input->Read(length))
        return false;
    // The string brings its own terminator, so a limit of 8 takes 8 bytes here.
    if (length > kMaxStringBytes || length > maxCharsToWrite || input->GetNumberOfUnreadBits() < size_t(length) * 8)
    {
        input->SetReadOffset(start);
        return false;
    }
    // Sized only after the checks, so a bad length allocates nothing.
    output->resize(length);
    input->ReadBytes(reinterpret_cast<uint8_t*>(output->data()), length);
    return true;
}
} // namespace RakNet
