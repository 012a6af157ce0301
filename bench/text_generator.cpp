// A UI label: NativeTextGenerator::Populate of a 200-character text that
// wraps over a few lines in a 300 x 200 box (upper left, pixel snapping on,
// no markup), against a plain loop doing the same glyph lookups of the font
// and the same four vertex writes per character into a kept array.
// Goal: Populate within 2x of the baseline.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/NativeTextGenerator.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Start builds one font with made-up metrics and one label, and both benchmarks read these two
// globals. BM_Populate runs the full layout; the baseline walks the label once, looks up each
// glyph and writes its quad on a single endless line. Items are characters in both, so the rates
// compare directly.
Font* s_Font;
std::string s_Label;

// Both benchmarks call this, so either can run alone; the font pointer doubles as the mark that
// set-up is done.
void Start()
{
    if (s_Font != nullptr)
        return;
    bench_engine::StartBenchEngine();
    s_Font = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    s_Font->Reset();
    s_Font->SetFontSize(16);
    s_Font->SetLineSpacing(18.0f);
    s_Font->SetAscent(13.0f);
    for (uint32_t c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        // The glyph cells form a grid of 16 columns and 8 rows indexed by character code: 'A' (65)
        // sits in column 1, row 4.
        info.uv = Rectf(float(c & 15) / 16.0f, float(c >> 4) / 8.0f, 1.0f / 16.0f, 1.0f / 8.0f);
        // The height is negative: a glyph runs from 13 above the baseline to 3 below it. Ink is 8
        // wide with an advance of 9; a space has no width and advances 4.
        info.vert = Rectf(0.0f, 13.0f, c == ' ' ? 0.0f : 8.0f, -16.0f);
        info.advance = c == ' ' ? 4.0f : 9.0f;
        s_Font->GetCharacterRects().push_back(info);
    }
    s_Font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const std::string words = "Score 12840 Best 99120 Level 7 Coins 340 ";
    // The phrase has 41 characters, so five copies make 205 and the cut to 200 ends the label at
    // "Coins". Its advances add up to 1605, over five times the box width of 300, which forces the
    // wrapping.
    while (s_Label.size() < 200)
        s_Label += words;
    s_Label.resize(200);
}

void BM_Populate(benchmark::State& state)
{
    Start();
    NativeTextGenerator generator;
    TextGenerationSettings settings;
    settings.fontSize = 16;
    settings.extents = Vector2f(300.0f, 200.0f);
    settings.pivot = Vector2f(0.0f, 1.0f);
    for (auto _ : state)
    {
        generator.Populate(s_Label.data(), s_Label.size(), s_Font, settings);
        benchmark::DoNotOptimize(generator.GetVertices().data());
    }
    // Taken from the last Populate, to show that the text really wrapped.
    state.counters["lines"] = generator.GetLineCount();
    state.SetItemsProcessed(state.iterations() * int64_t(s_Label.size()));
}
BENCHMARK(BM_Populate);

void BM_GlyphLookupsAndVertexWrites(benchmark::State& state)
{
    Start();
    // Filled with defaults once, since the loop writes only position, uv0 and colour. The four
    // extra vertices stay untouched.
    std::vector<UIVertex> vertices(4 * s_Label.size() + 4, UIVertex::Default());
    for (auto _ : state)
    {
        float x = 0.0f;
        UIVertex* out = vertices.data();
        for (char c : s_Label)
        {
            Rectf vert, uv;
            bool flipped;
            s_Font->GetGlyphRects(c, 0, 0, vert, uv, flipped);
            const float advance = s_Font->GetGlyphAdvance(c, 0, 0);
            // Corners run top left, top right, bottom right, bottom left, with y negated so that
            // it grows downwards. The first 'S' spans x 0 to 8 and y -13 to 3, and the next glyph
            // starts at x 9.
            out[0].position = Vector3f(x + vert.x, -vert.y, 0.0f);
            out[1].position = Vector3f(x + vert.x + vert.width, -vert.y, 0.0f);
            out[2].position = Vector3f(x + vert.x + vert.width, -(vert.y + vert.height), 0.0f);
            out[3].position = Vector3f(x + vert.x, -(vert.y + vert.height), 0.0f);
            // The top corners take the larger v: for 'S' that is 6/8, against 5/8 at the bottom.
            out[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
            out[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
            out[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
            out[3].uv0 = Vector2f(uv.x, uv.y);
            for (int k = 0; k < 4; ++k)
                out[k].color = ColorRGBA32(255, 255, 255, 255);
            x += advance;
            out += 4;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s_Label.size()));
}
BENCHMARK(BM_GlyphLookupsAndVertexWrites);
}

BENCHMARK_MAIN();
