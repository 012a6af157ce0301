/*
 * Hands a serializer the fields that a light or the render settings stored under an older version,
 * so that the current classes can be made to read them. A test sets the version and values on a
 * struct, and its templated Transfer announces that version first, then passes the fields in
 * stored order. The version also decides which fields exist and under which name. The light's
 * culling mask carries its own version, so the two vary independently. Colours pass through local
 * wrappers, which makes these structs sources for writing, not targets for reading.
 */
#pragma once
// Stored lights and render settings of older class versions, for the tests
// and the fuzz seeds: each writes the fields a version had, under that
// version, beside the behaviour or manager part the current classes store.
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/StoredColorRGBAf.h"
#include "Runtime/Serialize/TransferPPtr.h"

struct LegacyBitField
{
    uint32_t bits = 0xFFFFFFFFu;
    int32_t version = 2;
    static const char* GetTypeString() { return "BitField"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(bits, "m_Bits");
    }
};

struct LegacyLight
{
    int32_t version = 6;
    int32_t type = 2;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    float cookieSize = 10.0f;  // from version 3
    uint8_t drawHalo = 0;
    int32_t renderMode = 0;
    LegacyBitField cullingMask;
    int32_t lightmapping = 4;
    float bounceIntensity = 1.0f;  // stored as "m_IndirectIntensity" before version 6

    static const char* GetTypeString() { return "Light"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        // A default reference and an enabled flag of 1 fill the behaviour part, so a test needs no
        // game object to write a light.
        PPtr<Object> gameObject;
        transfer.Transfer(gameObject, "m_GameObject");
        uint8_t enabled = 1;
        transfer.Transfer(enabled, "m_Enabled");
        // Pads after the one-byte flag so that the four-byte type starts on its boundary; drawHalo
        // below needs the same.
        transfer.Align();
        transfer.Transfer(type, "m_Type");
        StoredColorRGBAf stored{color};
        transfer.Transfer(stored, "m_Color");
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(range, "m_Range");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        // Version 2 skips the field whatever cookieSize holds, which leaves the reader to derive a
        // size itself.
        if (version > 2)
            transfer.Transfer(cookieSize, "m_CookieSize");
        transfer.Transfer(drawHalo, "m_DrawHalo");
        transfer.Align();
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(cullingMask, "m_CullingMask");
        transfer.Transfer(lightmapping, "m_Lightmapping");
        // The same value under either name: version 5 writes "m_IndirectIntensity", version 6
        // "m_BounceIntensity".
        transfer.Transfer(bounceIntensity, version < 6 ? "m_IndirectIntensity" : "m_BounceIntensity");
    }
};

struct LegacyRenderSettings
{
    int32_t version = 6;
    ColorRGBAf ambient{0.2f, 0.3f, 0.4f, 1.0f};  // "m_Ambient" up to version 1
    ColorRGBAf sky{0.212f, 0.227f, 0.259f, 1.0f};
    ColorRGBAf equator{0.114f, 0.125f, 0.133f, 1.0f};
    ColorRGBAf ground{0.047f, 0.043f, 0.035f, 1.0f};
    float ambientIntensity = 1.0f;  // "m_AmbientSkyboxAmount" up to version 4
    int32_t ambientMode = 0;
    float reflectionIntensity = 1.0f;
    float fogDensity = 0.01f;
    int32_t reflectionBounces = 1;

    static const char* GetTypeString() { return "RenderSettings"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(fogDensity, "m_FogDensity");
        // Up to version 1 one colour stands for the whole ambient light, and sky, equator, ground
        // and ambientMode are not written; from version 2 on it is ambient that is left out.
        if (version <= 1)
        {
            StoredColorRGBAf stored{ambient};
            transfer.Transfer(stored, "m_Ambient");
        }
        else
        {
            StoredColorRGBAf storedSky{sky};
            transfer.Transfer(storedSky, "m_AmbientSkyColor");
            StoredColorRGBAf storedEquator{equator};
            transfer.Transfer(storedEquator, "m_AmbientEquatorColor");
            StoredColorRGBAf storedGround{ground};
            transfer.Transfer(storedGround, "m_AmbientGroundColor");
            transfer.Transfer(ambientMode, "m_AmbientMode");
        }
        transfer.Transfer(ambientIntensity, version <= 4 ? "m_AmbientSkyboxAmount" : "m_AmbientIntensity");
        transfer.Transfer(reflectionBounces, "m_ReflectionBounces");
        transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
    }
};
