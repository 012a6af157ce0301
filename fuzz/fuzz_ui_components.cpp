// The UI library's components with fuzzed settings: a canvas holds an image
// carrying a mask, an image under the mask and a raw image beside them
// (fuzz/Managed/UIComponentsFuzzScene.cs). Each component's fields are read
// from the input by the script-field binary read; a sprite (rectangles,
// border, padding, density, packing, a texture or none) and the sizes come
// from the input too; then one update pass (layout, clipping, every
// graphic's rebuild into its canvas renderer, the canvas's batches), the
// alpha hit test and the native sizes.
//
// The pass must end, every mesh must stay below 65000 vertices, and no
// managed exception may be raised (refusals are logged errors, which are
// allowed).
//
// Input: byte 0 the flags (bit 0: a texture, bit 1: tightly packed), bytes
// 1-2 the texture's width and height (1-64 pixels), then 19 little-endian
// floats: the sprite's size (2), texture rectangle (4) and offset (2),
// border (4), pixels per unit; the images' size (2), the canvas's reference
// pixels per unit, the hit point (2) and the alpha threshold. Then the
// fields of the image, the raw image and the mask, each as a 16-bit length
// and its bytes, and the inner image's fields as the rest. Missing bytes
// read as zeros.
//
// The engine and the runtime start once (fuzz/ScriptFieldFuzzSupport.h).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldBinaryRead.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "fuzz/ScriptFieldFuzzSupport.h"

namespace
{
struct Component
{
    ScriptingClass* klass;
    MonoScriptCache* cache;
};

// The image, the raw image, the mask and the inner image, as the scene
// numbers them.
Component s_Components[4];
ScriptingClass* s_Scene;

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
    const char* names[] = {"Image", "RawImage", "Mask", "Image"};
    for (int i = 0; i < 4; ++i)
    {
        ScriptingClass* klass = FindScriptingClass("TavixEngine.UI.dll", "TavixEngine.UI", names[i]);
        if (klass == nullptr)
            std::abort();
        s_Components[i] = {klass, MonoScriptCache::Create(klass, 0)};
    }
    s_Scene = FindScriptingClass("UIComponentsFuzz.dll", "TavixFuzz", "UIComponentsFuzzScene");
    if (s_Scene == nullptr)
        std::abort();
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

    ScriptingInvocation build(s_Scene, "Build");
    Call("Build", build);
    for (int32_t i = 0; i < 4; ++i)
    {
        std::vector<uint8_t> bytes = in.Chunk(i == 3);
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

    for (int32_t i = 0; i < 3; ++i)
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
