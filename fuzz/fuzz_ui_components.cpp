// The UI library's components with fuzzed settings: a canvas holds an image
// carrying a mask, an image under the mask and a raw image beside them, and
// a text with a shadow, an outline and uv1 positions inside two nested rect
// masks, a fitted row of a horizontal group holding a layout element with a
// ratio fitter, a grid and a plain cell, and the canvas's scaler
// (fuzz/Managed/UIComponentsFuzzScene.cs). Each component's fields are
// read from the input by the script-field binary read (the text's string,
// markup included, and its font data too); a sprite (rectangles, border,
// padding, density, packing, a texture or none) and the sizes come from the
// input; then one update pass (layout, clipping, every graphic's rebuild
// into its canvas renderer, the canvas's batches), the row laid out again
// at once, the alpha hit test and the native sizes; then the text on a
// dynamic DejaVu Sans font in its
// clips, its layout sizes and a rebuild of the font's texture; then the
// controls (a button, a toggle and its group) take synthetic events, one
// per remaining byte.
//
// The pass must end, every mesh must stay below 65000 vertices, and no
// managed exception may be raised (refusals are logged errors, which are
// allowed).
//
// Input: byte 0 the flags (bit 0: a texture, bit 1: tightly packed), bytes
// 1-2 the texture's width and height (1-64 pixels), then 23 little-endian
// floats: the sprite's size (2), texture rectangle (4) and offset (2),
// border (4), pixels per unit; the images' size (2), the canvas's reference
// pixels per unit, the hit point (2), the alpha threshold; the rect masks'
// size (2) and the inner one's offset (2). Then the fields of the image, the
// raw image, the mask, the inner image, the text, the shadow, the outline,
// the button, the toggle, the toggle group, the layout element, the row's
// group, the grid, the row's fitter, the ratio fitter and the scaler, each
// as a 16-bit length and its bytes, and the rest as events
// (UIComponentsFuzzScene.Event, at most 256).
// Missing bytes read as zeros.
//
// Flag bit 2 chooses the input field instead (fuzz/Managed/InputFieldFuzzScene.cs):
// bytes 1-3 its content type, line type and validation (each applied when
// below 10, 3 and 6), byte 4 its switches (bit 0 read-only, bit 1 the
// keyboard's own text line hidden), bytes 5-6 the signed 16-bit character
// limit, then its fields as a 16-bit length and its bytes, and the rest the
// on-screen keyboard's text as little-endian UTF-16 code units (at most
// 100,000). The field shows its stored text, is focused (this player's
// keyboard, a stand-in here) and gets the keyboard's text in one frame; the
// text it keeps must obey its validation and limit.
//
// Flag bit 3 chooses the drop-down instead (fuzz/Managed/DropdownFuzzScene.cs):
// byte 1 its switches (bit 0 keeps the references and interactability read
// from the input, bits 1-5 break the template in one of five ways), then
// the drop-down's fields and the event trigger's on its object, each as a
// 16-bit length and its bytes, and the rest the taps (at most 4096), each a byte whose low 3
// bits choose a click, submit, cancel, row choice, value set, option change,
// hide or trigger kind, and whose high 5 bits the row, value or kind. Only
// the template's logged errors may be reported.
//
// Flag bit 4 chooses the controls instead (fuzz/Managed/ControlsFuzzScene.cs):
// the fields of a scroll rect (with a vertical bar), a scrollbar and a
// slider, each as a 16-bit length and its bytes, then up to 64 pointer steps
// of a kind byte and two floats (x, y): presses, drags, releases, wheel
// steps, move events, scroll rect frames whose length (|y|, at most a
// quarter second) drives the clock, canvas passes with the layout calls.
//
// The engine and the runtime start once (fuzz/ScriptFieldFuzzSupport.h),
// with a recording device whose 512-pixel limit a few large glyphs fill.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Input/KeyboardOnScreen.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldBinaryRead.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/SystemFontFile.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "fuzz/ScriptFieldFuzzSupport.h"

