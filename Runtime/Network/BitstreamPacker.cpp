/*
 * Writes or reads values on a bit stream, either plainly or as differences from a previous state.
 * In delta mode SerializeDelta and the bool and string versions each take the old value from the
 * previous state, put or get the bits, and append the outcome to the new state. Two cursors, one
 * per state buffer, move on with each value, so both ends must serialize the same kinds in the
 * same order. Read failures and changes gather in flags for the owner to check afterwards.
 */
#include "Runtime/Network/BitstreamPacker.h"

#include <cmath>
#include <cstring>

#include "Runtime/Platform/RakNet/StringCompressor.h"

using RakNet::BitStream;

namespace
{
const uint32_t kMaxPackedString = RakNet::StringCompressor::kMaxStringBytes;

// The general case hands the value to the stream as it is. The plain overloads for char and
// NetworkViewID win over the template on an exact match, so SerializeDelta gets the right encoding
// without knowing the type.
template<class T>
void WriteWire(BitStream& stream, const T& value)
{
    stream.Write(value);
}
inline void WriteWire(BitStream& stream, const char& value)
{
    stream.Write(uint8_t(value));
}
inline void WriteWire(BitStream& stream, const NetworkViewID& value)
{
    value.Write(stream);
}

template<class T>
bool ReadWire(BitStream& stream, T& value)
{
    return stream.Read(value);
}
inline bool ReadWire(BitStream& stream, char& value)
{
    // Read into a local, so a failed read leaves the caller's value alone.
    uint8_t byte = 0;
    if (!stream.Read(byte))
        return false;
    value = char(byte);
    return true;
}
inline bool ReadWire(BitStream& stream, NetworkViewID& value)
{
    return value.Read(stream);
}
} // namespace

// A null previous state counts as zero bytes long, so values are compared with zeros. An int32 of
// 0 in the first update is therefore "unchanged" and costs a single 0 bit.
BitstreamPacker::BitstreamPacker(BitStream& stream, ByteVector* newState, const uint8_t* previousState,
                                 size_t previousSize, bool reading)
    : m_Stream(stream), m_PreviousState(previousState), m_PreviousSize(previousState != nullptr ? previousSize : 0),
      m_NewState(newState), m_Reading(reading)
{
    if (m_NewState != nullptr)
        m_NewState->resize_uninitialized(0);
}

BitstreamPacker::BitstreamPacker(BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading)
{
}

// The position moves on even when the bytes are missing. With 2 bytes left, a 4-byte read gives
// zeros, not half a value, and the reads after it give zeros too.
void BitstreamPacker::ReadPrevious(void* out, size_t size)
{
    if (m_PreviousPosition + size <= m_PreviousSize)
        std::memcpy(out, m_PreviousState + m_PreviousPosition, size);
    else
        std::memset(out, 0, size);
    m_PreviousPosition += size;
}

std::string BitstreamPacker::ReadPreviousString()
{
    int32_t length = 0;
    ReadPrevious(&length, sizeof(length));
    // A length of 0 or less has no bytes after it, so only the 4 length bytes are consumed.
    if (length <= 0)
        return std::string();
    const size_t bytes = size_t(length);
    std::string result;
    if (m_PreviousPosition + bytes <= m_PreviousSize)
        result.assign(reinterpret_cast<const char*>(m_PreviousState + m_PreviousPosition), bytes);
    m_PreviousPosition += bytes;
    return result;
}

// Only for delta mode, as it uses the new state unchecked. The uninitialized bytes added by the
// resize are overwritten at once by the copy.
void BitstreamPacker::Append(const void* data, size_t size)
{
    const size_t end = m_NewStatePosition + size;
    if (m_NewState->size() < end)
        m_NewState->resize_uninitialized(end);
    std::memcpy(m_NewState->data() + m_NewStatePosition, data, size);
    m_NewStatePosition = end;
}

// An empty string takes 4 bytes of state and "abc" takes 7.
void BitstreamPacker::AppendString(const std::string& value)
{
    const int32_t length = int32_t(value.size());
    Append(&length, sizeof(length));
    if (length != 0)
        Append(value.data(), value.size());
}

template<class T, class Equal>
void BitstreamPacker::SerializeDelta(T& value, Equal equal)
{
    if (!HasDelta())
    {
        if (m_Reading)
        {
            if (!ReadWire(m_Stream, value))
                m_ReadOK = false;
        }
        else
        {
            WriteWire(m_Stream, value);
            m_Changed = true;
        }
        return;
    }
    // Filled by a raw byte copy, so T must be a type whose bytes are its whole value.
    T previous;
    ReadPrevious(&previous, sizeof(T));
    if (m_Reading)
    {
        bool changed = false;
        if (!m_Stream.ReadBit(changed))
        {
            m_ReadOK = false;
            // After a failed read the previous value stands in and is still appended below, which
            // keeps the later values at their expected positions.
            value = previous;
        }
        else if (!changed)
            value = previous;
        else if (!ReadWire(m_Stream, value))
        {
            m_ReadOK = false;
            value = previous;
        }
        // Must equal what the writer appended, because it is the reference for the next update on
        // this side.
        Append(&value, sizeof(T));
        return;
    }
    // For example, with a maxDelta of 0.1 and 1.0 last sent, 1.06 is held back and 1.0 is kept; a
    // later 1.12 differs from 1.0 by 0.12 and is sent.
    if (equal(value, previous))
    {
        m_Stream.Write0();
        // The previous value is kept, so small float changes add up against it.
        Append(&previous, sizeof(T));
        return;
    }
    m_Stream.Write1();
    WriteWire(m_Stream, value);
    Append(&value, sizeof(T));
    m_Changed = true;
}

