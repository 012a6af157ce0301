// Kept apart from Renderer.cpp: the property sheet's header brings the
// device's transform kinds, which clash with the transform hierarchy's.
#include "Runtime/Renderer/RendererAnimationBinding.h"

#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Keeps the low 28 bits for the name, so a hash of 0x9ABCDEF1 is cut to 0x0ABCDEF1. Lookups must
// use the same cut.
const uint32_t kPropertyMask = 0x0FFFFFFFu;
const uint32_t kColorBit = 0x40000000u;
const uint32_t kFloatBit = 0x80000000u;
// The values are what is left of an attribute after a shift right by 30, so they must stay in step
// with the two bits above: 0x40000000 >> 30 is 1 and 0x80000000 >> 30 is 2.
enum PropertyKind : uint32_t
{
    kKindVector = 0,
    kKindColor = 1,
    kKindFloat = 2,
};

ShaderPropertyName s_EmissionColor("_EmissionColor");

// These two pointers own the bindings; the animation module is only handed them. Both are null
// until registration finds a module.
RendererAnimationBinding* s_ReferenceBinding = nullptr;
RendererMaterialAnimationBinding* s_PropertyBinding = nullptr;

// The cast is unchecked. It relies on the bindings being registered for kClassRenderer, and on the
// curve having a target.
Renderer* TargetRenderer(const BoundCurve& bind)
{
    return static_cast<Renderer*>(bind.targetObject);
}

// Both spellings share one numbering, so "g" and "y" both give 1. Any other character gives -1,
// which refuses the path.
int32_t ComponentOf(char c)
{
    switch (c)
    {
    case 'r': case 'x': return 0;
    case 'g': case 'y': return 1;
    case 'b': case 'z': return 2;
    case 'a': case 'w': return 3;
    default: return -1;
    }
}

// The name's hash, interned so that binding can find it by that hash.
uint32_t HashAndIntern(const char* name, size_t length)
{
    // The name may be a slice of a longer path, with no terminator at its end, so it is copied
    // before hashing.
    std::string text(name, length);
    const uint32_t hash = ComputeShaderPropertyNameHash(text.c_str());
    InternShaderPropertyName(text.c_str());
    return hash & kPropertyMask;
}
}

// ---- Material references ----

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const
{
    Renderer* renderer = TargetRenderer(bind);
    // An index past the end is ignored rather than growing the list.
    if (bind.attribute < uint32_t(renderer->GetMaterialCount()))
        renderer->SetMaterial(PPtr<Material>::FromInstanceID(instanceID), int32_t(bind.attribute));
}

int32_t RendererAnimationBinding::GetPPtrValue(const BoundCurve& bind) const
{
    Renderer* renderer = TargetRenderer(bind);
    if (bind.attribute < uint32_t(renderer->GetMaterialCount()))
        return renderer->GetMaterial(int32_t(bind.attribute)).GetInstanceID();
    return 0;
}

bool RendererAnimationBinding::GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const
{
    static const char kPrefix[] = "m_Materials.Array.data[";
    // The prefix ends in '[', so once it matches, the search for '[' below cannot return null.
    // "m_Materials.Array.data[2]" gives attribute 2.
    if (std::strchr(path, ']') == nullptr || std::strncmp(path, kPrefix, sizeof(kPrefix) - 1) != 0)
        return false;
    const long index = StringToInt(std::strchr(path, '[') + 1);
    // A negative index names no material (the reads and writes would take
    // it as a huge one).
    if (index < 0 || !isPPtrCurve)
        return false;
    out.attribute = uint32_t(index);
    return true;
}

int32_t RendererAnimationBinding::BindCurve(Object&, const GenericBinding& binding, uint32_t& outAttribute) const
{
    // The index passes through unchanged and is not checked against the target here. The material
    // count can change after binding, so each read and write checks it again.
    outAttribute = binding.attribute;
    return kClassMaterial;
}

// ---- Material properties ----

bool RendererMaterialAnimationBinding::GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const
{
    static const char kPrefix[] = "material.";
    if (isPPtrCurve || std::strncmp(path, kPrefix, sizeof(kPrefix) - 1) != 0)
        return false;
    const char* property = path + sizeof(kPrefix) - 1;
    const char* dot = std::strchr(property, '.');
    if (dot == nullptr)
    {
        // With no dot, the whole rest of the path is the name, and the component bits stay 0.
        out.attribute = kFloatBit | HashAndIntern(property, std::strlen(property));
        return true;
    }
    const uint32_t hash = HashAndIntern(property, size_t(dot - property));
    // Exactly one character may follow the dot. The first test keeps dot[2] from being read past
    // the terminator when the path ends in a dot.
    const int32_t component = dot[1] != '\0' && dot[2] == '\0' ? ComponentOf(dot[1]) : -1;
    if (component < 0)
        return false;
    const bool color = dot[1] == 'r' || dot[1] == 'g' || dot[1] == 'b' || dot[1] == 'a';
    // For a name cut to 0x0ABCDEF1, ".g" gives 0x5ABCDEF1 (component 1 and the colour bit), while
    // ".y" gives 0x1ABCDEF1.
    out.attribute = hash | uint32_t(component) << 28 | (color ? kColorBit : 0u);
    return true;
}