namespace
{
struct Component
{
    ScriptingClass* klass;
    MonoScriptCache* cache;
};

// The components whose fields the input sets, as the scene numbers them.
const int32_t kComponents = 16;
const size_t kMaxEvents = 256;
Component s_Components[kComponents];
ScriptingClass* s_Scene;
Font* s_Font;

// DejaVu Sans as a dynamic font with an atlas texture, kept for the run.
Font* MakeDynamicFont()
{
    std::ifstream file(FindSystemFontFile("DejaVu Sans", false, false).path, std::ios::binary);
    Font::FontData bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return nullptr;
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetName("Fuzz DejaVu Sans");
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    font->SetFontData(bytes);
    font->GetFontNames().push_back(Font::FontName("DejaVu Sans"));
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    font->SetTexture(PPtr<Texture>(texture));
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return font;
}

// The scroll rect, the scrollbar and the slider; their scroll rect frames
// read the unscaled frame time of a time manager on a driven clock.
const int32_t kControls = 3;
const int32_t kMaxSteps = 64;
Component s_Controls[kControls];
ScriptingClass* s_ControlsScene;
double s_Clock = 0.0;
double DrivenClock() { return s_Clock; }
TimeManager* s_Time;

Component s_Field;
ScriptingClass* s_FieldScene;
// The drop-down and the event trigger on its object, as the scene numbers them.
Component s_DropdownParts[2];
ScriptingClass* s_DropdownScene;
Font* s_FieldFont;

// The device's on-screen keyboard, standing in: opened, shown and typed into.
std::string s_KeyboardText;
bool s_KeyboardActive = false;

void InstallKeyboard()
{
    KeyboardSeams& seams = Seam<KeyboardSeams>();
    seams.setParams = [](int32_t, int32_t, bool, bool, int32_t, const char* text, const char*) {
        s_KeyboardText = text != nullptr ? text : "";
        s_KeyboardActive = true;
    };
    seams.show = [] { s_KeyboardActive = true; };
    seams.hide = [] { s_KeyboardActive = false; };
    seams.setText = [](const char* text) { s_KeyboardText = text != nullptr ? text : ""; };
    seams.getText = []() -> const char* { return s_KeyboardText.c_str(); };
    seams.isActive = [] { return s_KeyboardActive; };
    seams.isDone = [] { return false; };
    seams.wasCanceled = [] { return false; };
}

// A fixed-size font whose printable ASCII glyphs advance 8 pixels on lines
// 16 apart; other characters have no glyph.
Font* MakeFont()
{
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetFontSize(12);
    font->SetLineSpacing(16.0f);
    font->SetAscent(12.0f);
    for (uint32_t c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.uv = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        info.vert = Rectf(0.0f, 12.0f, c == ' ' ? 0.0f : 6.0f, -12.0f);
        info.advance = 8.0f;
        font->GetCharacterRects().push_back(info);
    }
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return font;
}

// A managed exception, logged by whoever caught it, fails the input.
int FailOnException(int32_t, const char*, va_list)
{
    const LogEntry* entry = GetCurrentLogEntry();
    if (entry != nullptr && (entry->mode & kLogScriptingException) != 0)
    {
        std::fprintf(stderr, "managed exception: %s\n", entry->message);
        std::abort();
    }
    return 0;
}

void Start(int argc, char** argv)
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    StartScriptFieldFuzzEngine(argc, argv, {"TavixEngine.dll", "TavixEngine.UI.dll", "UIComponentsFuzz.dll"});
    SetConsoleHook(&FailOnException);
    RecordingGfxDevice* device = new RecordingGfxDevice();
    device->SetLogging(false);
    SetGfxDevice(device);
    GetGraphicsCaps().maxTextureSize = 512;
    s_Font = MakeDynamicFont();
    if (s_Font == nullptr)
        std::abort();
    const char* names[kComponents] = {"Image",
                                      "RawImage",
                                      "Mask",
                                      "Image",
                                      "Text",
                                      "Shadow",
                                      "Outline",
                                      "Button",
                                      "Toggle",
                                      "ToggleGroup",
                                      "LayoutElement",
                                      "HorizontalLayoutGroup",
                                      "GridLayoutGroup",
                                      "ContentSizeFitter",
                                      "AspectRatioFitter",
                                      "CanvasScaler"};
    for (int i = 0; i < kComponents; ++i)
    {
        ScriptingClass* klass = FindScriptingClass("TavixEngine.UI.dll", "TavixEngine.UI", names[i]);
        if (klass == nullptr)
            std::abort();
        s_Components[i] = {klass, MonoScriptCache::Create(klass, 0)};
    }
    s_Scene = FindScriptingClass("UIComponentsFuzz.dll", "TavixFuzz", "UIComponentsFuzzScene");
    if (s_Scene == nullptr)
        std::abort();
    ScriptingClass* field = FindScriptingClass("UIComponentsFuzz.dll", "TavixFuzz", "FuzzInputField");
    s_FieldScene = FindScriptingClass("UIComponentsFuzz.dll", "TavixFuzz", "InputFieldFuzzScene");
    if (field == nullptr || s_FieldScene == nullptr)
        std::abort();
    s_Field = {field, MonoScriptCache::Create(field, 0)};
    InstallKeyboard();
    s_FieldFont = MakeFont();
    s_DropdownScene = FindScriptingClass("UIComponentsFuzz.dll", "TavixFuzz", "DropdownFuzzScene");
    ScriptingClass* dropdown = FindScriptingClass("TavixEngine.UI.dll", "TavixEngine.UI", "Dropdown");
    ScriptingClass* trigger = FindScriptingClass("UIComponentsFuzz.dll", "TavixFuzz", "FuzzEventTrigger");
    if (s_DropdownScene == nullptr || dropdown == nullptr || trigger == nullptr)
        std::abort();
    s_DropdownParts[0] = {dropdown, MonoScriptCache::Create(dropdown, 0)};
    s_DropdownParts[1] = {trigger, MonoScriptCache::Create(trigger, 0)};

