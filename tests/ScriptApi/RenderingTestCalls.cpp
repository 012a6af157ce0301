// The rendering binding tests' native helpers (TavixEngine.Tests.RenderingFixtures):
// what the tests set up and look at on the engine's side of renderers,
// screens, sprites, textures and meshes, and the engine's own natives of the
// calls the recording fakes answer (DrawingFakes.cpp, UIFakes.cpp,
// ServiceFakes.cpp), so the tests reach the real implementation.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
// Turns a managed wrapper into its native object with a checked cast. An object of another class
// gives null, so each helper tests the result and has its own answer for that case.
template<class T>
T* NativeOf(ScriptingObject* wrapper)
{
    return dynamic_object_cast<T>(ScriptingObjectGetCachedPtr(wrapper));
}

// ---- Renderers ----
int32_t GetSortingKey(ScriptingObject* renderer)
{
    Renderer* native = NativeOf<Renderer>(renderer);
    // 0 also stands for "no renderer", so a test expecting a key of 0 should make sure in another
    // way that the renderer exists.
    return native != nullptr ? int32_t(native->GetSortingKey()) : 0;
}

void SetMaterialCount(ScriptingObject* renderer, int32_t count)
{
    if (Renderer* native = NativeOf<Renderer>(renderer))
        native->SetMaterialCount(count);
}

// The instance IDs the renderer's material slots hold.
ScriptingArray* GetMaterialIDs(ScriptingObject* renderer)
{
    Renderer* native = NativeOf<Renderer>(renderer);
    // Room for 16 IDs: a renderer with 20 material slots reports its first 16, and the array's
    // length is then 16, not the real count.
    InstanceID ids[16] = {};
    // Without a renderer the count is 0, so the loop never touches the null pointer and the script
    // gets an empty array instead of null.
    int32_t count = native != nullptr ? native->GetMaterialCount() : 0;
    if (count > 16)
        count = 16;
    for (int32_t i = 0; i < count; ++i)
        ids[i] = native->GetMaterial(i).GetInstanceID();
    // The IDs are copied as raw values into an int32 array, so InstanceID has to stay a 32-bit
    // integer.
    return CreateScriptingArrayOfValues(GetScriptingManager().GetCommonScriptingClasses().int32, ids, count);
}

int32_t GetMaterialOwner(ScriptingObject* material)
{
    Material* native = NativeOf<Material>(material);
    // 0 is also the answer when the wrapper holds no material.
    return native != nullptr ? native->GetOwner() : 0;
}

