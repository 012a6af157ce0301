#include "Runtime/UI/UIVertexStreams.h"

#include <algorithm>

namespace UI
{
void SplitUIVertexStream(const UIVertex* vertices, int32_t count, const UIVertexStreams& streams)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const UIVertex& v = vertices[i];
        streams.positions[i] = v.position;
        streams.colors[i] = v.color;
        streams.uv0[i] = v.uv0;
        streams.uv1[i] = v.uv1;
        streams.normals[i] = v.normal;
        streams.tangents[i] = v.tangent;
    }
}

void PlaceUIVertexPositions(Vector3f* positions, int32_t count, float scale, float offsetX, float offsetY, bool shift)
{
    for (int32_t i = 0; i < count; ++i)
    {
        Vector3f& p = positions[i];
        p = Vector3f(p.x * scale, p.y * scale, p.z * scale);
        if (shift)
        {
            p.x += offsetX;
            p.y += offsetY;
        }
    }
}

int32_t GetUsableStreamLength(const ConstUIVertexStreams& streams)
{
    int32_t length = streams.counts[0];
    for (int32_t count : streams.counts)
        length = std::min(length, count);
    return std::max(length, 0);
}

int32_t FindIndexOutside(const int32_t* indices, int32_t count, int32_t length)
{
    for (int32_t j = 0; j < count; ++j)
        if (indices[j] < 0 || indices[j] >= length)
            return j;
    return -1;
}

void CreateUIVertexStream(const ConstUIVertexStreams& streams, const int32_t* indices, int32_t count,
                          UIVertex* vertices)
{
    for (int32_t j = 0; j < count; ++j)
    {
        const int32_t i = indices[j];
        UIVertex& v = vertices[j];
        v.position = streams.positions[i];
        v.normal = streams.normals[i];
        v.color = streams.colors[i];
        v.uv0 = streams.uv0[i];
        v.uv1 = streams.uv1[i];
        v.tangent = streams.tangents[i];
    }
}
}  // namespace UI
