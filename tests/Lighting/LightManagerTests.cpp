// The light manager's list, the choice of the brightest directional light,
// and the halos and flares lights hold while they are shown.
#include <vector>

#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Lighting/LightingTestSupport.h"

using namespace lighting_test;

namespace
{
// Copies the list into a vector so that a whole order can be compared at once. The vector is a
// snapshot and doesn't follow later changes of the list.
std::vector<Light*> LightsInManagerOrder()
{
    std::vector<Light*> lights;
    LightManager& manager = GetLightManager();
    for (LightListNode* node = manager.begin(); node != manager.end(); node = node->next)
        lights.push_back(node->light);
    return lights;
}

// Adds nothing to the base; it gives these tests a suite name of their own.
class LightManagerTest : public LightingTest
{
};
}

TEST_F(LightManagerTest, EnabledLightsOnActiveObjectsAreListedInEnablingOrder)
{
    Light* a = MakeLight(kLightPoint);
    Light* b = MakeLight(kLightSpot);
    Light* c = MakeLight(kLightDirectional);
    EXPECT_EQ((std::vector<Light*>{a, b, c}), LightsInManagerOrder());

    // Re-adding a linked light moves it to the tail.
    GetLightManager().AddLight(*a);
    EXPECT_EQ((std::vector<Light*>{b, c, a}), LightsInManagerOrder());

    // Both ways out of the list are used: disabling the light and deactivating its object. They
    // return in the opposite order, c before b, and each joins at the tail, not at its former
    // place.
    b->SetEnabled(false);
    c->GetGameObject().SetActive(false);
    EXPECT_EQ((std::vector<Light*>{a}), LightsInManagerOrder());
    c->GetGameObject().SetActive(true);
    b->SetEnabled(true);
    EXPECT_EQ((std::vector<Light*>{a, c, b}), LightsInManagerOrder());
}

TEST_F(LightManagerTest, TheBrightestDirectionalLightScoresByLuminanceAndShadows)
{
    Light* first = MakeLight(kLightDirectional);
    Light* second = MakeLight(kLightDirectional);
    // Nothing else holds these blocks, so the writes below reach the data that the manager's
    // FindMainLight reads as well.
    SharedLightData* lights[] = {&first->GetWritableLightData(), &second->GetWritableLightData()};
    // Equal scores keep the earlier index.
    EXPECT_EQ(0, FindBrightestDirectionalLight(lights, 2));

    // Shadows outweigh brightness here: 0.2 with shadows wins over 1.0 without.
    lights[0]->intensity = 1.0f;
    lights[1]->intensity = 0.2f;
    lights[1]->shadows.m_Type = 1;
    EXPECT_EQ(1, FindBrightestDirectionalLight(lights, 2));

    lights[0]->renderMode = kLightRenderModeNotImportant;
    lights[1]->renderMode = kLightRenderModeNotImportant;
    // Lights marked not important are no candidates, so -1 is returned even though two lights were
    // passed.
    EXPECT_EQ(-1, FindBrightestDirectionalLight(lights, 2));
    EXPECT_EQ(nullptr, GetLightManager().FindMainLight(false));

    lights[1]->renderMode = kLightRenderModeAuto;
    lights[1]->cullingMask = 0;
    // An empty culling mask matters only when the argument is true; with false the light is still
    // found.
    EXPECT_EQ(second, GetLightManager().FindMainLight(false));
    EXPECT_EQ(nullptr, GetLightManager().FindMainLight(true));

    EXPECT_EQ(1000.0f, GetRenderModeImportanceOffset(kLightRenderModeImportant));
    EXPECT_EQ(-1000.0f, GetRenderModeImportanceOffset(kLightRenderModeNotImportant));
    EXPECT_EQ(0.0f, GetRenderModeImportanceOffset(kLightRenderModeAuto));
    // Squared distance 25 over squared range 100 gives 0.25, and 1 / (1 + 25 x 0.25) = 1/7.25.
    EXPECT_FLOAT_EQ(1.0f / 7.25f, ComputeLightAttenuationAt(25.0f, 10.0f));
}

TEST_F(LightManagerTest, HalosAndFlaresExistOnlyWhileTheLightIsShown)
{
    // Installed before the light is made, so that the first halo and flare already go to the
    // recording fakes.
    UseFakeEffects();
    Object* flareAsset = ProduceLoose<Texture2D>();
    Light* light = MakeLight(kLightPoint);
    light->GetWritableLightData().drawHalo = 1;
    light->GetWritableLightData().flare = flareAsset->GetInstanceID();
    light->Precalc();
    // The two handles mark "none" differently: 0 for a halo, -1 for a flare. A flare handle of 0
    // is therefore a real one.
    EXPECT_EQ(1, light->GetHaloHandle());
    EXPECT_EQ(0, light->GetFlareHandle());

    // Drops the calls made so far, leaving only the deletions to compare, halo before flare.
    s_EffectCalls.clear();
    light->SetEnabled(false);
    EXPECT_EQ(0, light->GetHaloHandle());
    EXPECT_EQ(-1, light->GetFlareHandle());
    EXPECT_EQ((std::vector<std::string>{"DeleteHalo 1", "DeleteFlare 0"}), s_EffectCalls);

    // Changes of a disabled light, or of one on an inactive object, add nothing.
    light->Precalc();
    light->GetGameObject().SetActive(false);
    light->SetEnabled(true);
    light->Precalc();
    EXPECT_EQ(0, light->GetHaloHandle());
    EXPECT_EQ(-1, light->GetFlareHandle());
    // Still the two deletions from above: neither Precalc nor enabling on an inactive object made
    // a call.
    EXPECT_EQ(2u, s_EffectCalls.size());

    // Without a manager a light shows neither, and asks again later.
    Seam<LightHaloFlareSeams>() = LightHaloFlareSeams{};
    light->GetGameObject().SetActive(true);
    EXPECT_EQ(0, light->GetHaloHandle());
    EXPECT_EQ(-1, light->GetFlareHandle());
    UseFakeEffects();
    light->Precalc();
    // The next handles after 1 and 0, so the fakes go on counting when they are installed again.
    EXPECT_EQ(2, light->GetHaloHandle());
    EXPECT_EQ(1, light->GetFlareHandle());
}