// ---- Sprites ----
template<class T>
T* NewObject(int32_t classID)
{
    // The cast is unchecked, so classID must be the class ID of T. Every caller passes the two as
    // a matching pair.
    T* object = static_cast<T*>(Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // The object is given its default state and then woken as one created from code. Callers set
    // their values only afterwards, so Reset cannot wipe them.
    object->Reset();
    object->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return object;
}

// What a test's sprite is made of (TavixEngine.Tests.SpriteFixture).
struct SpriteFixture
{
    // NewSprite reads this struct straight from the address C# passes, so the order and size of
    // the fields must equal those of the managed struct. With four-byte members textureRectOffset
    // starts at byte 40: 8 for the two sizes and 16 for each rectangle. A field added on one side
    // only shifts all that follow.
    int32_t textureWidth;  // 0: no texture
    int32_t textureHeight;
    // The sprite's own rectangle, set through SetRect. The textureRect below goes into the render
    // data instead, so a test can make the two differ, as they do for a trimmed sprite in an
    // atlas.
    Rectf rect;
    Rectf textureRect;
    Vector2f textureRectOffset;
    Vector4f border;
    // Taken over bit for bit as the render data's settingsRaw.
    int32_t packingFlags;
    float pixelsPerUnit;
};

ScriptingObject* NewSprite(const SpriteFixture* fixture)
{
    Sprite* sprite = NewObject<Sprite>(kClassSprite);
    sprite->SetName("fixture sprite");
    sprite->SetRect(fixture->rect);
    sprite->SetBorder(fixture->border);
    sprite->SetPixelsToUnits(fixture->pixelsPerUnit);
    // This is a reference into the sprite, so the assignments below change the sprite itself and
    // nothing has to be written back.
    SpriteRenderData& renderData = sprite->GetRenderData();
    renderData.textureRect = fixture->textureRect;
    renderData.textureRectOffset = fixture->textureRectOffset;
    renderData.settingsRaw = uint32_t(fixture->packingFlags);
    // Only the width decides: at 0 or less the sprite stays without a texture, whatever the height
    // says.
    if (fixture->textureWidth > 0)
    {
        Texture2D* texture = NewObject<Texture2D>(kClassTexture2D);
        texture->SetName("atlas");
        texture->InitTexture(fixture->textureWidth, fixture->textureHeight, kTexFormatRGBA32, 0, 1, -1, 0);
        // The sprite refers to its texture through a PPtr, which names an object by instance ID
        // and does not own it.
        renderData.texture = PPtr<Texture2D>(texture);
    }
    return GetOrCreateScriptingWrapper(sprite);
}

int32_t GetRendererSpriteID(ScriptingObject* renderer)
{
    SpriteRenderer* native = NativeOf<SpriteRenderer>(renderer);
    // -1 means that there is no SpriteRenderer behind the wrapper. Any other answer is the sprite
    // ID the renderer holds.
    return native != nullptr ? native->GetSpriteID() : -1;
}

// ---- Textures ----
// A readable (or not) RGBA32 texture filled with one colour.
ScriptingObject* NewTexture2D(int32_t width, int32_t height, ScriptingBool readable, ColorRGBAf* fill)
{
    // Textures come from their own factory function here, so NewObject's Reset and AwakeFromLoad
    // are not called a second time.
    Texture2D* texture = CreateTexture2DObject(kMemBaseObject, kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetName("pixels");
    texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0);
    // Both factors are widened before the multiplication, so the product is not computed in 32-bit
    // int. A 4 by 2 texture gets 8 copies of the colour.
    std::vector<ColorRGBAf> colors(size_t(width) * size_t(height), *fill);
    texture->SetPixels(0, 0, width, height, int32_t(colors.size()), colors.data(), 0, 0);
    // The flag comes after the fill, so the pixels are in place before the texture can become
    // unreadable.
    texture->SetIsReadable(readable != 0);
    return GetOrCreateScriptingWrapper(texture);
}

// Levels, stored colour space and readable flag of the texture (levels -1
// without pixels).
void GetTextureState(ScriptingObject* texture, int32_t* levels, int32_t* colorSpace, ScriptingBool* readable)
{
    Texture2D* native = NativeOf<Texture2D>(texture);
    // Two things can be absent. Without a texture the answers are -1, -1 and false. A texture
    // without pixel data gives -1 levels but still reports its real colour space and readable
    // flag.
    const SharedTextureData* data = native != nullptr ? native->GetTextureData() : nullptr;
    *levels = data != nullptr ? data->GetMipCount() : -1;
    *colorSpace = native != nullptr ? native->GetStoredColorSpace() : -1;
    *readable = native != nullptr && native->IsReadable();
}

// The instance IDs of the built-in white and black textures (0 while the
// host has none: they are made once a device exists).
void GetBuiltinTextureIDs(int32_t* white, int32_t* black)
{
    *white = GetBuiltinWhiteTexture() != nullptr ? GetBuiltinWhiteTexture()->GetInstanceID() : 0;
    *black = GetBuiltinBlackTexture() != nullptr ? GetBuiltinBlackTexture()->GetInstanceID() : 0;
}

void CreateTexture(ScriptingObject* self, int32_t width, int32_t height, int32_t format, ScriptingBool mipmap,
                   ScriptingBool linear)
{
    // The engine's native takes one argument more than the C# declaration has, and it is fixed at
    // 0 here. That is why this call needs a function of its own, while many others in the table
    // point straight at the native.
    Texture2D_Internal_Create(self, width, height, format, mipmap, linear, 0);
}

// ---- Meshes ----
ScriptingObject* NewMesh(ScriptingString* name)
{
    Mesh* mesh = NewObject<Mesh>(kClassMesh);
    // The converted string is a temporary that lives until SetName returns, so its c_str() is
    // valid for the whole call.
    mesh->SetName(ScriptingStringToUTF8(name).c_str());
    return GetOrCreateScriptingWrapper(mesh);
}

void SetMeshReadable(ScriptingObject* mesh, ScriptingBool readable)
{
    // A wrapper without a mesh is ignored, so the test gets no sign that the flag was not set.
    if (Mesh* native = NativeOf<Mesh>(mesh))
        native->SetIsReadable(readable != 0);
}

// A mesh of `count` vertices whose positions, normals and tangents are
// stored as half floats (as packed imported meshes keep them): vertex i has
// position (i, 0.5, -2), normal (0, 1, 0) and tangent (1, 0, 0, -1).
ScriptingObject* NewHalfFloatMesh(ScriptingString* name, int32_t count)
{
    Mesh* mesh = NewObject<Mesh>(kClassMesh);
    mesh->SetName(ScriptingStringToUTF8(name).c_str());
    uint16_t formats[kShaderChannelCount];
    // Starting from the default formats keeps valid entries for the channels that this mesh does
    // not use. Only the three below are replaced.
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    // At two bytes a component, position and normal take 6 bytes each and the tangent 8, so a
    // vertex holds 20 bytes of data.
    formats[kShaderChannelVertex] = MakeChannelFormat(kChannelFormatFloat16, 3);
    formats[kShaderChannelNormal] = MakeChannelFormat(kChannelFormatFloat16, 3);
    formats[kShaderChannelTangent] = MakeChannelFormat(kChannelFormatFloat16, 4);
    // One bit per channel. The same mask tells the resize which channels exist and which of them
    // the first stream carries.
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    // The first stream gets all three channels and the remaining entries are zero, so the data of
    // a vertex lies interleaved in a single stream.
    uint32_t streams[kMaxVertexStreams] = {channels};
    mesh->ResizeVertices(uint32_t(count), channels, 0, formats, streams);
    // Fetched after ResizeVertices, because the addresses and strides used below come from the
    // layout made there.
    VertexData& vertices = mesh->GetWritableSharedData().m_VertexData;
    // The rows follow the order of kinds: position, normal, tangent. The fourth value of the first
    // two rows is only filler and is never written to the mesh.
    const float values[3][4] = {{0.0f, 0.5f, -2.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, -1.0f}};
    const int32_t kinds[3] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent};
    for (int32_t k = 0; k < 3; ++k)
    {
        const VertexChannelIterator it = vertices.GetChannelIterator(kinds[k]);
        for (int32_t i = 0; i < count; ++i)
            for (int32_t d = 0; d < (k == 2 ? 4 : 3); ++d)
            {
                // The x of a position is the vertex index instead of the table's 0, so each vertex
                // can be recognised. Half floats hold whole numbers exactly up to 2048, so beyond
                // that neighbouring vertices can share an x. The table's other values are exact as
                // half floats.
                const float value = k == 0 && d == 0 ? float(i) : values[k][d];
                const uint16_t half = FloatToHalf(value);
                // The stride steps from vertex to vertex and two bytes from component to
                // component: y of vertex 2 lies at address + 2 * stride + 2. Copying the bytes
                // makes no demand on the alignment of the target.
                std::memcpy(it.address + size_t(i) * it.stride + size_t(d) * 2, &half, 2);
            }
    }
    return GetOrCreateScriptingWrapper(mesh);
}

