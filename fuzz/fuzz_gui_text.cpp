// Stored GUIText bytes: the first byte picks the read (binary, byte-swapped
// or versioned under the class's own tree); the fields read are given to a
// label on a game object, which is drawn for a camera on the recording
// device and asked for its screen rectangle, with the built-in font (the
// build machine's DejaVu Sans, dynamic, as the data builder stores it).
// Nothing the bytes hold (texts, sizes, anchors, references) may end the
// process, read outside a buffer or leave the cache inconsistent.
#include <fstream>
#include <iterator>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/TextRendering/FontFaceSearch.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Seam.h"
#include "fuzz/FontFuzzSupport.h"

namespace
{
TypeTree* s_Tree;
GUIText* s_Label;
Font* s_Builtin;

SystemFontFile NoMatch(const char*, bool, bool)
{
    return SystemFontFile();
}

Font* BuiltinFont()
{
    return s_Builtin;
}

void SetUp()
{
    StartFontFuzzEngine();
    RecordingGfxDevice* device = new RecordingGfxDevice();
    device->SetLogging(false);
    SetGfxDevice(device);
    GetGraphicsCaps().maxTextureSize = 512;
    Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
    SetSystemFontMatcher(&NoMatch);

    const std::string path = FindSystemFontFile("DejaVu Sans", false, false).path;
    std::ifstream file(path, std::ios::binary);
    Font::FontData bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    s_Builtin = NewFuzzFont();
    s_Builtin->SetName("Arial");
    s_Builtin->SetConvertCase(Font::kDynamicFont);
    s_Builtin->SetFontSize(16);
    s_Builtin->SetFontData(bytes);
    s_Builtin->GetFontNames().push_back(Font::FontName("Arial"));
    s_Builtin->SetTexture(PPtr<Texture>(texture));
    s_Builtin->SetMaterial(PPtr<Material>(Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject)));
    s_Builtin->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    SetBuiltinFontSource(&BuiltinFont);

    GameObject* go = CreateGameObjectWithComponents("Label", "Transform", "GUIText", nullptr);
    s_Label = static_cast<GUIText*>(go->QueryComponent(kClassGUIText));
    GUIText* model = static_cast<GUIText*>(Object::Produce(kClassGUIText, kInstanceIDNone, kMemBaseObject,
                                                           kCreateObjectDefault));
    model->Reset();
    s_Tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*model, *s_Tree, 0);
    Object::DestroySingleObject(model);
}

void Read(GUIText& text, const uint8_t* data, size_t size, int kind)
{
    ReadObjectAs(text, *s_Tree, data, size, kind);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 1)
        return 0;
    // Read apart from any game object: the stored component fields would
    // otherwise name one.
    GUIText* read = static_cast<GUIText*>(Object::Produce(kClassGUIText, kInstanceIDNone, kMemBaseObject,
                                                          kCreateObjectDefault));
    read->Reset();
    Read(*read, data + 1, size - 1, data[0] % 3);
    GUIText& label = *s_Label;
    label.SetText(read->GetText().c_str());
    label.SetAnchor(read->GetAnchor());
    label.SetAlignment(read->GetAlignment());
    label.SetPixelOffset(read->GetPixelOffset());
    label.SetLineSpacing(read->GetLineSpacing());
    label.SetTabSize(read->GetTabSize());
    label.SetFont(read->GetFont());
    label.SetMaterial(read->GetMaterialPPtr());
    label.SetFontSize(read->GetFontSize());
    label.SetFontStyle(read->GetFontStyle());
    label.SetColor(read->GetColor());
    label.SetPixelCorrect(read->GetPixelCorrect());
    label.SetRichText(read->GetRichText());
    Object::DestroySingleObject(read);

    const Rectf camera(0.0f, 0.0f, 320.0f, 240.0f);
    label.RenderGUIElement(camera);
    label.GetScreenRect(camera);
    // Twice: the second draw is the cached one.
    label.RenderGUIElement(camera);
    TextMeshCache::Clear();
    return 0;
}
