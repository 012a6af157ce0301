// Stored GUI skins: the first byte picks the loading-thread flag (bit 0) and
// the byte order (bit 1: swapped); the rest are a GUISkin's script fields
// (its font, twenty slot styles, custom styles and settings), read by the
// script-field binary read into a new skin. The skin then builds its style
// lookup (Apply), is asked for "Button" (and for a missing style) and
// measures a label with the style it got, through the built-in font (the
// build machine's DejaVu Sans, dynamic) on the recording device. Nothing
// the bytes hold (counts, names, offsets, sizes, references) may end the
// process or read outside a buffer; corrupt data is a logged error.
//
// The engine and the runtime start once (fuzz/ScriptFieldFuzzSupport.h).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/ScriptFieldBinaryRead.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingObjectUtility.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFaceSearch.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Seam.h"
#include "fuzz/ScriptFieldFuzzSupport.h"

namespace
{
ScriptingClass* s_SkinClass;
ScriptingClass* s_ContentClass;
MonoScriptCache* s_SkinCache;
Font* s_SkinFuzzFont;

SystemFontFile NoSkinFuzzFontMatch(const char*, bool, bool)
{
    return SystemFontFile();
}

void FuzzOneSkin(const uint8_t* data, size_t size);

void StopGUISkinFuzzing()
{
    ShutdownScriptRuntime();
    RunReleasesQueuedByFinalizers();
    CleanupModules(GetModuleCallbackBlock());
}

void StartGUISkinFuzzing(int argc, char** argv)
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    StartScriptFieldFuzzEngine(argc, argv, {"TavixEngine.dll"});
    // The modules as the player makes them: the GUI module names the
    // managed style class the field reads know, the text module measures.
    InitializeModules(GetModuleCallbackBlock());
    RecordingGfxDevice* device = new RecordingGfxDevice();
    device->SetLogging(false);
    SetGfxDevice(device);
    GetGraphicsCaps().maxTextureSize = 512;
    Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
    SetSystemFontMatcher(&NoSkinFuzzFontMatch);
    SetStackTraceLogType(kStackTraceLogNone);

    const std::string path = FindSystemFontFile("DejaVu Sans", false, false).path;
    std::ifstream file(path, std::ios::binary);
    Font::FontData bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    s_SkinFuzzFont = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    s_SkinFuzzFont->Reset();
    s_SkinFuzzFont->SetName("Arial");
    s_SkinFuzzFont->SetConvertCase(Font::kDynamicFont);
    s_SkinFuzzFont->SetFontSize(16);
    s_SkinFuzzFont->SetFontData(bytes);
    s_SkinFuzzFont->GetFontNames().push_back(Font::FontName("Arial"));
    s_SkinFuzzFont->SetTexture(PPtr<Texture>(texture));
    s_SkinFuzzFont->SetMaterial(
        PPtr<Material>(Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject)));
    s_SkinFuzzFont->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    s_SkinClass = FindScriptingClass("TavixEngine.dll", "TavixEngine", "GUISkin");
    s_ContentClass = FindScriptingClass("TavixEngine.dll", "TavixEngine", "GUIContent");
    if (s_SkinClass == nullptr || s_ContentClass == nullptr)
        std::abort();
    s_SkinCache = MonoScriptCache::Create(s_SkinClass, 0);
    // A missed lookup's warning names the current event's type.
    ScriptingInvocation makeCurrent(FindScriptingClass("TavixEngine.dll", "TavixEngine", "Event"),
                                    "Internal_MakeMasterEventCurrent");
    makeCurrent.Arguments().AddInt(0);
    if (!makeCurrent.Check() || (makeCurrent.Invoke(), makeCurrent.exception != nullptr))
        std::abort();
    // The styles the managed side keeps in statics (the error style of a
    // missed lookup, GUIStyle.none) are made before the first input; the
    // runtime's shut-down at exit finalizes them.
    FuzzOneSkin(nullptr, 0);
    std::atexit(&StopGUISkinFuzzing);
}

