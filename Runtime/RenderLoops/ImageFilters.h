#pragma once
// ImageFilters: a camera's chain of full-screen filters (script components
// with an "OnRenderImage" method). Filters marked to run after opaque
// geometry form one list, all others a second list run after everything
// the camera draws. Each list stays in the order of the filters'
// components on their game object (equal places: the order they came in).
//
// A chain run passes the image from filter to filter: each reads the
// previous result and writes the next, the last one the camera's final
// target. The scene is rendered into the first of two "ImageEffects Temp"
// textures from the temporary pool (with depth); the second (without) is
// the first ping-pong target. Both live from Prepare to the end of the
// after-everything chain of the same frame; temporaries a chain makes in
// between go back when that chain ends.
//
// Main thread only (inside the camera's render).

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class Object;
class RenderTexture;

// One image filter: the object that filters, the call that does it, and
// how it treats the image.
struct ImageFilter
{
    Object* object;
    void (*callback)(Object* object, RenderTexture* source, RenderTexture* destination);
    bool transformsToLDR = false; // its output is low dynamic range
    bool afterOpaque = false;     // runs after the opaque geometry
};

class ImageFilters
{
public:
    ImageFilters();

    void AddImageFilter(const ImageFilter& filter);
    // Every entry with that object and callback, from both lists.
    void RemoveImageFilter(const ImageFilter& filter);

    // Takes the two temporaries for this frame (nothing while both lists are
    // empty and no intermediate target is used).
    void Prepare(bool usesTemporary, bool hdr, int32_t antiAliasing);
    RenderTexture* GetFirstTemporary() const { return m_FirstTemporary; }
    RenderTexture* GetLastTarget() const { return m_LastTarget; }
    // The temporary holding the image the after-everything chain starts from.
    RenderTexture* GetCameraTarget(bool usesTemporary, bool needsCopy) const;
    // Runs one chain into finalTarget (null: the back buffer).
    void DoRender(RenderTexture* finalTarget, bool usesTemporary, bool afterOpaque, bool needsCopy, bool hdr);
    // Gives the frame's two temporaries back (the after-everything chain
    // does; the camera's clean-up too, for a frame that never reached it).
    void ReleaseTemporaries();

    // A pool texture of the current camera's size named "ImageEffects Temp"
    // (null when the pool has none to give).
    static RenderTexture* GetTemporary(bool depth, bool hdr, int32_t antiAliasing, bool halfWidth = false,
                                       bool halfHeight = false);

    const dynamic_array<ImageFilter>& GetAfterOpaque() const { return m_AfterOpaque; }
    const dynamic_array<ImageFilter>& GetAfterEverything() const { return m_AfterEverything; }
    bool IsEmpty() const { return m_AfterOpaque.empty() && m_AfterEverything.empty(); }
    size_t GetCount() const { return m_AfterOpaque.size() + m_AfterEverything.size(); }

private:
    // Gives a chain's temporary back unless it is one of the frame's two.
    void ReleaseChainTemporary(RenderTexture* texture) const;

    dynamic_array<ImageFilter> m_AfterOpaque;
    dynamic_array<ImageFilter> m_AfterEverything;
    RenderTexture* m_FirstTemporary = nullptr;
    RenderTexture* m_SecondTemporary = nullptr;
    RenderTexture* m_LastTarget = nullptr;
};
