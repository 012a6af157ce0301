// Writes the seeds of fuzz/corpus/fuzz_ui_components/: the scene's
// components set to each image type, fill method and a range of origins,
// amounts and UV rectangles, and texts with and without markup at several
// sizes, alignments and overflows under a shadow and an outline, and the
// controls' transitions, navigation modes, effects and group settings
// (UIComponentsFuzzScene.Configure), and six of the scroll rect, scrollbar
// and slider (ControlsFuzzScene.Configure) with a script of pointer steps,
// their fields
// written by the script-field binary write, behind sprite headers from a
// plain square to borders wider than the sprite, dense tiles and no texture,
// then a run of events over the button and the toggle (the input format:
// fuzz_ui_components.cpp).
//   ui_components_fuzz_seeds fuzz/corpus
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptFieldBinaryWrite.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "fuzz/ScriptFieldFuzzSupport.h"

namespace
{
ScriptingClass* s_Scene;

ScriptingObject* Invoke(const char* method, int32_t argument, bool withArgument)
{
    ScriptingInvocation invocation(s_Scene, method);
    if (withArgument)
        invocation.Arguments().AddInt(argument);
    ScriptingException* exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    if (exception != nullptr)
        std::abort();
    return result;
}

void Append(std::vector<uint8_t>& out, float value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

std::vector<uint8_t> Fields(ScriptingObject* instance, const char* className)
{
    const bool scene = std::strcmp(className, "FuzzScrollRect") == 0;
    ScriptingClass* klass = FindScriptingClass(scene ? "UIComponentsFuzz.dll" : "TavixEngine.UI.dll",
                                               scene ? "TavixFuzz" : "TavixEngine.UI", className);
    static const char* s_Names[] = {"Image",          "RawImage",          "Mask",
                                    "Text",           "Shadow",            "Outline",
                                    "Button",         "Toggle",            "ToggleGroup",
                                    "FuzzScrollRect", "Scrollbar",         "Slider",
                                    "LayoutElement",  "HorizontalLayoutGroup", "GridLayoutGroup",
                                    "ContentSizeFitter", "AspectRatioFitter", "CanvasScaler"};
    const int kNames = int(sizeof(s_Names) / sizeof(s_Names[0]));
    static MonoScriptCache* s_Caches[kNames];
    int slot = 0;
    while (slot < kNames - 1 && std::strcmp(className, s_Names[slot]) != 0)
        ++slot;
    if (s_Caches[slot] == nullptr)
        s_Caches[slot] = MonoScriptCache::Create(klass, 0);
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWrite write(0, writer);
    TransferScriptFields(write, instance, klass, s_Caches[slot]);
    write.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

struct SpriteHeader
{
    uint8_t flags;
    float size, border, pixelsPerUnit, width, height;
};
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: ui_components_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    StartScriptFieldFuzzEngine(0, nullptr, {"TavixEngine.dll", "TavixEngine.UI.dll", "UIComponentsFuzz.dll"});
    s_Scene = FindScriptingClass("UIComponentsFuzz.dll", "TavixFuzz", "UIComponentsFuzzScene");
    if (s_Scene == nullptr)
        return 1;
    const SpriteHeader headers[] = {
        {1, 64.0f, 0.0f, 100.0f, 100.0f, 100.0f}, {1, 64.0f, 20.0f, 100.0f, 30.0f, 100.0f},
        {1, 64.0f, 0.0f, 100.0f, 250.0f, 100.0f}, {1, 64.0f, 40.0f, 100.0f, 300.0f, 60.0f},
        {1, 64.0f, 1.0f, 1e8f, 10000.0f, 10000.0f}, {0, 64.0f, 8.0f, 0.0f, 64.0f, 64.0f},
        {3, 64.0f, 8.0f, 32.0f, 128.0f, 32.0f},
    };
    int written = 0;
    for (int variant = 0; variant < 20; ++variant)
    {
        const SpriteHeader& h = headers[variant % (sizeof(headers) / sizeof(headers[0]))];
        std::vector<uint8_t> input = {h.flags, 63, 63};
        for (float f : {h.size, h.size, 0.0f, 0.0f, h.size, h.size, 0.0f, 0.0f, h.border, h.border, h.border,
                        h.border, h.pixelsPerUnit, h.width, h.height, 100.0f, h.width * 0.25f, h.height * 0.5f,
                        0.5f, 200.0f, 80.0f, 40.0f * float(variant % 4), 0.0f})
            Append(input, f);
        Invoke("Build", 0, false);
        Invoke("Configure", variant, true);
        const char* classes[] = {"Image",         "RawImage",          "Mask",
                                 "Image",         "Text",              "Shadow",
                                 "Outline",       "Button",            "Toggle",
                                 "ToggleGroup",   "LayoutElement",     "HorizontalLayoutGroup",
                                 "GridLayoutGroup", "ContentSizeFitter", "AspectRatioFitter",
                                 "CanvasScaler"};
        for (int32_t i = 0; i < 16; ++i)
        {
            std::vector<uint8_t> fields = Fields(Invoke("Component", i, true), classes[i]);
            input.push_back(uint8_t(fields.size()));
            input.push_back(uint8_t(fields.size() >> 8));
            input.insert(input.end(), fields.begin(), fields.end());
        }
        // Enter, press, release, click and exit the button (bit 7 clear) or
        // the toggle, a submit, moves in each direction, a selection change,
        // and the variant's own mix of the other events.
        for (uint8_t code : {0x00, 0x02, 0x03, 0x04, 0x01, 0x05, 0x16, 0x26, 0x36, 0x46, 0x07, 0x08})
            input.push_back(uint8_t(code | (variant % 2 == 0 ? 0 : 0x80)));
        for (int e = 0; e < 8; ++e)
            input.push_back(uint8_t((variant * 37 + e * 11) & 0xff));
        Invoke("Clear", 0, false);
        const std::string path = std::string(argv[1]) + "/fuzz_ui_components/seed" + std::to_string(variant);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(input.data(), 1, input.size(), file) != input.size())
            return 1;
        std::fclose(file);
        ++written;
    }
    // The controls (flag bit 4): configured fields, then a press beside the
    // slider's handle, a drag across the scroll rect, a release, frames of
    // 1/30 s, wheel steps both ways, move events, a right-button press and a
    // canvas pass with the layout calls (ControlsFuzzScene.Step's kinds).
    ScriptingClass* controls = FindScriptingClass("UIComponentsFuzz.dll", "TavixFuzz", "ControlsFuzzScene");
    if (controls == nullptr)
        return 1;
    const struct
    {
        uint8_t kind;
        float x, y;
    } steps[] = {{0, 40.0f, 0.0f},    {1, 60.0f, 5.0f},   {2, 90.0f, 80.0f},  {2, 400.0f, 300.0f},
                 {3, 400.0f, 300.0f}, {6, 0.0f, 0.033f},  {6, 0.0f, 0.033f},  {4, 0.0f, -3.0f},
                 {4, 3.0f, 0.0f},     {5, -1.0f, 0.0f},   {5, 0.0f, 1.0f},    {0, -90.0f, 0.0f},
                 {6, 0.0f, 0.033f},   {3, -90.0f, 0.0f},  {8, 0.0f, 0.0f},    {7, 0.0f, 0.0f}};
    const char* classes[] = {"FuzzScrollRect", "Scrollbar", "Slider"};
    for (int variant = 0; variant < 6; ++variant)
    {
        std::vector<uint8_t> input = {16};
        ScriptingInvocation build(controls, "Build");
        ScriptingException* exception = nullptr;
        build.Invoke(&exception);
        ScriptingInvocation configure(controls, "Configure");
        configure.Arguments().AddInt(variant);
        configure.Invoke(&exception);
        for (int32_t i = 0; i < 3 && exception == nullptr; ++i)
        {
            ScriptingInvocation component(controls, "Component");
            component.Arguments().AddInt(i);
            std::vector<uint8_t> fields = Fields(component.Invoke(&exception), classes[i]);
            input.push_back(uint8_t(fields.size()));
            input.push_back(uint8_t(fields.size() >> 8));
            input.insert(input.end(), fields.begin(), fields.end());
        }
        ScriptingInvocation clear(controls, "Clear");
        clear.Invoke(&exception);
        if (exception != nullptr)
            return 1;
        for (const auto& step : steps)
        {
            input.push_back(step.kind);
            Append(input, step.x);
            Append(input, step.y);
        }
        const std::string path = std::string(argv[1]) + "/fuzz_ui_components/controls" + std::to_string(variant);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(input.data(), 1, input.size(), file) != input.size())
            return 1;
        std::fclose(file);
        ++written;
    }
    std::printf("%d seeds\n", written);
    return 0;
}