    const char* controls[kControls] = {"FuzzScrollRect", "Scrollbar", "Slider"};
    for (int i = 0; i < kControls; ++i)
    {
        ScriptingClass* klass = i == 0 ? FindScriptingClass("UIComponentsFuzz.dll", "TavixFuzz", controls[i])
                                       : FindScriptingClass("TavixEngine.UI.dll", "TavixEngine.UI", controls[i]);
        if (klass == nullptr)
            std::abort();
        s_Controls[i] = {klass, MonoScriptCache::Create(klass, 0)};
    }
    s_ControlsScene = FindScriptingClass("UIComponentsFuzz.dll", "TavixFuzz", "ControlsFuzzScene");
    if (s_ControlsScene == nullptr)
        std::abort();
    SetTimeSinceStartupSource(&DrivenClock);
    s_Time = static_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, s_Time);
    s_Time->Reset();
    s_Time->ResetTime(true);
}

// The input's bytes in order; zeros past its end.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }

    float Float()
    {
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                        uint32_t(bytes[3]) << 24;
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    std::vector<uint8_t> Chunk(bool rest)
    {
        size_t length = size - std::min(at, size);
        if (!rest)
        {
            const size_t stated = size_t(Byte()) | size_t(Byte()) << 8;
            length = std::min(stated, size - std::min(at, size));
        }
        std::vector<uint8_t> bytes(data + std::min(at, size), data + std::min(at, size) + length);
        at += length;
        return bytes;
    }
};

ScriptingObject* Call(const char* method, ScriptingInvocation& invocation)
{
    ScriptingException* exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        std::fprintf(stderr, "UIComponentsFuzzScene.%s threw\n", method);
        std::abort();
    }
    return result;
}

ScriptingObject* CallWithIndex(const char* method, int32_t index)
{
    ScriptingInvocation invocation(s_Scene, method);
    invocation.Arguments().AddInt(index);
    return Call(method, invocation);
}

void ReadFields(const Component& component, ScriptingObject* instance, std::vector<uint8_t>& bytes)
{
    uint8_t* blocks[1] = {bytes.data()};
    MemoryCacherReadBlocks source(blocks, bytes.size(), bytes.size() > 0 ? bytes.size() : 1);
    BinaryRead read(0, kMemTempAlloc);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    TransferScriptFields(read, instance, component.klass, component.cache);
    read.GetCachedReader().End();
}

Sprite* MakeSprite(Reader& in, uint8_t flags, Texture2D* texture)
{
    Sprite* sprite =
        static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    sprite->Reset();
    const float width = in.Float(), height = in.Float();
    sprite->SetRect(Rectf(0.0f, 0.0f, width, height));
    SpriteRenderData& renderData = sprite->GetRenderData();
    const float tx = in.Float(), ty = in.Float(), tw = in.Float(), th = in.Float();
    renderData.textureRect = Rectf(tx, ty, tw, th);
    const float ox = in.Float(), oy = in.Float();
    renderData.textureRectOffset = Vector2f(ox, oy);
    const float left = in.Float(), bottom = in.Float(), right = in.Float(), top = in.Float();
    sprite->SetBorder(Vector4f(left, bottom, right, top));
    sprite->SetPixelsToUnits(in.Float());
    renderData.settingsRaw = (flags & 2) != 0 ? 1u : 0u;
    renderData.texture = PPtr<Texture2D>(texture);
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return sprite;
}