// ---- Rect transforms and resources ----
typedef void (*RectValueNative)(ScriptingObject*, Vector2f*);
// The position in this table is the `which` of RectValue, so the order here, in the setters and on
// the C# side must stay the same. A new entry also needs the bound 5 in RectValue raised.
const RectValueNative kRectGetters[] = {&RectTransform_INTERNAL_get_anchorMin, &RectTransform_INTERNAL_get_anchorMax,
                                        &RectTransform_INTERNAL_get_anchoredPosition,
                                        &RectTransform_INTERNAL_get_sizeDelta, &RectTransform_INTERNAL_get_pivot};
const RectValueNative kRectSetters[] = {&RectTransform_INTERNAL_set_anchorMin, &RectTransform_INTERNAL_set_anchorMax,
                                        &RectTransform_INTERNAL_set_anchoredPosition,
                                        &RectTransform_INTERNAL_set_sizeDelta, &RectTransform_INTERNAL_set_pivot};

// The engine's native of value `which` (0 anchorMin, 1 anchorMax, 2
// anchoredPosition, 3 sizeDelta, 4 pivot): the setter when set, else the getter.
void RectValue(ScriptingObject* rect, int32_t which, ScriptingBool set, Vector2f* value)
{
    // The same vector is input for a setter and output for a getter. An index outside 0 to 4 does
    // nothing and leaves the vector as it was.
    if (which >= 0 && which < 5)
        (set ? kRectSetters : kRectGetters)[which](rect, value);
}

