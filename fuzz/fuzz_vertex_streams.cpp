// The vertex-stream calls' native core over fuzzed lists: the input gives
// the six channel streams' lengths, the output lists' item-array lengths
// (capacities), a vertex list and an index list with raw 32-bit indices.
// Each list is modelled as the script lists are: an item array of exactly
// its capacity, replaced by one of exactly the needed length when it is
// shorter. Split must write only inside its lists; create must refuse any
// index outside the streams (leaving its output untouched) and otherwise
// take exactly the indexed elements. AddressSanitizer sees every array at
// its exact size, so a write or read past one ends the run.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/UI/UIVertexStreams.h"

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size;
    uint32_t Take(uint32_t bytes)
    {
        uint32_t value = 0;
        for (uint32_t i = 0; i < bytes && size > 0; ++i, ++data, --size)
            value |= uint32_t(*data) << (8 * i);
        return value;
    }
};

// A list's item array: its capacity, grown to exactly n when shorter.
template<class T>
T* Prepare(std::vector<T>& items, int32_t n)
{
    if (int32_t(items.size()) < n)
        items = std::vector<T>(size_t(n));
    return items.empty() ? nullptr : items.data();
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

UI::UIVertex MakeVertex(uint32_t seed)
{
    UI::UIVertex v;
    const float f = float(seed);
    v.position = Vector3f(f, f + 1, f + 2);
    v.normal = Vector3f(f + 3, f + 4, f + 5);
    v.color = ColorRGBA32(uint8_t(seed), uint8_t(seed >> 8), 1, 2);
    v.uv0 = Vector2f(f + 6, f + 7);
    v.uv1 = Vector2f(f + 8, f + 9);
    v.tangent = Vector4f(f + 10, f + 11, f + 12, f + 13);
    return v;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    int32_t counts[6];
    for (int32_t& count : counts)
        count = int32_t(in.Take(1));
    int32_t capacities[6];
    for (int32_t& capacity : capacities)
        capacity = int32_t(in.Take(1));
    const int32_t vertexCount = int32_t(in.Take(1));
    const int32_t vertexCapacity = int32_t(in.Take(1));
    const int32_t indexCount = int32_t(in.Take(1));
    std::vector<int32_t> indices(static_cast<size_t>(indexCount));
    for (int32_t& index : indices)
    {
        // Mostly small indices, now and then any 32-bit value.
        const uint32_t raw = in.Take(1);
        index = (raw & 0x80) != 0 ? int32_t(in.Take(4)) : int32_t(raw);
    }

    // ---- Split: the vertex list into six lists of their own capacities.
    std::vector<UI::UIVertex> vertices(static_cast<size_t>(vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i)
        vertices[size_t(i)] = MakeVertex(uint32_t(i));
    std::vector<Vector3f> positions(static_cast<size_t>(capacities[0])), normals(static_cast<size_t>(capacities[4]));
    std::vector<ColorRGBA32> colors(static_cast<size_t>(capacities[1]));
    std::vector<Vector2f> uv0(static_cast<size_t>(capacities[2])), uv1(static_cast<size_t>(capacities[3]));
    std::vector<Vector4f> tangents(static_cast<size_t>(capacities[5]));
    UI::UIVertexStreams split;
    split.positions = Prepare(positions, vertexCount);
    split.colors = Prepare(colors, vertexCount);
    split.uv0 = Prepare(uv0, vertexCount);
    split.uv1 = Prepare(uv1, vertexCount);
    split.normals = Prepare(normals, vertexCount);
    split.tangents = Prepare(tangents, vertexCount);
    UI::SplitUIVertexStream(vertices.data(), vertexCount, split);
    for (int32_t i = 0; i < vertexCount; ++i)
        Check(positions[size_t(i)] == vertices[size_t(i)].position &&
              tangents[size_t(i)].w == vertices[size_t(i)].tangent.w);

    // ---- Create: streams of the fuzzed lengths, indices into them.
    std::vector<Vector3f> inPositions(static_cast<size_t>(counts[0])), inNormals(static_cast<size_t>(counts[4]));
    std::vector<ColorRGBA32> inColors(static_cast<size_t>(counts[1]));
    std::vector<Vector2f> inUv0(static_cast<size_t>(counts[2])), inUv1(static_cast<size_t>(counts[3]));
    std::vector<Vector4f> inTangents(static_cast<size_t>(counts[5]));
    for (size_t i = 0; i < inPositions.size(); ++i)
        inPositions[i] = Vector3f(float(i), 0, 0);
    UI::ConstUIVertexStreams streams;
    streams.positions = inPositions.data();
    streams.colors = inColors.data();
    streams.uv0 = inUv0.data();
    streams.uv1 = inUv1.data();
    streams.normals = inNormals.data();
    streams.tangents = inTangents.data();
    std::copy(counts, counts + 6, streams.counts);

    const int32_t length = UI::GetUsableStreamLength(streams);
    Check(length == *std::min_element(counts, counts + 6));
    const int32_t bad = UI::FindIndexOutside(indices.data(), indexCount, length);
    bool anyBad = false;
    for (int32_t index : indices)
        anyBad = anyBad || index < 0 || index >= length;
    Check(anyBad == (bad >= 0));
    if (bad >= 0)
        Check(indices[size_t(bad)] < 0 || indices[size_t(bad)] >= length);

    std::vector<UI::UIVertex> output(size_t(vertexCapacity), MakeVertex(7777));
    const std::vector<UI::UIVertex> before = output;
    if (bad >= 0)
    {
        // Refused: the output list is not touched.
        Check(output.empty() || std::memcmp(output.data(), before.data(), output.size() * sizeof(UI::UIVertex)) == 0);
        return 0;
    }
    UI::UIVertex* out = Prepare(output, indexCount);
    UI::CreateUIVertexStream(streams, indices.data(), indexCount, out);
    for (int32_t j = 0; j < indexCount; ++j)
        Check(output[size_t(j)].position.x == float(indices[size_t(j)]));
    return 0;
}