// A frame of the driven clock: |seconds| up to a quarter second, 1/60 s
// for a value that is not a finite number.
void AdvanceClock(float seconds)
{
    s_Clock += std::isfinite(seconds) ? std::min(double(std::fabs(seconds)), 0.25) : 1.0 / 60.0;
    s_Time->Update();
}

ScriptingObject* CallControls(const char* method, ScriptingInvocation& invocation)
{
    ScriptingException* exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        std::fprintf(stderr, "ControlsFuzzScene.%s threw\n", method);
        std::abort();
    }
    return result;
}

int RunControls(Reader& in)
{
    ScriptingInvocation build(s_ControlsScene, "Build");
    CallControls("Build", build);
    for (int32_t i = 0; i < kControls; ++i)
    {
        std::vector<uint8_t> bytes = in.Chunk(false);
        ScriptingInvocation component(s_ControlsScene, "Component");
        component.Arguments().AddInt(i);
        ScriptingObject* instance = CallControls("Component", component);
        const ScriptingGCHandle handle = ScriptingGCHandleNew(instance);
        ReadFields(s_Controls[i], instance, bytes);
        ScriptingGCHandleFree(handle);
    }
    ScriptingInvocation wire(s_ControlsScene, "Wire");
    CallControls("Wire", wire);
    for (int32_t step = 0; step < kMaxSteps && in.at < in.size; ++step)
    {
        const uint8_t kind = in.Byte();
        const float x = in.Float(), y = in.Float();
        if ((kind & 7) == 6)
            AdvanceClock(y);
        ScriptingInvocation invocation(s_ControlsScene, "Step");
        invocation.Arguments().AddInt(kind);
        invocation.Arguments().AddFloat(x);
        invocation.Arguments().AddFloat(y);
        CallControls("Step", invocation);
    }
    ScriptingInvocation clear(s_ControlsScene, "Clear");
    CallControls("Clear", clear);
    return 0;
}

const size_t kMaxTypedUnits = 100000;

int RunInputField(Reader& in)
{
    const int32_t contentType = in.Byte(), lineType = in.Byte(), validation = in.Byte(), switches = in.Byte();
    const uint8_t low = in.Byte(), high = in.Byte();
    const int32_t limit = int16_t(uint16_t(low) | uint16_t(high) << 8);
    std::vector<uint8_t> fields = in.Chunk(false);
    std::vector<uint8_t> rest = in.Chunk(true);
    std::vector<mono_unichar2> typed;
    for (size_t i = 0; i + 1 < rest.size() && typed.size() < kMaxTypedUnits; i += 2)
        typed.push_back(mono_unichar2(rest[i] | rest[i + 1] << 8));

    ScriptingInvocation build(s_FieldScene, "Build");
    build.Arguments().AddObject(GetOrCreateScriptingWrapper(s_FieldFont));
    ScriptingObject* instance = Call("Build", build);
    const ScriptingGCHandle handle = ScriptingGCHandleNew(instance);
    ReadFields(s_Field, instance, fields);
    ScriptingGCHandleFree(handle);

    ScriptingInvocation run(s_FieldScene, "Run");
    run.Arguments().AddInt(contentType);
    run.Arguments().AddInt(lineType);
    run.Arguments().AddInt(validation);
    run.Arguments().AddInt(limit);
    run.Arguments().AddInt(switches);
    run.Arguments().AddObject(reinterpret_cast<ScriptingObject*>(
        mono_string_new_utf16(mono_domain_get(), typed.data(), int32_t(typed.size()))));
    ScriptingObject* broken = Call("Run", run);
    if (broken != nullptr)
    {
        // The rule it broke, never the text (it may be a secret).
        std::fprintf(stderr, "input field: %s\n",
                     ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(broken)).c_str());
        std::abort();
    }
    ScriptingInvocation clear(s_FieldScene, "Clear");
    Call("Clear", clear);
    ScriptingInvocation collect(s_FieldScene, "Collect");
    Call("Collect", collect);
    RunReleasesQueuedByFinalizers();
    return 0;
}

const size_t kMaxTaps = 4096;

