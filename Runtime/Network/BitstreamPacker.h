#pragma once
// BitstreamPacker: the serializer network state and RPC parameters go
// through, in both directions. One Serialize per kind writes the value
// (writing mode) or fills it (reading mode).
//
// Delta mode (a new-state buffer given): every value is compared with the
// previous state and preceded on the wire by a change bit (0: unchanged,
// nothing follows; 1: the value follows), except bools, which are their own
// bit. Every value is also appended to the new state, which becomes the
// reference of the next update; a float within maxDelta appends the
// previous value, so small changes add up against the value last sent. A
// read of the previous state past its end yields 0 (or the empty string).
//
// State layout (private to the packer, the same on both ends): values back
// to back in native byte order: int32 and float 4 bytes, int16 2, char and
// bool 1 (0 or 1), NetworkViewID 12 (prefix, id, type), string int32 length
// and its bytes.
//
// Wire (RakNet::BitStream, big-endian): bool 1 bit, char 8, int16 16, int32
// 32, float 32 (IEEE single), Vector3 and Quaternion as 3 and 4 floats,
// NetworkViewID 16 or 32 bits, strings through the string compressor (at
// most 4096 bytes), byte arrays as raw bytes.
//
// Reads that run out of bits clear IsReadOK; the owner drops the update.
// Writing reports IsChanged (a value differed, or any value without delta).
//
// Threads: a value on the main thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkProtocol.h"

typedef dynamic_array<uint8_t> ByteVector;

class BitstreamPacker
{
public:
    // Delta mode: newState (emptied here, its capacity kept) collects every
    // value; previousState (null for none) holds previousSize bytes.
    BitstreamPacker(RakNet::BitStream& stream, ByteVector* newState, const uint8_t* previousState, size_t previousSize,
                    bool reading);
    // Without delta.
    BitstreamPacker(RakNet::BitStream& stream, bool reading);

    void Serialize(bool& value);
    void Serialize(char& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // Raw bytes, no change bit and no state (meant for streams without delta).
    void Serialize(uint8_t* data, size_t length);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    bool IsChanged() const { return m_Changed; }
    bool IsReadOK() const { return m_ReadOK; }
    RakNet::BitStream& GetStream() { return m_Stream; }

private:
    bool HasDelta() const { return m_NewState != nullptr; }
    // The previous value's bytes (zeros past the end), advancing the position.
    void ReadPrevious(void* out, size_t size);
    std::string ReadPreviousString();
    void Append(const void* data, size_t size);
    void AppendString(const std::string& value);
    template<class T, class Equal>
    void SerializeDelta(T& value, Equal equal);

    RakNet::BitStream& m_Stream;
    const uint8_t* m_PreviousState = nullptr;
    size_t m_PreviousSize = 0;
    size_t m_PreviousPosition = 0;
    ByteVector* m_NewState = nullptr;
    size_t m_NewStatePosition = 0;
    bool m_Changed = false;
    bool m_Reading;
    bool m_ReadOK = true;
};
