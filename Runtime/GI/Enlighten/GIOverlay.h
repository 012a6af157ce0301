#pragma once
// The GI texture overlay: after a camera rendered (the camera's after-
// render GI call), one GI debug texture of the selected renderer's system
// is drawn in the screen's corner with the renderer's bounds and lightmap
// UV layout, optionally stepping through the scene's renderers at an
// interval. The state object is made at runtime initialisation (order 0)
// and freed at runtime clean-up; its selection starts empty and only Step
// changes it (no script or input reaches it), so by default nothing is
// drawn.
//
// Threads: main thread, during camera rendering.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

class Object;
class Texture2D;

class GIOverlay
{
public:
    struct RendererEntry
    {
        Object* renderer = nullptr;
        Hash128 systemHash; // "inputSystemHash" of the renderer's system
    };

    static bool Exists();
    static GIOverlay& Get();
    // The per-camera step (nothing unless the world plays and real-time GI runs).
    static void DrawAfterCamera();

    // Moves the selection by steps renderers, wrapping round the list.
    void Step(int32_t steps);
    // One entry per renderer of the scene mapping, in mapping order; a
    // terrain split over several systems once.
    void BuildRendererList(dynamic_array<RendererEntry>& list) const;
    // Makes the display texture again when its key changed (the old one
    // destroyed first); a failed make keeps the key and no texture.
    void RefreshTexture();

    InstanceID m_InstanceID = 0;
    int32_t m_TextureType = 3;
    Hash128 m_SystemHash;
    Hash128 m_TextureKey;
    PPtr<Texture2D> m_Texture;
    int32_t m_FilterMode = 0;
    bool m_AutoCycle = false;
    bool m_Paused = false;
    int32_t m_Index = 0;
    float m_Interval = 2.0f;
    double m_NextCycleTime = 0.0;
};

// The holder's two steps (run-time initialisation and clean-up; tests
// make a fresh state with them).
void CreateGIOverlay();
void DestroyGIOverlay();