int RunDropdown(Reader& in)
{
    const int32_t switches = in.Byte();
    ScriptingInvocation build(s_DropdownScene, "Build");
    Call("Build", build);
    for (int32_t i = 0; i < 2; ++i)
    {
        std::vector<uint8_t> bytes = in.Chunk(false);
        ScriptingInvocation component(s_DropdownScene, "Component");
        component.Arguments().AddInt(i);
        ScriptingObject* instance = Call("Component", component);
        const ScriptingGCHandle handle = ScriptingGCHandleNew(instance);
        ReadFields(s_DropdownParts[i], instance, bytes);
        ScriptingGCHandleFree(handle);
    }
    std::vector<uint8_t> taps = in.Chunk(true);
    taps.resize(std::min(taps.size(), kMaxTaps));
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), taps.size());
    if (!taps.empty())
        std::memcpy(mono_array_addr(array, uint8_t, 0), taps.data(), taps.size());

    ScriptingInvocation run(s_DropdownScene, "Run");
    run.Arguments().AddInt(switches);
    run.Arguments().AddObject(reinterpret_cast<ScriptingObject*>(array));
    Call("Run", run);
    ScriptingInvocation clear(s_DropdownScene, "Clear");
    Call("Clear", clear);
    return 0;
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Start(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start(0, nullptr);
    Reader in{data, size};
    const uint8_t flags = in.Byte();
    if ((flags & 16) != 0)
        return RunControls(in);
    if ((flags & 4) != 0)
        return RunInputField(in);
    if ((flags & 8) != 0)
        return RunDropdown(in);
    const int32_t textureWidth = 1 + (in.Byte() & 63), textureHeight = 1 + (in.Byte() & 63);
    Texture2D* texture = nullptr;
    if ((flags & 1) != 0)
    {
        texture = CreateTexture2DObject(kMemBaseObject, kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->InitTexture(textureWidth, textureHeight, kTexFormatRGBA32, 0, 1, -1, 0);
    }
    Sprite* sprite = MakeSprite(in, flags, texture);
    const float width = in.Float(), height = in.Float(), referencePixelsPerUnit = in.Float();
    const float x = in.Float(), y = in.Float(), threshold = in.Float();
    const float clipWidth = in.Float(), clipHeight = in.Float(), clipX = in.Float(), clipY = in.Float();

    ScriptingInvocation build(s_Scene, "Build");
    Call("Build", build);
    for (int32_t i = 0; i < kComponents; ++i)
    {
        std::vector<uint8_t> bytes = in.Chunk(false);
        ScriptingObject* instance = CallWithIndex("Component", i);
        const ScriptingGCHandle handle = ScriptingGCHandleNew(instance);
        ReadFields(s_Components[i], instance, bytes);
        ScriptingGCHandleFree(handle);
    }

    ScriptingInvocation update(s_Scene, "Update");
    update.Arguments().AddObject(GetOrCreateScriptingWrapper(sprite));
    update.Arguments().AddFloat(width);
    update.Arguments().AddFloat(height);
    update.Arguments().AddFloat(referencePixelsPerUnit);
    update.Arguments().AddFloat(x);
    update.Arguments().AddFloat(y);
    update.Arguments().AddFloat(threshold);
    Call("Update", update);

    ScriptingInvocation updateText(s_Scene, "UpdateText");
    updateText.Arguments().AddObject(GetOrCreateScriptingWrapper(s_Font));
    updateText.Arguments().AddFloat(clipWidth);
    updateText.Arguments().AddFloat(clipHeight);
    updateText.Arguments().AddFloat(clipX);
    updateText.Arguments().AddFloat(clipY);
    Call("UpdateText", updateText);

    const std::vector<uint8_t> events = in.Chunk(true);
    for (size_t i = 0; i < events.size() && i < kMaxEvents; ++i)
        CallWithIndex("Event", events[i]);

    for (int32_t i = 0; i < 4; ++i)
    {
        UI::CanvasRenderer* renderer =
            dynamic_object_cast<UI::CanvasRenderer>(ScriptingObjectGetCachedPtr(CallWithIndex("Renderer", i)));
        if (renderer == nullptr || renderer->GetVertexCount() >= 65000)
        {
            std::fprintf(stderr, "renderer %d: no renderer or a mesh of 65000 vertices or more\n", i);
            std::abort();
        }
    }

    ScriptingInvocation clear(s_Scene, "Clear");
    Call("Clear", clear);
    Object::DestroySingleObject(sprite);
    if (texture != nullptr)
        Object::DestroySingleObject(texture);
    return 0;
}