int32_t RendererMaterialAnimationBinding::BindCurve(Object&, const GenericBinding& binding, uint32_t& outAttribute) const
{
    // A name no shader, material or earlier binding has made known cannot
    // reach a draw; writing it under the unknown ID would only fill the
    // property block with an entry of no name.
    const int32_t name = FindShaderPropertyNameByHash(binding.attribute & kPropertyMask);
    if (name < 0)
        return kBindRefused;
    // The ID replaces the hash and the top four bits stay: 0x5ABCDEF1 with ID 37 becomes
    // 0x50000025. Reads and writes then need no lookup by hash.
    outAttribute = (binding.attribute & ~kPropertyMask) | (uint32_t(name) & kPropertyMask);
    return kBindFloat;
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bind) const
{
    Renderer* renderer = TargetRenderer(bind);
    const int32_t name = int32_t(bind.attribute & kPropertyMask);
    const uint32_t kind = bind.attribute >> 30;
    const int32_t component = int32_t((bind.attribute >> 28) & 3);
    // The renderer's own sheet comes first, as animated values are written there. Reading does not
    // create a sheet.
    if (const ShaderPropertySheet* sheet = renderer->GetCustomProperties())
    {
        if (kind == kKindVector || kind == kKindColor)
        {
            const int32_t index = sheet->FindEntry(kShaderPropertyVector, name);
            if (index >= 0)
                return sheet->GetVectorAt(index)[component];
        }
        else if (kind == kKindFloat)
        {
            const int32_t index = sheet->FindEntry(kShaderPropertyFloat, name);
            if (index >= 0)
                return sheet->GetFloatAt(index);
        }
    }
    // Without an entry in the sheet, the first material that has the property supplies the value;
    // empty slots are skipped.
    for (int32_t i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        Material* material = renderer->GetMaterial(i);
        if (material == nullptr || !material->HasProperty(name))
            continue;
        if (kind == kKindVector || kind == kKindColor)
        {
            // Vectors are read through the colour getter too, so x, y, z and w come from r, g, b
            // and a.
            const ColorRGBAf color = material->GetColor(name);
            const float values[4] = {color.r, color.g, color.b, color.a};
            return values[component];
        }
        if (kind == kKindFloat)
            return material->GetFloat(name);
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    Renderer* renderer = TargetRenderer(bind);
    const int32_t name = int32_t(bind.attribute & kPropertyMask);
    const uint32_t kind = bind.attribute >> 30;
    const int32_t component = int32_t((bind.attribute >> 28) & 3);
    ShaderPropertySheet& sheet = renderer->GetOrCreateCustomProperties();
    if (kind == kKindVector || kind == kKindColor)
        sheet.SetVectorComponent(name, component, Vector4f(0, 0, 0, 0), false, value);
    else if (kind == kKindFloat)
        sheet.SetFloat(name, false, value);
    // Runs after the write, so that the hash covers the new value.
    sheet.ComputeHash();

    // Blue is written after red and green: a colour animated per component
    // reaches the real-time GI once per evaluation.
    if (component == 2 && name == s_EmissionColor.GetID() && renderer->GetLightmapIndexDynamic() <= 0xFFFD)
    {
        // The curve carries one component only, so the whole colour is read back from the sheet.
        IEnlighten* gi = GetIEnlighten();
        const int32_t index = sheet.FindEntry(kShaderPropertyVector, name);
        if (gi != nullptr && index >= 0)
        {
            const Vector4f color = sheet.GetVectorAt(index);
            gi->SetEmissive(*renderer, &color.x);
        }
    }
}

// ---- Registration ----

void RegisterRendererAnimationBindings()
{
    // Without an animation module nothing is made, and the clean-up finds null pointers.
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr)
        return;
    // Call once before each clean-up: a second call would overwrite the pointers, and the first
    // pair could no longer be freed.
    s_ReferenceBinding = TAVIX_NEW(RendererAnimationBinding, kMemAnimation)();
    animation->RegisterAnimationBinding(kClassRenderer, kRendererMaterialReferenceBinding, s_ReferenceBinding);
    s_PropertyBinding = TAVIX_NEW(RendererMaterialAnimationBinding, kMemAnimation)();
    animation->RegisterAnimationBinding(kClassRenderer, kRendererMaterialPropertyBinding, s_PropertyBinding);
}

void UnregisterRendererAnimationBindings()
{
    // The module's registrations end with the module itself.
    if (s_ReferenceBinding != nullptr)
        TAVIX_DELETE(s_ReferenceBinding, kMemAnimation);
    if (s_PropertyBinding != nullptr)
        TAVIX_DELETE(s_PropertyBinding, kMemAnimation);
    // Cleared so that a repeated clean-up does not free them twice and a later registration starts
    // afresh.
    s_ReferenceBinding = nullptr;
    s_PropertyBinding = nullptr;
}
