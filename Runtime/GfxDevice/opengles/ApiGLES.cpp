/*
 * Fills a table of GL function pointers from the current driver and answers questions about that
 * driver through it. Init runs the start-up in a fixed order: feature level, entry points, version
 * check, capability detection, then the translation, render texture and debug steps that build on
 * the detected caps. Loading and extension queries are interwoven: the core names must be resolved
 * first, because QueryExtension calls glGetString, glGetStringi and glGetIntegerv through the same
 * table to decide which extension functions to load. The feature level used by those queries lives
 * in the shared caps.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/DebugGLES.h"
#include "Runtime/GfxDevice/opengles/DetectGraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/ProcAddressGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureFormatsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"

// Set by Init rather than by the constructor, so it stays null until the first Init.
ApiGLES* g_ApiGLES = nullptr;

namespace
{
// Counts the rows at compile time: each expands to +1, so a list of three would read 0 +1 +1 +1
// and give 3.
constexpr int32_t kCoreEntryCount = 0
#define TAVIX_GLES_COUNT_ENTRY(name, result, params) +1
    TAVIX_GLES_CORE_ENTRIES(TAVIX_GLES_COUNT_ENTRY)
#undef TAVIX_GLES_COUNT_ENTRY
    ;
// Adding or dropping a core row stops the build here until the number is changed as well.
static_assert(kCoreEntryCount == 192, "the core names are resolved as one list of 192");

// While this is null, GetCurrentContextGLES reports a null context.
CurrentContextQueryGLES s_CurrentContextQuery = nullptr;

// Levels 0, 5 and 14 fall in neither range, so LoadEntryPoints skips both sets of KHR_debug names
// for them.
bool IsESLevel(int32_t level) { return level >= 1 && level <= 4; }
bool IsDesktopLevel(int32_t level) { return level >= 6 && level <= 13; }

// Whether `name` is one whole blank-separated entry of `list`.
bool ContainsWholeEntry(const char* list, const char* name)
{
    // The name must not be empty, since an empty one matches at every position, the terminator
    // included; QueryExtension turns it away beforehand.
    const size_t length = std::strlen(name);
    // A rejected match does not end the search. Looking for "GL_EXT_a" in "GL_EXT_ab GL_EXT_a"
    // first hits offset 0, where a 'b' follows, then offset 10, where a blank precedes and the
    // terminator follows, and that one counts.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name))
    {
        // Testing for the start of the list first keeps at[-1] from reading before the buffer.
        const bool startsEntry = at == list || at[-1] == ' ';
        const bool endsEntry = at[length] == ' ' || at[length] == '\0';
        if (startsEntry && endsEntry)
            return true;
    }
    return false;
}
}

// An existing ApiGLES does not notice a new query until its next Init, which reads the context
// again.
void SetCurrentContextQueryGLES(CurrentContextQueryGLES query) { s_CurrentContextQuery = query; }

void* GetCurrentContextGLES() { return s_CurrentContextQuery != nullptr ? s_CurrentContextQuery() : nullptr; }

ApiGLES::ApiGLES() : ApiGLES(GetGraphicsCaps()) {}

// The caps are held by pointer, not copied, and must outlive this object. DebugGLES receives a
// reference to this object here, before Init has loaded the entry points.
ApiGLES::ApiGLES(GraphicsCaps& caps)
    : m_Caps(&caps)
    , m_Translate(TAVIX_NEW(TranslateGLES, kMemGfxDevice)())
    , m_Debug(TAVIX_NEW(DebugGLES, kMemGfxDevice)(*this))
    , m_Context(GetCurrentContextGLES())
    , m_Thread(GetCurrentThreadID())
{
    ClearCaches();
}

ApiGLES::~ApiGLES()
{
    // Freed under the same memory label they were allocated with, the debug object first because
    // it was built on this object.
    TAVIX_DELETE(m_Debug, kMemGfxDevice);
    TAVIX_DELETE(m_Translate, kMemGfxDevice);
    // Another object may have run Init since. If A and then B were initialised, destroying A must
    // leave the pointer on B.
    if (g_ApiGLES == this)
        g_ApiGLES = nullptr;
    // Cleared only when it points into the caps this object was built on.
    if (g_GraphicsCapsGLES == &m_Caps->gles)
        g_GraphicsCapsGLES = nullptr;
}

// Must run with the GL context current. On failure it returns before capability detection, so the
// caps beyond the feature level are not filled by this call, and g_ApiGLES points here until the
// destructor clears it or another Init replaces it.
bool ApiGLES::Init(int32_t& level)
{
    // Read again because the constructor may have run before a context was current or before the
    // query was set.
    m_Context = GetCurrentContextGLES();
    g_ApiGLES = this;
    // Has to precede LoadEntryPoints: QueryExtension reads this field to choose between the single
    // extension string and the indexed query.
    m_Caps->gles.featureLevel = level;
    LoadEntryPoints(level);
    // Index 2 is GL_VERSION. The two slots are tested first, since everything after this point
    // queries the driver through them.
    if (glGetString == nullptr || glGetIntegerv == nullptr || GetDriverString(2) == nullptr)
    {
        ErrorString("OpenGL ES: the driver reports no version; no usable GL context is current.");
        return false;
    }
    // The steps below take the caps or test a flag in them, so detection comes first.
    DetectGraphicsCapsGLES(*this, *m_Caps, level);
    m_Translate->Init(*m_Caps, level);
    // A failed trial answers "unsupported"; it is no error of the start-up.
    DetectRenderTextureFormatsGLES(*this, *m_Caps, 0);
    if (m_Caps->gles.hasDebugOutput)
        m_Debug->Enable();
    return true;
}

// The plain lookup comes first and does not ask whether the extension is reported; the extension
// matters only for the second lookup. A name the plain lookup resolves is therefore accepted even
// on a driver that does not list the extension, which is why rows that must not behave so go
// through loadIf. With a null extension the second lookup is skipped.
void* ApiGLES::LookupEntry(const char* name, const char* extension) const
{
    void* function = GetGLProcAddress(name);
    if (function == nullptr && extension != nullptr && QueryExtension(extension))
        function = GetGLExtensionProcAddress(name);
    return function;
}

// Fills a slot only if it is still null, so among several calls for one slot the first that finds
// a function wins. When nothing is found the slot stays null and a later call may try again.
template<class Slot>
void ApiGLES::LoadFallback(Slot& slot, const char* name, const char* extension)
{
    if (slot != nullptr)
        return;
    if (void* function = LookupEntry(name, extension))
        slot = reinterpret_cast<Slot>(function);
}

void ApiGLES::LoadEntryPoints(int32_t level)
{
    // Assigns just the base part, which resets the slots and leaves the other members alone.
    // Without it, a repeated Init would keep extension pointers from the earlier context, because
    // LoadFallback does not touch a filled slot.
    static_cast<EntryPointsGLES&>(*this) = EntryPointsGLES();

    // 1. Every core name, null included, in list order.
#define TAVIX_GLES_LOAD_CORE(name, result, params) name = reinterpret_cast<decltype(name)>(GetGLProcAddress(#name));
    // The row for glClear becomes an assignment of GetGLProcAddress("glClear"), cast to the type
    // of the glClear slot. From here on QueryExtension has the functions it needs; an extension
    // test above this line would find them unloaded.
    TAVIX_GLES_CORE_ENTRIES(TAVIX_GLES_LOAD_CORE)
#undef TAVIX_GLES_LOAD_CORE
    LoadFallback(glPatchParameteri, "glPatchParameteriOES", "GL_OES_tessellation_shader");
    // Reached with an empty slot only if neither the core nor the OES name was found.
    LoadFallback(glPatchParameteri, "glPatchParameteriEXT", "GL_EXT_tessellation_shader");
    LoadFallback(glPatchParameterfv, "glPatchParameterfvOES", "GL_OES_tessellation_shader");
    LoadFallback(glPatchParameterfv, "glPatchParameterfvEXT", "GL_EXT_tessellation_shader");

    // 2. Fallbacks and extension-only functions, fill-if-empty, in this order.
    LoadFallback(glBufferStorage, "glBufferStorage", "GL_ARB_buffer_storage");
    // The unsuffixed name was tried first, so this one serves drivers that export only the EXT
    // spelling.
    LoadFallback(glBufferStorage, "glBufferStorageEXT", "GL_EXT_buffer_storage");
    // The multisampled-render-to-texture form replaces the core function: a
    // driver that has it resolves implicitly.
    if (void* function = LookupEntry("glRenderbufferStorageMultisampleEXT", "GL_EXT_multisampled_render_to_texture"))
        glRenderbufferStorageMultisample = reinterpret_cast<decltype(glRenderbufferStorageMultisample)>(function);
    LoadFallback(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT",
                 "GL_EXT_multisampled_render_to_texture");
    // By now the slot may hold the core function or the EXT form that replaced it. The IMG, APPLE
    // and NV forms are used only when both are missing, in that order.
    LoadFallback(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG",
                 "GL_IMG_multisampled_render_to_texture");
    LoadFallback(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG",
                 "GL_IMG_multisampled_render_to_texture");
    LoadFallback(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE",
                 "GL_APPLE_framebuffer_multisample");
    LoadFallback(glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE",
                 "GL_APPLE_framebuffer_multisample");
    LoadFallback(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV", "GL_NV_framebuffer_multisample");

    // KHR_debug names its functions with a KHR suffix on ES and without one on desktop GL, hence
    // two sets of names for the same slots.
    if (IsESLevel(level))
    {
        LoadFallback(glDebugMessageControl, "glDebugMessageControlKHR", "GL_KHR_debug");
        LoadFallback(glDebugMessageCallback, "glDebugMessageCallbackKHR", "GL_KHR_debug");
        LoadFallback(glDebugMessageInsert, "glDebugMessageInsertKHR", "GL_KHR_debug");
        LoadFallback(glObjectLabel, "glObjectLabelKHR", "GL_KHR_debug");
        LoadFallback(glGetObjectLabel, "glGetObjectLabelKHR", "GL_KHR_debug");
        LoadFallback(glPushDebugGroup, "glPushDebugGroupKHR", "GL_KHR_debug");
        LoadFallback(glPopDebugGroup, "glPopDebugGroupKHR", "GL_KHR_debug");
    }
    if (IsDesktopLevel(level))
    {
        LoadFallback(glDebugMessageControl, "glDebugMessageControl", "GL_KHR_debug");
        LoadFallback(glDebugMessageCallback, "glDebugMessageCallback", "GL_KHR_debug");
        LoadFallback(glDebugMessageInsert, "glDebugMessageInsert", "GL_KHR_debug");
        LoadFallback(glObjectLabel, "glObjectLabel", "GL_KHR_debug");
        LoadFallback(glGetObjectLabel, "glGetObjectLabel", "GL_KHR_debug");
        LoadFallback(glPushDebugGroup, "glPushDebugGroup", "GL_KHR_debug");
        LoadFallback(glPopDebugGroup, "glPopDebugGroup", "GL_KHR_debug");
    }
    // GL_ARB_debug_output covers messages only, so there are no rows for labels or groups. Slots
    // already filled from KHR_debug are kept.
    LoadFallback(glDebugMessageControl, "glDebugMessageControlARB", "GL_ARB_debug_output");
    LoadFallback(glDebugMessageCallback, "glDebugMessageCallbackARB", "GL_ARB_debug_output");
    LoadFallback(glDebugMessageInsert, "glDebugMessageInsertARB", "GL_ARB_debug_output");
    LoadFallback(glPushGroupMarkerEXT, "glPushGroupMarkerEXT", "GL_EXT_debug_marker");
    LoadFallback(glPopGroupMarkerEXT, "glPopGroupMarkerEXT", "GL_EXT_debug_marker");
    // Kept in slots separate from glObjectLabel because ObjectLabel has to pass the length
    // differently to this form.
    LoadFallback(glLabelObjectEXT, "glLabelObjectEXT", "GL_EXT_debug_label");
    LoadFallback(glGetObjectLabelEXT, "glGetObjectLabelEXT", "GL_EXT_debug_label");

    // Timer and occlusion queries, each into the slot of its core function.
    const char* queryExtension = QueryExtension("GL_EXT_disjoint_timer_query") ? "GL_EXT_disjoint_timer_query"
                                                                                 : "GL_EXT_occlusion_query_boolean";
    // If neither extension is reported, queryExtension still names the occlusion one; LookupEntry
    // then checks it, so just the plain lookup can fill these slots.
    LoadFallback(glGenQueries, "glGenQueriesEXT", queryExtension);
    LoadFallback(glDeleteQueries, "glDeleteQueriesEXT", queryExtension);
    LoadFallback(glBeginQuery, "glBeginQueryEXT", queryExtension);
    LoadFallback(glEndQuery, "glEndQueryEXT", queryExtension);
    // Timestamps and 64-bit results belong to the timer extension alone, so it is named directly
    // instead of through queryExtension.
    LoadFallback(glQueryCounter, "glQueryCounterEXT", "GL_EXT_disjoint_timer_query");
    LoadFallback(glGetQueryObjectui64v, "glGetQueryObjectui64vEXT", "GL_EXT_disjoint_timer_query");
    LoadFallback(glGetQueryObjectuiv, "glGetQueryObjectuivEXT", queryExtension);
    LoadFallback(glQueryCounter, "glQueryCounterNV", "GL_NV_timer_query");
    LoadFallback(glGetQueryObjectui64v, "glGetQueryObjectui64vNV", "GL_NV_timer_query");

    // Rows that need their extension reported.
    auto loadIf = [this](const char* extension, auto&&... rows) {
        // The result tells whether the extension is reported, not whether a function was found.
        // Where two extensions are chained with a negated loadIf, the second is therefore tried
        // only if the driver does not report the first, even when a lookup in the first came back
        // null. Rows are handled from left to right, and slots that are already filled are kept.
        if (!QueryExtension(extension))
            return false;
        (LoadFallback(*rows.first, rows.second, extension), ...);
        return true;
    };
    // Carries the address of the slot, so that LoadFallback writes the member itself and not a
    // copy in the pair.
    auto row = [](auto& slot, const char* name) { return std::make_pair(&slot, name); };

    loadIf("GL_OES_texture_3D", row(glTexImage3D, "glTexImage3DOES"), row(glTexSubImage3D, "glTexSubImage3DOES"));
    loadIf("GL_OES_vertex_array_object", row(glBindVertexArray, "glBindVertexArrayOES"),
           row(glDeleteVertexArrays, "glDeleteVertexArraysOES"), row(glGenVertexArrays, "glGenVertexArraysOES"));
    loadIf("GL_EXT_disjoint_timer_query", row(glGenQueries, "glGenQueriesEXT"));
    // The NV names are tried only on drivers that do not report the EXT extension.
    if (!loadIf("GL_EXT_draw_buffers", row(glDrawBuffers, "glDrawBuffersEXT")))
        loadIf("GL_NV_draw_buffers", row(glDrawBuffers, "glDrawBuffersNV"));
    loadIf("GL_NV_read_buffer", row(glReadBuffer, "glReadBufferNV"));
    loadIf("GL_NV_framebuffer_blit", row(glBlitFramebuffer, "glBlitFramebufferNV"));
    // ES 2's discard serves as invalidation: callers need not know which one
    // the driver has. On an ES 2 context the core name found in step 1 is
    // not usable: the library exports ES 3's functions whatever context is
    // current (Mesa's does), and ES 3's invalidation answers
    // GL_INVALID_OPERATION there, so at that level only the discard fills
    // the slot.
    if (level == 1)
        glInvalidateFramebuffer = nullptr;
    // Both functions take a target, a count and a list of attachments, so the discard fits the
    // slot. At level 1 the slot was just emptied and this row decides its value: without the
    // extension it stays null. At other levels a core pointer found in step 1 is kept.
    loadIf("GL_EXT_discard_framebuffer", row(glInvalidateFramebuffer, "glDiscardFramebufferEXT"));
    // Two names are given for the unmap slot; the EXT one is tried only if the OES one is not
    // found.
    loadIf("GL_EXT_map_buffer_range", row(glMapBufferRange, "glMapBufferRangeEXT"),
           row(glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT"), row(glUnmapBuffer, "glUnmapBufferOES"),
           row(glUnmapBuffer, "glUnmapBufferEXT"));
    loadIf("GL_OES_mapbuffer", row(glMapBuffer, "glMapBufferOES"), row(glUnmapBuffer, "glUnmapBufferOES"));
    loadIf("GL_OES_get_program_binary", row(glGetProgramBinary, "glGetProgramBinaryOES"),
           row(glProgramBinary, "glProgramBinaryOES"));
    // The two draw functions are listed together so that both are looked up under the same
    // extension.
    if (!loadIf("GL_OES_draw_elements_base_vertex", row(glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES"),
                row(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES")))
        loadIf("GL_EXT_draw_elements_base_vertex", row(glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT"),
               row(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT"));
    if (!loadIf("GL_ARB_sparse_texture", row(glTexPageCommitment, "glTexPageCommitmentARB")))
        loadIf("GL_EXT_sparse_texture", row(glTexPageCommitment, "glTexPageCommitmentEXT"));
    loadIf("GL_EXT_texture_storage", row(glTexStorage2D, "glTexStorage2DEXT"), row(glTexStorage3D, "glTexStorage3DEXT"));
    if (!loadIf("GL_KHR_blend_equation_advanced", row(glBlendBarrier, "glBlendBarrierKHR")))
        loadIf("GL_NV_blend_equation_advanced", row(glBlendBarrier, "glBlendBarrierNV"));

    // 3. Nothing fails here: a function that stays null is never called,
    // because every caller first tests the capability detected from the same
    // extensions and level.
}

// Answers false for a null name, before the first Init and after the object behind g_ApiGLES is
// destroyed, so callers need no check of their own.
bool TavixHasGLESExtension(const char* name)
{
    return g_ApiGLES != nullptr && name != nullptr && g_ApiGLES->QueryExtension(name);
}

// The command line argument makes every extension look absent. It also acts during loading: loadIf
// then skips its rows and LookupEntry is left with the plain lookup.
bool ApiGLES::QueryExtension(const char* name) const
{
    if (name == nullptr || name[0] == '\0' || HasCommandLineArgument("no-extensions"))
        return false;
    // Level 1 is ES 2, which has no glGetStringi and lists its extensions in one blank-separated
    // string.
    if (m_Caps->gles.featureLevel == 1)
    {
        const char* extensions = GetDriverString(3);
        return extensions != nullptr && ContainsWholeEntry(extensions, name);
    }
    if (glGetStringi == nullptr)
        return false;
    // The count and names are asked of the driver on every call and nothing is cached, so a query
    // costs a walk over the list. A count of 0 skips the loop and answers false.
    const GLint count = GetInteger(GL_NUM_EXTENSIONS);
    for (GLint index = 0; index < count; ++index)
    {
        // One entry at a time arrives here, so a plain comparison is enough and no whole-entry
        // search is needed.
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(index)));
        if (extension != nullptr && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

// Does not look at the no-extensions argument, so it may list names for which QueryExtension
// answers false.
std::string ApiGLES::GetExtensionString() const
{
    if (m_Caps->gles.featureLevel == 1)
    {
        const char* extensions = GetDriverString(3);
        return extensions != nullptr ? std::string(extensions) : std::string();
    }
    std::string result;
    if (glGetStringi == nullptr)
        return result;
    const GLint count = GetInteger(GL_NUM_EXTENSIONS);
    for (GLint index = 0; index < count; ++index)
    {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(index)));
        // The blank goes before the entry, so "A" and "B" give " A B" with a leading blank, and a
        // null entry leaves just its blank.
        result += ' ';
        if (extension != nullptr)
            result += extension;
    }
    return result;
}

// Relies on GL_VENDOR, GL_RENDERER, GL_VERSION and GL_EXTENSIONS being consecutive values: 0x1F00
// + 2 is 0x1F02, the version. An index outside 0 to 3, or an unloaded glGetString, gives null.
const char* ApiGLES::GetDriverString(int32_t index) const
{
    if (index < 0 || index > 3 || glGetString == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(glGetString(GLenum(GL_VENDOR + index)));
}

// Kind 0 hands queued commands to the driver without waiting, kind 1 blocks until they are
// finished, and other values do nothing.
void ApiGLES::Submit(int32_t kind)
{
    if (kind == 0)
        glFlush();
    else if (kind == 1)
        glFinish();
}

// For names that yield a single integer: there is room for one value, and a name that returns
// several would write past it. An unloaded glGetIntegerv gives 0, which QueryExtension sees as an
// empty list.
int32_t ApiGLES::GetInteger(GLenum name) const
{
    // A context that lacks the name leaves the output alone.
    GLint value = 0;
    if (glGetIntegerv != nullptr)
        glGetIntegerv(name, &value);
    return value;
}

// Does nothing when no label support was detected. A negative length means that the text is
// null-terminated; the KHR form takes it unchanged, while the EXT form gets 0, so -1 becomes 0
// there and 5 stays 5.
void ApiGLES::ObjectLabel(ObjectLabelKindGLES kind, GLuint name, GLsizei length, const char* text)
{
    if (!m_Caps->gles.hasDebugLabel)
        return;
    const GLenum glKind = m_Translate->GetObjectLabelKind(kind);
    // The flag alone picks the form: if KHR was detected but its slot is null, the label is
    // dropped and the EXT function is not tried.
    if (m_Caps->gles.hasDebugKHR)
    {
        if (glObjectLabel != nullptr)
            glObjectLabel(glKind, name, length, text);
    }
    else if (glLabelObjectEXT != nullptr)
        glLabelObjectEXT(glKind, name, length < 0 ? 0 : length, text);  // the EXT form marks terminated text with 0
}

// When labels are unsupported or the chosen slot is null, length and text are left untouched, so
// the caller should set them beforehand. The size needs no conversion between the two forms,
// because it is the capacity of the buffer and not a text length.
void ApiGLES::GetObjectLabel(ObjectLabelKindGLES kind, GLuint name, GLsizei bufferSize, GLsizei* length, char* text)
{
    if (!m_Caps->gles.hasDebugLabel)
        return;
    const GLenum glKind = m_Translate->GetObjectLabelKind(kind);
    if (m_Caps->gles.hasDebugKHR)
    {
        if (glGetObjectLabel != nullptr)
            glGetObjectLabel(glKind, name, bufferSize, length, text);
    }
    else if (glGetObjectLabelEXT != nullptr)
        glGetObjectLabelEXT(glKind, name, bufferSize, length, text);
}
