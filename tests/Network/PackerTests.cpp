/*
 * Checks the exact bits BitstreamPacker puts in a stream and the state bytes it leaves behind.
 * With delta on, each Serialize call compares its value with the bytes at the same place in the
 * previous state, sends what differs and appends the resulting value to the new state. That new
 * state serves as the previous one of the next pass, so writer and reader must start from equal
 * bytes and serialize the same types in the same order. The helpers turn streams into text of 0s
 * and 1s and values into raw bytes, so that expectations can be compared exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Network/BitstreamPacker.h"

namespace packer_tests
{
using RakNet::BitStream;

// Lists the bits in stream order, highest bit of each byte first: bit 9 is in byte 1, shifted down
// by 6. Unused bits of the last byte are left out.
std::string BitsOf(const BitStream& stream)
{
    std::string bits;
    for (size_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
        bits += ((stream.GetData()[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
    return bits;
}

// Lets the stream encode the float itself, so the expectations do not repeat its 32 bits.
std::string FloatBits(float value)
{
    BitStream stream;
    stream.Write(value);
    return BitsOf(stream);
}

// Joins the in-memory bytes of the values without padding, so three uint32_t make 12 bytes. T has
// to be a plain type whose bytes are its value.
template<class T>
std::vector<uint8_t> StateOf(std::initializer_list<T> values)
{
    std::vector<uint8_t> bytes;
    for (const T& value : values)
    {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    return bytes;
}

std::vector<uint8_t> Bytes(const ByteVector& state)
{
    return std::vector<uint8_t>(state.begin(), state.end());
}

// One table row: the state before, the calls to make, and the bits, new state and change flag
// expected from them.
struct PackerCase
{
    const char* name;
    std::vector<uint8_t> previous;
    std::function<void(BitstreamPacker&)> write;
    std::string bits;
    std::vector<uint8_t> state;
    // Tells whether a value changed, not whether bits were written: an unchanged bool still takes
    // its one bit.
    bool changed;
};

TEST(BitstreamPacker, DeltaWritesOneBitPerUnchangedValue)
{
    // Neighbouring literals join into one string; the split marks off the parts. For Vector3 each
    // component has its own change bit, so a new y gives 0, then 1 and 32 bits, then 0: 35 bits in
    // all.
    const PackerCase cases[] = {
        {"int32 unchanged", StateOf<int32_t>({7}), [](BitstreamPacker& p) { int32_t v = 7; p.Serialize(v); }, "0",
         StateOf<int32_t>({7}), false},
        {"float within the delta keeps the previous value", StateOf<float>({1.0f}),
         [](BitstreamPacker& p) { float v = 1.05f; p.Serialize(v, 0.1f); }, "0", StateOf<float>({1.0f}), false},
        {"float past the delta", StateOf<float>({1.0f}), [](BitstreamPacker& p) { float v = 1.2f; p.Serialize(v, 0.1f); },
         "1" + FloatBits(1.2f), StateOf<float>({1.2f}), true},
        {"Vector3 with y changed", StateOf<float>({1, 2, 3}),
         [](BitstreamPacker& p) { Vector3f v(1, 5, 3); p.Serialize(v, 0.00001f); }, "01" + FloatBits(5.0f) + "0",
         StateOf<float>({1, 5, 3}), true},
        {"a negative delta always counts as changed", StateOf<float>({1.0f}),
         [](BitstreamPacker& p) { float v = 1.0f; p.Serialize(v, -1.0f); }, "1" + FloatBits(1.0f), StateOf<float>({1.0f}),
         true},
        {"bool unchanged is one bit", StateOf<uint8_t>({1}), [](BitstreamPacker& p) { bool v = true; p.Serialize(v); },
         "1", StateOf<uint8_t>({1}), false},
        {"bool changed is one bit", StateOf<uint8_t>({1}), [](BitstreamPacker& p) { bool v = false; p.Serialize(v); },
         "0", StateOf<uint8_t>({0}), true},
        {"int16 and char against a short previous state read zeros", {},
         [](BitstreamPacker& p) { int16_t s = 0; char c = 'A'; p.Serialize(s); p.Serialize(c); }, "0" "101000001",
         StateOf<uint8_t>({0, 0, 'A'}), true},
        {"view ID changed", {},
         [](BitstreamPacker& p) { NetworkViewID id = NetworkViewID::Allocated(300); p.Serialize(id); },
         "1" "0100101100000001", StateOf<uint32_t>({0, 300, 0}), true},
    };
    for (const PackerCase& c : cases)
    {
        BitStream stream;
        ByteVector state;
        // The final argument is false to write and true to read. Where a case has no previous
        // bytes, its values are compared with zero, so an int16 of 0 counts as unchanged.
        BitstreamPacker packer(stream, &state, c.previous.data(), c.previous.size(), false);
        c.write(packer);
        EXPECT_EQ(BitsOf(stream), c.bits) << c.name;
        EXPECT_EQ(Bytes(state), c.state) << c.name;
        EXPECT_EQ(packer.IsChanged(), c.changed) << c.name;
    }

    // Without delta: no change bits, no state, always changed; a bool still one bit.
    BitStream plain;
    BitstreamPacker packer(plain, false);
    bool flag = true;
    int32_t number = 7;
    packer.Serialize(flag);
    packer.Serialize(number);
    EXPECT_EQ(BitsOf(plain), "1" "00000000000000000000000000000111");
    EXPECT_TRUE(packer.IsChanged());
}

TEST(BitstreamPacker, SmallFloatChangesAddUpAgainstTheLastValueSent)
{
    std::vector<uint8_t> previous = StateOf<float>({1.0f});
    ByteVector state;
    BitStream first;
    {
        BitstreamPacker packer(first, &state, previous.data(), previous.size(), false);
        float v = 1.05f;
        // 1.05 lies within 0.1 of 1.0, so one 0 bit is sent and the state keeps 1.0, the value the
        // other side still has.
        packer.Serialize(v, 0.1f);
    }
    const std::vector<uint8_t> afterFirst = Bytes(state);
    BitStream second;
    ByteVector next;
    BitstreamPacker packer(second, &next, afterFirst.data(), afterFirst.size(), false);
    float v = 1.2f;
    // Measured against the kept 1.0, the difference is 0.2 and the value is sent.
    packer.Serialize(v, 0.1f);
    EXPECT_EQ(BitsOf(second), "1" + FloatBits(1.2f));
    EXPECT_EQ(Bytes(next), StateOf<float>({1.2f}));
}

TEST(BitstreamPacker, AReaderRebuildsTheWritersState)
{
    // Writer: a changed string, an unchanged int, a changed vector.
    std::vector<uint8_t> previous = StateOf<int32_t>({5});
    // A string is kept as a 4-byte length, low byte first, and its characters without a NUL. This
    // one takes 7 bytes, so the old int starts at offset 7 even though the new string is longer.
    const uint8_t stale[] = {3, 0, 0, 0, 'o', 'l', 'd'};
    previous.insert(previous.begin(), stale, stale + sizeof(stale));
    const std::vector<uint8_t> reference = previous;
    BitStream stream;
    ByteVector written;
    {
        BitstreamPacker writer(stream, &written, previous.data(), previous.size(), false);
        std::string text = "hello";
        int32_t number = 5;
        Vector3f vector(1, 2, 3);
        writer.Serialize(text);
        writer.Serialize(number);
        // The previous state ends after 11 bytes, so the vector is compared with zeros and all
        // three components are sent.
        writer.Serialize(vector, 0.00001f);
        EXPECT_TRUE(writer.IsChanged());
    }
    const uint8_t expected[] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    ASSERT_GE(written.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(written.data(), expected, sizeof(expected)), 0);
    EXPECT_EQ(written.size(), sizeof(expected) + 4 + 12);

    ByteVector read;
    BitstreamPacker reader(stream, &read, reference.data(), reference.size(), true);
    std::string text;
    // Starts at 0 because the stream holds only a 0 bit for this int; the 5 can come from nowhere
    // but the previous state.
    int32_t number = 0;
    Vector3f vector;
    reader.Serialize(text);
    reader.Serialize(number);
    reader.Serialize(vector, 0.00001f);
    EXPECT_TRUE(reader.IsReadOK());
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(number, 5);
    EXPECT_EQ(vector.y, 2.0f);
    // Equal bytes on both sides are what allows the next delta to start from here.
    EXPECT_EQ(Bytes(read), Bytes(written));
}

TEST(BitstreamPacker, AShortDeltaStreamYieldsThePreviousValues)
{
    const std::vector<uint8_t> previous = StateOf<int32_t>({11, 22});
    BitStream stream;
    stream.Write1();
    stream.Write(int32_t(33)); // the first value only; the second's change bit is missing
    ByteVector state;
    BitstreamPacker reader(stream, &state, previous.data(), previous.size(), true);
    int32_t first = 0, second = 0;
    reader.Serialize(first);
    EXPECT_TRUE(reader.IsReadOK());
    // No change bit is left to read, so the flag drops and the previous 22 is used. It also goes
    // into the state, which therefore stays complete.
    reader.Serialize(second);
    EXPECT_FALSE(reader.IsReadOK());
    EXPECT_EQ(first, 33);
    EXPECT_EQ(second, 22);
    EXPECT_EQ(Bytes(state), StateOf<int32_t>({33, 22}));

    // A change bit with no value behind it keeps the previous value too.
    BitStream cut;
    cut.Write1();
    ByteVector cutState;
    BitstreamPacker cutReader(cut, &cutState, previous.data(), previous.size(), true);
    int32_t value = 0;
    cutReader.Serialize(value);
    EXPECT_FALSE(cutReader.IsReadOK());
    EXPECT_EQ(value, 11);

    // Without delta a short read clears the flag; a bad string reads empty.
    BitStream empty;
    BitstreamPacker plain(empty, true);
    std::string text = "kept?";
    // There is no previous state to fall back on here, so the string is cleared instead of keeping
    // the caller's text.
    plain.Serialize(text);
    EXPECT_FALSE(plain.IsReadOK());
    EXPECT_EQ(text, "");
}
} // namespace packer_tests