template<class Reader>
void ReadSkinFields(ScriptingObject* skin, const uint8_t* data, size_t size, uint32_t flags)
{
    std::vector<uint8_t> bytes(data, data + size);
    uint8_t* blocks[1] = {bytes.data()};
    MemoryCacherReadBlocks source(blocks, bytes.size(), bytes.size() > 0 ? bytes.size() : 1);
    Reader read(flags, kMemTempAlloc);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    if constexpr (std::is_same_v<Reader, BinaryReadSwapped>)
        TransferScriptFields(read, skin, s_SkinClass);
    else
        TransferScriptFields(read, skin, s_SkinClass, s_SkinCache);
    read.GetCachedReader().End();
}

ScriptingObject* AsSkinFuzzObject(ScriptingString* text)
{
    return reinterpret_cast<ScriptingObject*>(text);
}

ScriptingObject* InvokeOnSkinFuzz(ScriptingObject* target, ScriptingClass* klass, const char* method,
                                  ScriptingObject* argument = nullptr, const float* number = nullptr)
{
    ScriptingInvocation invocation(klass, method);
    invocation.object = target;
    invocation.logException = true;
    if (argument != nullptr)
        invocation.Arguments().AddObject(argument);
    if (number != nullptr)
        invocation.Arguments().AddFloat(*number);
    if (!invocation.Check())
        std::abort();  // the engine assembly lacks the member
    ScriptingException* exception = nullptr;
    return invocation.Invoke(&exception);
}

// One input (none: an empty mode byte and no fields).
void FuzzOneSkin(const uint8_t* data, size_t size)
{
    const uint8_t mode = size > 0 ? data[0] : 0;
    const uint8_t* fields = size > 0 ? data + 1 : nullptr;
    const size_t fieldSize = size > 0 ? size - 1 : 0;
    const uint32_t flags = (mode & 1) != 0 ? uint32_t(kThreadedSerialization) : 0u;

    // A whole skin with its native script object, not yet awoken.
    ScriptingObject* skin = CreateScriptableObjectFromType(ScriptingClassGetSystemType(s_SkinClass), false);
    if (skin == nullptr)
        std::abort();
    const ScriptingGCHandle handle = ScriptingGCHandleNew(skin);
    ScriptingException* exception = nullptr;
    if ((mode & 2) != 0)
        ReadSkinFields<BinaryReadSwapped>(skin, fields, fieldSize, flags);
    else
        ReadSkinFields<BinaryRead>(skin, fields, fieldSize, flags);

    InvokeOnSkinFuzz(skin, s_SkinClass, "Apply");
    InvokeOnSkinFuzz(skin, s_SkinClass, "GetStyle", AsSkinFuzzObject(ScriptingStringNew("no such style")));
    ScriptingObject* button =
        InvokeOnSkinFuzz(skin, s_SkinClass, "GetStyle", AsSkinFuzzObject(ScriptingStringNew("Button")));
    if (button != nullptr)
    {
        ScriptingObject* content = ScriptingObjectNew(s_ContentClass);
        ScriptingObjectRunConstructorWithException(content, &exception);
        InvokeOnSkinFuzz(content, s_ContentClass, "set_text",
                         AsSkinFuzzObject(ScriptingStringNew("Fuzz label, wrapped")));
        SetGUIStyleDefaultFont(s_SkinFuzzFont->GetInstanceID());
        InvokeOnSkinFuzz(button, ScriptingObjectGetClass(button), "CalcSize", content);
        const float width = 40.0f;
        InvokeOnSkinFuzz(button, ScriptingObjectGetClass(button), "CalcHeight", content, &width);
    }

    if (Object* native = ScriptingObjectGetCachedPtr(skin))
        Object::DestroySingleObject(native);
    ScriptingGCHandleFree(handle);
    // The input's styles, states and offsets are collected and their
    // records released before the next input.
    ScriptingGCCollect();
    ScriptingGCWaitForPendingFinalizers(10000);
    RunReleasesQueuedByFinalizers();
    TextMeshCache::Clear();
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartGUISkinFuzzing(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartGUISkinFuzzing(0, nullptr);
    if (size > 0)
        FuzzOneSkin(data, size);
    return 0;
}
