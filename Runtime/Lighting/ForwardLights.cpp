/*
 * Sorts one renderer's lights into a main light, pixel lights, vertex lights and an SH remainder,
 * then appends a header and the light pointers to a byte buffer. BuildForwardLightsBlock runs the
 * numbered steps and AddLightToSH takes the lights that get no slot of their own. The fades look
 * lights up by list position, so they must use the same filtered list that the sorting loop
 * walked. AppendBlock copies the header, so the set has to be complete before that call.
 */
#include "Runtime/Lighting/ForwardLights.h"

#include <cstring>

#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/RendererProbeLighting.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"

namespace
{
constexpr int32_t kMaxForwardVertexLights = 4;
constexpr int32_t kMaxVertexLitLights = 8;
// Importances this far apart belong to different kinds (important against
// automatic lights): no fade between them.
constexpr float kImportanceGap = 1000.0f;

float ClampFade(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The fade of the light at list position k between its neighbours.
bool NeighbourFade(const ForwardLightEntry* list, int32_t count, int32_t k, float& fade)
{
    // A fade needs a neighbour on both sides, so the first and last entries get none, and neither
    // does the -1 that means no automatic pixel light. On false the caller's fade keeps its value,
    // 1 in both uses.
    if (k < 1 || k >= count - 1)
        return false;
    const float before = list[k - 1].importance, after = list[k + 1].importance;
    if (!(before - after < kImportanceGap))
        return false;
    // Neighbours of 5 and 1 around a light of 3 give 2 / 4.001, about 0.5. The 0.001 keeps equal
    // importances from dividing by zero; they give 0.
    fade = ClampFade((list[k].importance - after) / (before - after + 0.001f));
    return true;
}

void AppendBlock(dynamic_array<uint8_t>& buffer, const ForwardLightSet& set, const ActiveLight* const* pixel,
                 int32_t pixelCount, const ActiveLight* const* vertex, int32_t vertexCount)
{
    const size_t offset = buffer.size();
    const size_t pointers = size_t(pixelCount + vertexCount);
    // Resizing may move the storage, so the write address is taken afterwards from the saved
    // offset. Two pixel lights and one vertex light add the header and three pointers, pixel
    // lights first; the counts in the header must match those passed in.
    buffer.resize_uninitialized(offset + sizeof(ForwardLightSet) + pointers * sizeof(const void*));
    uint8_t* at = buffer.data() + offset;
    std::memcpy(at, &set, sizeof(set));
    const void** lights = reinterpret_cast<const void**>(at + sizeof(ForwardLightSet));
    for (int32_t i = 0; i < pixelCount; ++i)
        lights[i] = pixel[i];
    for (int32_t i = 0; i < vertexCount; ++i)
        lights[pixelCount + i] = vertex[i];
}
}

void AddLightToSH(const VisibleRenderer& node, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight)
{
    Vector3f direction;
    ColorRGBAf color = light.linearColor * weight;
    if (light.type == kLightDirectional)
        direction = -light.GetDirection();
    else
    {
        // Points from the renderer to the light, the same sense as the negated direction above. A
        // light almost at the centre gets a zero vector instead of a division by nearly zero.
        const Vector3f delta = light.GetPosition() - node.transformInfo.worldAABB.GetCenter();
        const float distance2 = Dot(delta, delta);
        direction = distance2 > 1e-10f ? delta / std::sqrt(distance2) : Vector3f(0, 0, 0);
        const Vector3f& extent = node.transformInfo.localAABB.GetExtent();
        const float size2 = Dot(extent, extent);
        const float range2 = light.range * light.range;
        const float d2 = distance2 > size2 ? distance2 : size2;
        // At the full range this gives 1 / 26, about 0.04, so the light is not cut to zero there.
        // A renderer larger than the range is dimmed further: squared size 4 against squared range
        // 1 multiplies by a quarter.
        float attenuation = 1.0f / (1.0f + 25.0f / range2 * d2);
        if (size2 > range2)
            attenuation *= range2 / size2;
        color = color * attenuation;
    }
    sh.AddDirectionalLight(direction, color);
}

void BuildForwardLightsBlock(dynamic_array<uint8_t>& buffer, const ForwardLightEntry* list, int32_t count,
                             const ActiveLights* lights, const VisibleRenderer& node, const ForwardLightSetup& setup)
{
    if (lights == nullptr)
        count = 0;
    const bool lightmapped = (setup.flags & kLightSetupLightmapped) != 0;
    const bool vertexLit = (setup.flags & kLightSetupVertexLit) != 0;
    const bool noAdditionalPasses = (setup.flags & kLightSetupNoAdditionalPasses) != 0;
    const BaseRenderer& renderer = *node.renderer;
    // 1.
    const uint32_t layerBit = 1u << (uint32_t(renderer.GetLayer()) & 31u);
    const bool probes = RendererUsesLightProbes(renderer, (setup.flags & kLightSetupProbeTetrahedra) != 0,
                                                (setup.flags & kLightSetupLightProbes) != 0);

    // 2. Off-screen lights reach only the vertex-lit path.
    dynamic_array<ForwardLightEntry> onScreen(kMemTempAlloc);
    if (!vertexLit && node.hasOffscreenLights != 0 && count > 0)
    {
        onScreen.reserve(size_t(count));
        for (int32_t j = 0; j < count; ++j)
            if (lights->lights[size_t(list[j].lightIndex)].isOffscreen == 0)
                onScreen.push_back(list[j]);
        // The filter keeps the importance order. onScreen is declared outside this block because
        // list points into it until the function ends.
        list = onScreen.data();
        count = int32_t(onScreen.size());
    }

    // 3.
    ForwardLightSet set;
    set.mainLight = nullptr;
    set.additionalPixelLightCount = 0;
    set.vertexLightCount = 0;
    set.lastLightFade = 1.0f;
    set.secondFade = 1.0f;
    SphericalHarmonicsL2 sh;

    // 4. The vertex-lit path: up to eight lights, no ambient term.
    if (vertexLit)
    {
        const ActiveLight* vertex[kMaxVertexLitLights];
        const int32_t m = count < kMaxVertexLitLights ? count : kMaxVertexLitLights;
        for (int32_t j = 0; j < m; ++j)
            vertex[j] = &lights->lights[size_t(list[j].lightIndex)];
        set.vertexLightCount = m;
        std::memcpy(set.ambientSH, sh.sh, sizeof(set.ambientSH));
        AppendBlock(buffer, set, nullptr, 0, vertex, m);
        return;
    }

    // 5. The camera's main light, when it reaches this renderer.
    const ActiveLight* main = nullptr;
    if (lights != nullptr && lights->hasMainLight && !lights->lights.empty())
    {
        const ActiveLight& first = lights->lights[0];
        // When a test fails main stays null, and step 7 may then promote a directional light from
        // the list.
        if ((first.cullingMask & layerBit) != 0 && first.hasCookie == 0 &&
            !(probes && first.lightmappingState == kLightmappingStateMixed))
            main = &first;
    }
    // 6.
    if (!probes && setup.ambientSH != nullptr)
        std::memcpy(sh.sh, setup.ambientSH, sizeof(sh.sh));

    // 7.
    dynamic_array<const ActiveLight*> pixel(kMemTempAlloc);
    const ActiveLight* vertex[kMaxForwardVertexLights + 1];
    int32_t vertexCount = 0;
    int32_t lastAutomaticPixel = -1;
    for (int32_t j = 0; j < count; ++j)
    {
        const ActiveLight& light = lights->lights[size_t(list[j].lightIndex)];
        const int32_t mode = light.renderMode;
        const bool realtimeOnLightmapped = lightmapped && light.lightmappingState == kLightmappingStateRealtime;
        if (!realtimeOnLightmapped && list[j].lightIndex == 0 && main != nullptr)
            continue;
        if (main == nullptr && mode != kLightRenderModeNotImportant && light.type == kLightDirectional &&
            !realtimeOnLightmapped && light.hasCookie == 0)
        {
            main = &light;
            continue;
        }
        // Important lights ignore the limit but still count against it. With a limit of 2, an
        // important light followed by two automatic ones leaves the second automatic light to the
        // later cases.
        const bool isPixel = !noAdditionalPasses &&
                             (mode == kLightRenderModeImportant ||
                              (mode == kLightRenderModeAuto && int32_t(pixel.size()) < setup.pixelLightCount));
        if (isPixel)
        {
            pixel.push_back(&light);
            // Only an automatic light that exactly fills the limit is remembered for the fade; if
            // an important light fills it, there is none.
            if (mode != kLightRenderModeImportant && int32_t(pixel.size()) == setup.pixelLightCount)
                lastAutomaticPixel = j;
            continue;
        }
        if (lightmapped)
            continue;
        if (light.type == kLightDirectional || vertexCount >= kMaxForwardVertexLights)
            AddLightToSH(node, *light.light, sh, 1.0f);
        else
            vertex[vertexCount++] = &light;
    }

    // 8. The last automatic pixel light fades into the vertex (or SH) light.
    const int32_t g = lastAutomaticPixel;
    const int32_t vertexCountBefore = vertexCount;
    bool insertionMetFullList = false;
    // The call comes first so that lastLightFade is also worked out for lightmapped renderers,
    // which skip only the hand-over below.
    if (NeighbourFade(list, count, g, set.lastLightFade) && !lightmapped)
    {
        const ActiveLight& faded = lights->lights[size_t(list[g].lightIndex)];
        if (faded.type == kLightDirectional)
            AddLightToSH(node, *faded.light, sh, 1.0f - set.lastLightFade);
        else
        {
            insertionMetFullList = vertexCount >= kMaxForwardVertexLights;
            // Shifts the held lights back to put the faded one in front. With four held, the last
            // moves into the array's spare fifth slot, and since the count stays at 4 it is left
            // out of the block.
            for (int32_t k = vertexCount; k > 0; --k)
                vertex[k] = vertex[k - 1];
            vertex[0] = &faded;
            if (vertexCount < kMaxForwardVertexLights)
                ++vertexCount;
        }
    }
    // 9.
    if (vertexCount >= 1)
    {
        int32_t v = int32_t(pixel.size()) + vertexCountBefore - 1;
        if (insertionMetFullList)
            --v;
        NeighbourFade(list, count, v, set.secondFade);
    }
    // 10. The renderer's light-probe SH; where its probes cannot be read,
    // the scene's ambient probe stands in.
    if (probes)
    {
        SphericalHarmonicsL2 ambient;
        if (setup.ambientSH != nullptr)
            std::memcpy(ambient.sh, setup.ambientSH, sizeof(ambient.sh));
        SphericalHarmonicsL2 probeSH;
        GetRendererProbeSH(*node.renderer, node.transformInfo.worldAABB, ambient, true, probeSH);
        // Added, not assigned, because sh already holds the lights folded in above. Step 6 skipped
        // the ambient probe for these renderers, so it is not counted twice.
        sh += probeSH;
    }

    set.mainLight = main;
    set.additionalPixelLightCount = int32_t(pixel.size());
    set.vertexLightCount = vertexCount;
    std::memcpy(set.ambientSH, sh.sh, sizeof(set.ambientSH));
    AppendBlock(buffer, set, pixel.data(), int32_t(pixel.size()), vertex, vertexCount);
}