// A resource manager of the tests' own, put in while the host has none.
ResourceManager* s_TestResources;

// Adds the object under the path to the resource manager (the tests' own,
// made first, when the host has none).
void AddResource(ScriptingString* path, ScriptingObject* object)
{
    ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
    {
        resources = static_cast<ResourceManager*>(
            Object::Produce(kClassResourceManager, kInstanceIDNone, kMemManager, kCreateObjectDefault));
        // Once in the slot, the manager is found by the next AddResource, which then adds to it
        // instead of making another.
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        // Remembered only when it was made here, so RemoveTestResources never destroys a manager
        // that belongs to the host.
        s_TestResources = resources;
    }
    // The entry holds the object's instance ID, taken from the wrapper, and no pointer to the
    // native object.
    resources->AddResource(ScriptingStringToUTF8(path), PPtr<Object>::FromInstanceID(ScriptingObjectGetInstanceID(object)));
}

// Takes the tests' own resource manager out again (the slot empties itself).
void RemoveTestResources()
{
    if (s_TestResources != nullptr)
        Object::DestroySingleObject(s_TestResources);
    // Forgetting the pointer makes a second call harmless and lets a later AddResource start again
    // with a fresh manager.
    s_TestResources = nullptr;
}

// ---- Sorting layers ----
// The tag manager's stored form (version 2), for a manager with sorting layers.
struct StoredTags
{
    // These three lists exist only to be written out once and read back by the real TagManager in
    // InstallSortingLayers.
    std::vector<std::string> tags;
    std::vector<std::string> layers;
    std::vector<SortingLayerEntry> sortingLayers;

