// Clips keyed in the builder's own engine, as the data builder program
// makes them.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Renderer/RendererAnimationBinding.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tools/DataBuilder/ClipBuilder.h"

// The builder's engine has the animation module before its classes
// initialise, as the player does: the renderers' bindings are there to give
// a material property's code, so a clip keys a sprite renderer's colour
// alpha in its property block beside a material swap.
TEST(ClipBuilder, KeysASpriteRenderersMaterialPropertyAndMaterialInTheBuildersEngine)
{
    namespace cl = clip_builder;
    cl::Clip description;
    description.name = "Swap And Fade";
    description.floats = {cl::MaterialProperty("", kClassSpriteRenderer, "_Color.a", {{0.0f, 1.0f}, {1.0f, 0.0f}})};
    description.objects = {cl::Material("", kClassSpriteRenderer, 0, {{0.0f, 0}, {0.5f, 0}})};
    AnimationClip* clip = cl::NewAnimationClip(description);
    ASSERT_NE(nullptr, clip);
    ASSERT_EQ(2u, clip->GetGenericBindings().size());
    const GenericBinding& alpha = clip->GetGenericBindings()[0];
    EXPECT_EQ(kRendererMaterialPropertyBinding, alpha.customType);
    // Component 3 of a colour, under the name's hash.
    EXPECT_EQ(0x40000000u | 3u << 28 | (ComputeShaderPropertyNameHash("_Color") & 0x0FFFFFFFu), alpha.attribute);
    EXPECT_EQ(kRendererMaterialReferenceBinding, clip->GetGenericBindings()[1].customType);
    Object::DestroySingleObject(clip);
}
