// GPU program source text: section extraction and array-uniform names.
// Input: one byte n, then n bytes of define name (cut at the input's end),
// then the source text. The extracted bodies and the rest are disjoint
// pieces of the source, so together they are never longer than it; with
// nothing extracted the rest is the whole source.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Runtime/Shaders/GpuProgramSourceText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t nameLength = data[0] < size - 1 ? data[0] : size - 1;
    const std::string defineName(reinterpret_cast<const char*>(data + 1), nameLength);
    // The source is a view with no terminator after it: reading past it is
    // caught by the address sanitizer.
    const std::string_view source(reinterpret_cast<const char*>(data + 1 + nameLength), size - 1 - nameLength);

    std::string rest;
    const std::string extracted = ExtractDefineBlock(defineName.c_str(), source, &rest);
    if (extracted.size() + rest.size() > source.size())
        abort();
    if (extracted.empty() && rest != source)
        abort();
    if (ExtractDefineBlock(defineName.c_str(), source, nullptr) != extracted)
        abort();

    bool zeroIndex = false;
    const bool isArray = IsArrayUniformName(source.data(), static_cast<int32_t>(source.size()), 1, &zeroIndex);
    const bool expected = source.size() >= 4 && source.substr(source.size() - 3) == "[0]";
    if (zeroIndex != expected || isArray != expected)
        abort();
    return 0;
}
