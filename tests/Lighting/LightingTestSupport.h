#pragma once
// Lights on game objects of their own, render settings in the context slot,
// the recording device (LightingTestSupport.cpp: the device's headers and
// the transform's cannot meet in one file), a fake halo and flare manager recording what the
// lights ask of it, and the colour space a test picks; everything made in
// a test is destroyed and every seam and slot emptied after it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightingSeams.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "tests/Support/LogCapture.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/ObjectCleanup.h"

namespace lighting_test
{
// What the fake halo and flare manager was asked.
inline std::vector<std::string> s_EffectCalls;
inline int32_t s_NextHalo = 1;
inline int32_t s_NextFlare = 0;
inline int32_t s_ColorSpace = 0;

inline int32_t FakeAddHalo()
{
    s_EffectCalls.push_back("AddHalo");
    return s_NextHalo++;
}
inline void FakeUpdateHalo(int32_t handle, const Vector3f&, uint32_t, uint32_t, Light*, float)
{
    s_EffectCalls.push_back("UpdateHalo " + std::to_string(handle));
}
inline void FakeDeleteHalo(int32_t handle, Light*)
{
    s_EffectCalls.push_back("DeleteHalo " + std::to_string(handle));
}
inline int32_t FakeAddFlare()
{
    s_EffectCalls.push_back("AddFlare");
    return s_NextFlare++;
}
inline void FakeUpdateFlare(int32_t slot, int32_t, const Vector3f&, bool, const ColorRGBAf&, uint32_t, uint32_t, float,
                            float)
{
    s_EffectCalls.push_back("UpdateFlare " + std::to_string(slot));
}
inline void FakeDeleteFlare(int32_t slot)
{
    s_EffectCalls.push_back("DeleteFlare " + std::to_string(slot));
}
inline int32_t TestColorSpace()
{
    return s_ColorSpace;
}

inline std::vector<uint8_t> WriteStoredObject(Object& object)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(0, writer);
    object.VirtualRedirectTransfer(write);
    EXPECT_TRUE(write.CompleteWriting());
    return CollectBlocks(writer);
}

inline void ReadStoredObject(const std::vector<uint8_t>& bytes, Object& object)
{
    VectorCacheReader source(bytes, 7168);
    BinaryRead read(0, kMemSerialization);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(read);
}

// An older stored form (LegacyLightingLayouts.h) read into the object
// through the versioned read under the layout's own tree.
template<class Layout>
void ReadLegacyObject(Layout& layout, Object& object)
{
    const std::vector<uint8_t> bytes = WriteBytes(layout, Layout::GetTypeString());
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(layout, Layout::GetTypeString(), tree, 0);
    VectorCacheReader source(bytes, 7168);
    VersionedRead transfer;
    transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
    TransferObjectVersioned(object, transfer);
}

template<class T>
T* ProduceLoose()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject,
                                                kCreateObjectDefault));
    object->Reset();
    return object;
}
}

// A recording device made current / dropped again.
void UseLightingTestDevice();
void DropLightingTestDevice();
// A light of the type on an active game object of its own at the position,
// facing along the direction (its forward axis).
Light* MakeTestLight(int32_t type, const Vector3f& position = Vector3f(0, 0, 0),
                     const Vector3f& forward = Vector3f(0, 0, 1));

class LightingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Before = LiveInstanceIDs();
        LogCapture::Clear();
        UseLightingTestDevice();
        lighting_test::s_EffectCalls.clear();
        lighting_test::s_NextHalo = 1;
        lighting_test::s_NextFlare = 0;
        lighting_test::s_ColorSpace = 0;
        Seam<ModuleInterfaceSeams>().desiredColorSpace = &lighting_test::TestColorSpace;
        Seam<LightHaloFlareSeams>() = LightHaloFlareSeams{};
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DestroyObjectsCreatedSince(m_Before);
        Seam<LightHaloFlareSeams>() = LightHaloFlareSeams{};
        Seam<ModuleInterfaceSeams>().desiredColorSpace = nullptr;
        DropLightingTestDevice();
        ASSERT_TRUE(GetLightManager().IsEmpty());
    }

    void UseFakeEffects()
    {
        LightHaloFlareSeams& seams = Seam<LightHaloFlareSeams>();
        seams.addHalo = &lighting_test::FakeAddHalo;
        seams.updateHalo = &lighting_test::FakeUpdateHalo;
        seams.deleteHalo = &lighting_test::FakeDeleteHalo;
        seams.addFlare = &lighting_test::FakeAddFlare;
        seams.updateFlare = &lighting_test::FakeUpdateFlare;
        seams.deleteFlare = &lighting_test::FakeDeleteFlare;
    }

    Light* MakeLight(int32_t type, const Vector3f& position = Vector3f(0, 0, 0))
    {
        return MakeTestLight(type, position);
    }

    RenderSettings* MakeRenderSettings()
    {
        RenderSettings* settings = static_cast<RenderSettings*>(
            Object::Produce(kClassRenderSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        return settings;
    }

    std::vector<InstanceID> m_Before;
};