    // The same type name is given to WriteBytes below, so the written data carries the name of the
    // class that reads it.
    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version, the field names and their order form the stored layout that TagManager
        // reads, so a change here must agree with TagManager's own reading of version 2.
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags", 0x800);
        transfer.Transfer(layers, "layers", 0x800);
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// The manager that was in the slot before the tests' own, kept to be put back. It may be null when
// the host had none.
TagManager* s_HostTags;
// Not null exactly while the tests' manager is installed. Both functions below decide by it
// whether there is anything to do.
TagManager* s_TestTags;

// Puts in a tag manager whose sorting layers are Back (ID 17), Default (0)
// and Front (23), in that order, until RestoreTagManager.
void InstallSortingLayers()
{
    // A second install would save the tests' own manager as the host's, and the real one could no
    // longer be restored.
    if (s_TestTags != nullptr)
        return;
    StoredTags stored;
    // 32 layer names, of which five are filled in. Index 3 and those from 6 on stay empty strings.
    stored.layers.resize(32);
    stored.layers[0] = "Default";
    stored.layers[1] = "TransparentFX";
    stored.layers[2] = "Ignore Raycast";
    stored.layers[4] = "Water";
    stored.layers[5] = "UI";
    // The IDs differ from the positions on purpose of comparison: Back is at position 0 with ID
    // 17, and Default at position 1 with ID 0. Code that confuses an ID with a position gives a
    // wrong answer at once.
    stored.sortingLayers = {{"Back", 17}, {"Default", 0}, {"Front", 23}};
    s_TestTags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemManager, kCreateObjectDefault));
    s_TestTags->Reset();
    // The layers enter through the manager's own deserialisation, after Reset, so the stored
    // values replace the defaults and not the other way round.
    ReadBytes<BinaryRead>(WriteBytes(stored, "TagManager"), *s_TestTags);
    // Has to be read before the next line overwrites the slot.
    s_HostTags = GetTagManagerPtr();
    SetManagerPtrInContext(ManagerContext::kTagManager, s_TestTags);
}

void RestoreTagManager()
{
    if (s_TestTags == nullptr)
        return;
    // The host's manager is back in the slot before the tests' one is destroyed, so a lookup in
    // between never finds a dying object.
    SetManagerPtrInContext(ManagerContext::kTagManager, s_HostTags);
    Object::DestroySingleObject(s_TestTags);
    // Clearing the pointers makes a repeated restore do nothing and allows a new install.
    s_TestTags = nullptr;
    s_HostTags = nullptr;
}

// ---- Screen ----
// A screen of fixed size for the tests, put in only while the host has none.
class FixedScreen : public ScreenManager
{
public:
    // Width, height and DPI are constants that differ from one another, so a test can tell which
    // of them it was given.
    int32_t GetWidth() const override { return 640; }
    int32_t GetHeight() const override { return 480; }
    float GetDPI() const override { return 326.0f; }
};

ScreenManager* CreateFixedScreen()
{
    // Allocated under the manager memory label, with the engine's own macro and not plain new,
    // since the engine's screen manager code takes the object over.
    return TAVIX_NEW(FixedScreen, kMemManager)();
}

// True when the fixed screen was put in (the caller removes it).
ScriptingBool InstallFixedScreen()
{
    // False tells the caller that the host has a screen already and that it must not call
    // RemoveFixedScreen afterwards.
    if (GetScreenManagerPtr() != nullptr)
        return false;
    // The factory is set only around InitScreenManager and cleared right after it, so a later
    // initialisation does not make a fixed screen by accident.
    SetScreenManagerFactory(&CreateFixedScreen);
    InitScreenManager();
    SetScreenManagerFactory(nullptr);
    return true;
}

void RemoveFixedScreen()
{
    // Releases whichever screen manager is present, without checking that it is the fixed one. It
    // may be called only after InstallFixedScreen returned true.
    ReleaseScreenManager();
}

// The GUI layer's render applies the waiting element registrations.
void ApplyGUIRegistrations(ScriptingObject* layer)
{
    // Does nothing for a wrapper without a native layer. Otherwise a full Render runs, so tests
    // can see registered elements without waiting for a frame to draw.
    if (GUILayer* native = GetNativeSelf<GUILayer>(layer))
        native->Render();
}

void GetScreenState(int32_t* width, int32_t* height, float* dpi)
{
    // Every value is -1 without a screen, which no real size or DPI can be, so a test can tell a
    // missing screen from a small one.
    ScreenManager* screen = GetScreenManagerPtr();
    *width = screen != nullptr ? screen->GetWidth() : -1;
    *height = screen != nullptr ? screen->GetHeight() : -1;
    *dpi = screen != nullptr ? screen->GetDPI() : -1.0f;
}
}