void BitstreamPacker::Serialize(bool& value)
{
    if (!HasDelta())
    {
        if (m_Reading)
        {
            if (!m_Stream.ReadBit(value))
                m_ReadOK = false;
        }
        else
        {
            m_Stream.Write(value);
            m_Changed = true;
        }
        return;
    }
    uint8_t previous = 0;
    ReadPrevious(&previous, 1);
    if (m_Reading)
    {
        bool bit = false;
        if (!m_Stream.ReadBit(bit))
        {
            m_ReadOK = false;
            bit = previous != 0;
        }
        value = bit;
        const uint8_t stored = bit ? 1 : 0;
        Append(&stored, 1);
        return;
    }
    // The bit goes out whether or not it changed, since a change bit would cost as much as the
    // value; the comparison below only decides IsChanged.
    m_Stream.Write(value);
    const uint8_t stored = value ? 1 : 0;
    if (stored == (previous != 0 ? 1 : 0))
    {
        Append(&previous, 1);
        return;
    }
    Append(&stored, 1);
    m_Changed = true;
}

void BitstreamPacker::Serialize(char& value)
{
    SerializeDelta(value, [](char a, char b) { return a == b; });
}

void BitstreamPacker::Serialize(int16_t& value)
{
    SerializeDelta(value, [](int16_t a, int16_t b) { return a == b; });
}

void BitstreamPacker::Serialize(int32_t& value)
{
    SerializeDelta(value, [](int32_t a, int32_t b) { return a == b; });
}

// A NaN on either side fails the comparison, so it is sent again at each update.
void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    // A negative maximum therefore always counts as changed.
    SerializeDelta(value, [maxDelta](float a, float b) { return std::fabs(a - b) <= maxDelta; });
}

// Each component has its own change bit and reference: if only x moves, the vector takes 33 + 1 +
// 1 = 35 bits.
void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

void BitstreamPacker::Serialize(NetworkViewID& value)
{
    static_assert(sizeof(NetworkViewID) == 12, "a view ID takes 12 bytes of state");
    SerializeDelta(value, [](const NetworkViewID& a, const NetworkViewID& b) { return a == b; });
}

void BitstreamPacker::Serialize(std::string& value)
{
    RakNet::StringCompressor& strings = *RakNet::StringCompressor::Instance();
    if (!HasDelta())
    {
        if (m_Reading)
        {
            if (!strings.DecodeString(&value, kMaxPackedString, &m_Stream))
            {
                // Without delta there is no previous string to fall back on, so a failed read
                // gives an empty one.
                value.clear();
                m_ReadOK = false;
            }
        }
        else
        {
            strings.EncodeString(value, kMaxPackedString, &m_Stream);
            m_Changed = true;
        }
        return;
    }
    std::string previous = ReadPreviousString();
    if (m_Reading)
    {
        bool changed = false;
        if (!m_Stream.ReadBit(changed))
        {
            m_ReadOK = false;
            value = previous;
        }
        else if (!changed)
            value = previous;
        else if (!strings.DecodeString(&value, kMaxPackedString, &m_Stream))
        {
            // A string that cannot be decoded keeps the previous one.
            m_ReadOK = false;
            value = previous;
        }
        AppendString(value);
        return;
    }
    // What the wire carries (at most 4096 bytes) is what the state keeps.
    const std::string sent = value.size() > kMaxPackedString ? value.substr(0, kMaxPackedString) : value;
    // Compares the shortened text, so a change beyond the limit does not count as a change.
    if (sent == previous)
    {
        m_Stream.Write0();
        AppendString(previous);
        return;
    }
    m_Stream.Write1();
    strings.EncodeString(sent, kMaxPackedString, &m_Stream);
    AppendString(sent);
    m_Changed = true;
}

// The length is not sent, so the reader must pass the same length as the writer.
void BitstreamPacker::Serialize(uint8_t* data, size_t length)
{
    if (length == 0 || data == nullptr)
        return;
    if (m_Reading)
    {
        if (!m_Stream.ReadBytes(data, length))
            m_ReadOK = false;
        return;
    }
    m_Stream.WriteBytes(data, length);
    m_Changed = true;
}
