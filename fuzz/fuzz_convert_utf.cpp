// Both text conversions on arbitrary bytes. The input is taken once as
// UTF-8 and once as UTF-16 units (its bytes in pairs, little-endian). Each
// conversion gets exactly the output room it promises to need, so a write
// past it is a heap overflow. Checked: UTF-16 output never holds a
// surrogate; UTF-16 -> UTF-8 always succeeds and its output always converts
// back, giving the units with every pair and lone surrogate as U+FFFD.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Utilities/ConvertUTF.h"

namespace
{
bool IsSurrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

void CheckUTF8(const uint8_t* data, int size)
{
    std::vector<uint16_t> units(static_cast<size_t>(size) + (size == 0 ? 1 : 0));
    int count = -1;
    const bool ok = ConvertUTF8toUTF16(reinterpret_cast<const char*>(data), size, units.data(), &count);
    if (count < 0 || count > size || (!ok && count != 0))
        abort();
    for (int i = 0; i < count; ++i)
    {
        if (IsSurrogate(units[i]))
            abort();
    }
}

void CheckUTF16(const uint8_t* data, int size)
{
    const int unitCount = size / 2;
    std::vector<uint16_t> units(static_cast<size_t>(unitCount) + 1);
    if (unitCount > 0)
        std::memcpy(units.data(), data, static_cast<size_t>(unitCount) * 2);

    std::vector<char> bytes(static_cast<size_t>(unitCount) * 4 + (unitCount == 0 ? 1 : 0));
    int byteCount = -1;
    if (!ConvertUTF16toUTF8(units.data(), unitCount, bytes.data(), &byteCount))
        abort();
    if (byteCount < 0 || byteCount > unitCount * 4)
        abort();

    std::vector<uint16_t> expected;
    for (int i = 0; i < unitCount; ++i)
    {
        const uint16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < unitCount && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            expected.push_back(0xFFFD);
            ++i;
        }
        else
        {
            expected.push_back(IsSurrogate(u) ? 0xFFFD : u);
        }
    }

    std::vector<uint16_t> back(static_cast<size_t>(byteCount) + 1);
    int backCount = -1;
    if (!ConvertUTF8toUTF16(bytes.data(), byteCount, back.data(), &backCount))
        abort();
    if (static_cast<size_t>(backCount) != expected.size() ||
        (!expected.empty() && std::memcmp(back.data(), expected.data(), expected.size() * 2) != 0))
        abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CheckUTF8(data, static_cast<int>(size));
    CheckUTF16(data, static_cast<int>(size));
    return 0;
}
