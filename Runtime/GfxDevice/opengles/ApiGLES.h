#pragma once
// ApiGLES: the OpenGL ES back end's one door to GL (ES 2.0, ES 3.x and the
// desktop core levels). It owns the entry-point table resolved by name at
// start-up, the translation tables from engine values to GL values
// (TranslateGLES), the debug record (DebugGLES) and the GL state caches.
// Every other part of the back end calls GL only through this object; none
// links against a GL function. Code that is not handed the object (buffer
// pools, the texture blitter, format queries) uses g_ApiGLES, the object
// initialised last.
//
// GL level (GraphicsCapsGLES::featureLevel): 1 ES 2.0; 2 ES 3.0; 3 ES 3.1; 4
// ES 3.1 with the extension pack; 6-13 desktop core 3.2, 3.3, 4.0 ... 4.5.
//
// Conventions of every wrapper: engine-level values in (texture dimension,
// format row, buffer target index, capability index ...), translated through
// TranslateGLES; GL object names are 32-bit and kInvalidNameGLES (all bits
// set) means none; GL errors are never polled.
//
// Threads: only the thread that owns the GL context uses the object.

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/opengles/ApiEntriesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Threads/CurrentThread.h"

struct GraphicsCaps;
class DebugGLES;

// The name that stands for "no GL object".
constexpr uint32_t kInvalidNameGLES = 0xFFFFFFFFu;

// The entry-point table: one slot per row of ApiEntriesGLES.h, named after its
// function; a slot is null when the driver does not have the function.
struct EntryPointsGLES
{
#define TAVIX_GLES_DECLARE_SLOT(name, result, params) result(GL_APIENTRY* name) params = nullptr;
    TAVIX_GLES_ENTRIES(TAVIX_GLES_DECLARE_SLOT)
#undef TAVIX_GLES_DECLARE_SLOT
};

// The bit depths of the bound draw framebuffer (ApiGLES::GetFramebufferBits);
// values that are not queried stay 0.
struct FramebufferBitsGLES
{
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t alpha = 0;
    int32_t depth = 0;
    int32_t stencil = 0;
    int32_t samples = 0;
    int32_t sampleBuffers = 0;
    int32_t coverageSamples = 0;
    int32_t coverageBuffers = 0;
};

// The shell's answer to "which GL context is current on this thread" (the
// host installs eglGetCurrentContext behind it). Null query: no context.
typedef void* (*CurrentContextQueryGLES)();
void SetCurrentContextQueryGLES(CurrentContextQueryGLES query);
void* GetCurrentContextGLES();

class ApiGLES : public EntryPointsGLES
{
public:
    // Reads and fills the process-wide GetGraphicsCaps().
    ApiGLES();
    // Reads and fills the given record instead (tests).
    explicit ApiGLES(GraphicsCaps& caps);
    ~ApiGLES();
    ApiGLES(const ApiGLES&) = delete;
    ApiGLES& operator=(const ApiGLES&) = delete;

    // Makes this the current object, loads the entry points for the level,
    // detects the capabilities into the record (a desktop level may be
    // lowered: level receives the final one), fills the translation tables
    // and switches debug output on when the capabilities say so. False (with
    // a logged error) when the driver answers no version text: there is no
    // usable GL context.
    bool Init(int32_t& level);

    // Fills the entry table for the level: every core name, then the
    // suffixed fallbacks. A function the driver lacks leaves a null slot.
    void LoadEntryPoints(int32_t level);

    // Whether the context reports the extension (always false under the
    // command-line option "-no-extensions").
    bool QueryExtension(const char* name) const;
    // Level 1: the driver's extension string; other levels: " " + name for
    // each indexed extension. Empty when the driver has none.
    std::string GetExtensionString() const;
    // The driver's text for 0 vendor, 1 renderer, 2 version, 3 extensions;
    // null for another index or when the driver answers null.
    const char* GetDriverString(int32_t index) const;
    // 0 glFlush, 1 glFinish, any other kind nothing.
    void Submit(int32_t kind);
    // glGetIntegerv of one value; 0 when the context does not know the name.
    int32_t GetInteger(GLenum name) const;

    // Capability switches (capability indices of TranslateGLES). While
    // caching is on, a call that would not change the cached mask issues no
    // GL call.
    void Enable(CapabilityGLES capability);
    void Disable(CapabilityGLES capability);
    bool IsEnabled(CapabilityGLES capability) const;

    // The bit depths of the bound draw framebuffer.
    FramebufferBitsGLES GetFramebufferBits() const;

    // Object labels for frame debuggers: nothing unless the driver can label
    // (core/KHR debug or "GL_EXT_debug_label"). A negative length means
    // zero-terminated text on either interface.
    void ObjectLabel(ObjectLabelKindGLES kind, GLuint name, GLsizei length, const char* text);
    void GetObjectLabel(ObjectLabelKindGLES kind, GLuint name, GLsizei bufferSize, GLsizei* length, char* text);

    TranslateGLES& GetTranslate() { return *m_Translate; }
    const TranslateGLES& GetTranslate() const { return *m_Translate; }
    DebugGLES& GetDebug() { return *m_Debug; }
    GraphicsCaps& GetCaps() { return *m_Caps; }
    const GraphicsCaps& GetCaps() const { return *m_Caps; }

    // The GL context current when the object was constructed or initialised,
    // and the constructing thread.
    void* GetContext() const { return m_Context; }
    ThreadId GetThread() const { return m_Thread; }

    // Caching is off after construction; the state reset turns it on.
    bool IsCaching() const { return m_Caching; }

private:
    // Fill-if-empty: looks the name up only while the slot is null and stores
    // only a non-null answer. extension: the extension that provides the
    // name (null for none); the driver's loader is asked only when the
    // context reports it.
    template<class Slot>
    void LoadFallback(Slot& slot, const char* name, const char* extension);
    void* LookupEntry(const char* name, const char* extension) const;

    GraphicsCaps* m_Caps;
    TranslateGLES* m_Translate = nullptr;
    DebugGLES* m_Debug = nullptr;

    // --- State caches ---------------------------------------------------------
    uint64_t m_EnabledCapabilities = 0;  // bit per CapabilityGLES

    void* m_Context = nullptr;
    ThreadId m_Thread;
    bool m_Caching = false;
};

// The ApiGLES initialised last (null before the first Init).
extern ApiGLES* g_ApiGLES;
