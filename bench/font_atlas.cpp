// A label's glyphs already in a dynamic font's atlas: Font::
// EnsureCharactersInAtlas of a 200-character text (DejaVu Sans at the
// font's own size, recording device), against a plain loop doing what that
// costs at least: one ASCII-table lookup and one frame stamp per character.
// Goal: within 1.5x of the baseline.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/SystemFontFile.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Doubles as the flag that the setup has run.
Font* s_Font;
std::vector<uint16_t> s_Label;

void Start()
{
    // Both benchmarks call this, and the library may enter each of them several times while it
    // settles the iteration count, so only the first call builds anything.
    if (s_Font != nullptr)
        return;
    bench_engine::StartBenchEngine();
    RecordingGfxDevice* device = new RecordingGfxDevice();
    device->SetLogging(false);
    SetGfxDevice(device);
    GetGraphicsCaps().maxTextureSize = 4096;

    std::ifstream file(FindSystemFontFile("DejaVu Sans", false, false).path, std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    const Font::FontData bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    s_Font = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    // The object is reset first, then given its size, data, name and texture, and awakened last,
    // so AwakeFromLoad sees the complete settings.
    s_Font->Reset();
    s_Font->SetConvertCase(Font::kDynamicFont);
    s_Font->SetFontSize(16);
    s_Font->SetFontData(bytes);
    s_Font->GetFontNames().push_back(Font::FontName("Label Font"));
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    s_Font->SetTexture(PPtr<Texture>(texture));
    s_Font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    const std::string words = "Score 12840 Best 99120 Level 7 Coins 340 ";
    std::string label;
    // The phrase has 41 characters, so five copies make 205 and the resize cuts them to exactly
    // 200. All are ASCII, which keeps every code below the 256 entries of the baseline's table.
    while (label.size() < 200)
        label += words;
    label.resize(200);
    s_Label.assign(label.begin(), label.end());
    // Rendered and placed once; every later call finds them.
    s_Font->EnsureCharactersInAtlas(s_Label.data(), int32_t(s_Label.size()), nullptr, 0, 16, 0, 1.0f);
}

void BM_EnsureCharactersInAtlas(benchmark::State& state)
{
    Start();
    for (auto _ : state)
    {
        // The arguments repeat those of the warm-up call in Start; other values could ask for
        // glyphs that call did not place, and the loop would no longer time pure hits.
        const bool present =
            s_Font->EnsureCharactersInAtlas(s_Label.data(), int32_t(s_Label.size()), nullptr, 0, 16, 0, 1.0f);
        benchmark::DoNotOptimize(present);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s_Label.size()));
}
BENCHMARK(BM_EnsureCharactersInAtlas);

void BM_AsciiLookupsAndFrameStamps(benchmark::State& state)
{
    Start();
    std::vector<CharacterInfo> table(256);
    // A nonzero advance is what the timed loop takes as present, so every label character gets one
    // and each lookup reaches the stamp. Repeated characters just write the same value again.
    for (uint16_t c : s_Label)
        table[c].advance = 9.0f;
    for (auto _ : state)
    {
        bool present = true;
        // The frame number is fetched once per pass over the label, inside the timed loop, so its
        // cost counts; without a time manager the stamp is 0.
        const TimeManager* time = GetTimeManagerPtr();
        const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
        for (uint16_t c : s_Label)
        {
            CharacterInfo& info = table[c];
            if (info.advance == 0.0f)
            {
                present = false;
                continue;
            }
            info.lastUsedInFrame = frame;
        }
        benchmark::DoNotOptimize(present);
        // Nothing reads the stamps afterwards, so this asks the compiler to treat the writes as
        // observed.
        benchmark::ClobberMemory();
    }
    // Items are characters here, 200 per iteration as in the font's benchmark, so the ratio of the
    // two rates is the figure the goal is about.
    state.SetItemsProcessed(state.iterations() * int64_t(s_Label.size()));
}
BENCHMARK(BM_AsciiLookupsAndFrameStamps);
}

BENCHMARK_MAIN();