void RegisterRenderingTestCalls()
{
    static const struct
    {
        // The full managed name, which must match the C# declaration letter for letter. Rows that
        // point at an engine native also need the parameters of that native on the C# side,
        // because the cast hides any difference.
        const char* name;
        const void* function;
    } kCalls[] = {
        {"TavixEngine.Tests.RenderingFixtures::GetSortingKey", reinterpret_cast<const void*>(&GetSortingKey)},
        {"TavixEngine.Tests.RenderingFixtures::SetMaterialCount", reinterpret_cast<const void*>(&SetMaterialCount)},
        {"TavixEngine.Tests.RenderingFixtures::GetMaterialIDs", reinterpret_cast<const void*>(&GetMaterialIDs)},
        {"TavixEngine.Tests.RenderingFixtures::GetMaterialOwner", reinterpret_cast<const void*>(&GetMaterialOwner)},
        {"TavixEngine.Tests.RenderingFixtures::NewSprite", reinterpret_cast<const void*>(&NewSprite)},
        {"TavixEngine.Tests.RenderingFixtures::GetRendererSpriteID", reinterpret_cast<const void*>(&GetRendererSpriteID)},
        // The engine's natives of calls the recording fakes answer.
        {"TavixEngine.Tests.RenderingFixtures::SpriteRect", reinterpret_cast<const void*>(&Sprite_INTERNAL_get_rect)},
        {"TavixEngine.Tests.RenderingFixtures::SpriteTextureRect",
         reinterpret_cast<const void*>(&Sprite_INTERNAL_get_textureRect)},
        {"TavixEngine.Tests.RenderingFixtures::SpriteBorder", reinterpret_cast<const void*>(&Sprite_INTERNAL_get_border)},
        {"TavixEngine.Tests.RenderingFixtures::GetPadding",
         reinterpret_cast<const void*>(&Sprites_DataUtility_INTERNAL_CALL_GetPadding)},
        {"TavixEngine.Tests.RenderingFixtures::GetOuterUV",
         reinterpret_cast<const void*>(&Sprites_DataUtility_INTERNAL_CALL_GetOuterUV)},
        {"TavixEngine.Tests.RenderingFixtures::GetInnerUV",
         reinterpret_cast<const void*>(&Sprites_DataUtility_INTERNAL_CALL_GetInnerUV)},
        {"TavixEngine.Tests.RenderingFixtures::GetMinSize",
         reinterpret_cast<const void*>(&Sprites_DataUtility_Internal_GetMinSize)},
        {"TavixEngine.Tests.RenderingFixtures::SetSprite", reinterpret_cast<const void*>(&SpriteRenderer_SetSprite_INTERNAL)},
        {"TavixEngine.Tests.RenderingFixtures::GetColor", reinterpret_cast<const void*>(&SpriteRenderer_INTERNAL_get_color)},
        {"TavixEngine.Tests.RenderingFixtures::SetColor", reinterpret_cast<const void*>(&SpriteRenderer_INTERNAL_set_color)},
        {"TavixEngine.Tests.RenderingFixtures::AddResource", reinterpret_cast<const void*>(&AddResource)},
        {"TavixEngine.Tests.RenderingFixtures::NewTexture2D", reinterpret_cast<const void*>(&NewTexture2D)},
        {"TavixEngine.Tests.RenderingFixtures::GetTextureState", reinterpret_cast<const void*>(&GetTextureState)},
        {"TavixEngine.Tests.RenderingFixtures::GetBuiltinTextureIDs", reinterpret_cast<const void*>(&GetBuiltinTextureIDs)},
        {"TavixEngine.Tests.RenderingFixtures::CreateTexture", reinterpret_cast<const void*>(&CreateTexture)},
        {"TavixEngine.Tests.RenderingFixtures::TextureWidth", reinterpret_cast<const void*>(&Texture_Internal_GetWidth)},
        {"TavixEngine.Tests.RenderingFixtures::TextureHeight", reinterpret_cast<const void*>(&Texture_Internal_GetHeight)},
        {"TavixEngine.Tests.RenderingFixtures::SetPixels", reinterpret_cast<const void*>(&Texture2D_SetPixels)},
        {"TavixEngine.Tests.RenderingFixtures::GetPixelBilinear",
         reinterpret_cast<const void*>(&Texture2D_INTERNAL_CALL_GetPixelBilinear)},
        {"TavixEngine.Tests.RenderingFixtures::InstallSortingLayers", reinterpret_cast<const void*>(&InstallSortingLayers)},
        {"TavixEngine.Tests.RenderingFixtures::RestoreTagManager", reinterpret_cast<const void*>(&RestoreTagManager)},
        {"TavixEngine.Tests.RenderingFixtures::NewMesh", reinterpret_cast<const void*>(&NewMesh)},
        {"TavixEngine.Tests.RenderingFixtures::SetMeshReadable", reinterpret_cast<const void*>(&SetMeshReadable)},
        {"TavixEngine.Tests.RenderingFixtures::NewHalfFloatMesh", reinterpret_cast<const void*>(&NewHalfFloatMesh)},
        {"TavixEngine.Tests.RenderingFixtures::CreateMesh", reinterpret_cast<const void*>(&Mesh_Internal_Create)},
        {"TavixEngine.Tests.RenderingFixtures::ClearMesh", reinterpret_cast<const void*>(&Mesh_Clear)},
        {"TavixEngine.Tests.RenderingFixtures::ExtractListData", reinterpret_cast<const void*>(&Mesh_ExtractListData)},
        {"TavixEngine.Tests.RenderingFixtures::SetUVs", reinterpret_cast<const void*>(&Mesh_SetUVsInternal)},
        {"TavixEngine.Tests.RenderingFixtures::SetVertices", reinterpret_cast<const void*>(&Mesh_SetVerticesInternal)},
        {"TavixEngine.Tests.RenderingFixtures::SetNormals", reinterpret_cast<const void*>(&Mesh_SetNormalsInternal)},
        {"TavixEngine.Tests.RenderingFixtures::SetTangents", reinterpret_cast<const void*>(&Mesh_SetTangentsInternal)},
        {"TavixEngine.Tests.RenderingFixtures::SetColors", reinterpret_cast<const void*>(&Mesh_SetColors32Internal)},
        {"TavixEngine.Tests.RenderingFixtures::SetTriangles", reinterpret_cast<const void*>(&Mesh_SetTrianglesInternal)},
        {"TavixEngine.Tests.RenderingFixtures::RemoveTestResources", reinterpret_cast<const void*>(&RemoveTestResources)},
        {"TavixEngine.Tests.RenderingFixtures::RectValue", reinterpret_cast<const void*>(&RectValue)},
        {"TavixEngine.Tests.RenderingFixtures::GetRect", reinterpret_cast<const void*>(&RectTransform_INTERNAL_get_rect)},
        {"TavixEngine.Tests.RenderingFixtures::Load", reinterpret_cast<const void*>(&Resources_Load)},
        {"TavixEngine.Tests.RenderingFixtures::GetScreenState", reinterpret_cast<const void*>(&GetScreenState)},
        {"TavixEngine.Tests.RenderingFixtures::InstallFixedScreen", reinterpret_cast<const void*>(&InstallFixedScreen)},
        {"TavixEngine.Tests.RenderingFixtures::RemoveFixedScreen", reinterpret_cast<const void*>(&RemoveFixedScreen)},
        {"TavixEngine.Tests.RenderingFixtures::ApplyGUIRegistrations",
         reinterpret_cast<const void*>(&ApplyGUIRegistrations)},
    };
    // The table is static and its names are literals, so the pointers handed to the runtime stay
    // valid after this function returns.
    for (const auto& call : kCalls)
        ScriptingAddInternalCall(call.name, call.function);
}
