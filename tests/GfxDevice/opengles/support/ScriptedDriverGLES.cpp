/*
 * Answers GL name lookups with stub functions that log their calls and reply from a
 * ScriptedDriverGLES object's data. The constructor installs two lookups, one for exported names
 * and one for the extension loader; both note the name, check their own set and get the function
 * from FunctionFor. That picks a hand-written function where an answer is needed, otherwise a
 * generated stub for the entry and suffix. All of them reach the driver through
 * s_CurrentScriptedDriver, so one driver at a time can be in use.
 */
#include "tests/GfxDevice/opengles/support/ScriptedDriverGLES.h"

#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ProcAddressGLES.h"
#include "tests/GfxDevice/opengles/support/GLCallFormat.h"

namespace
{
// GL functions carry no user pointer, so the stubs find their driver here. It is null when no
// driver lives; stubs called then log nothing and return defaults.
ScriptedDriverGLES* s_CurrentScriptedDriver = nullptr;

// Suffixes of the fallback names; variant 0 is the unsuffixed name.
const char* const kSuffixes[] = {"", "EXT", "OES", "KHR", "ARB", "NV", "IMG", "APPLE"};
// Must equal the number of kSuffixes entries: FunctionFor loops up to it, and StubFactory
// generates one stub for each variant below it.
constexpr int kVariantCount = 8;

void Record(std::string call)
{
    if (s_CurrentScriptedDriver != nullptr)
        s_CurrentScriptedDriver->calls.push_back(std::move(call));
}

template<auto Slot, int Variant, class F = typename EntrySlotGLES<decltype(Slot)>::Function>
struct Stub;

// Slot and Variant are both template arguments, so each pair has its own Call and its own s_Name.
// That is what makes an EXT function distinct from the core one.
template<auto Slot, int Variant, class R, class... A>
struct Stub<Slot, Variant, R (*)(A...)>
{
    static inline const char* s_Name = nullptr;
    static R Call(A... args)
    {
        Record(FormatGLCall(s_Name, args...));
        // A void function has nothing to return; for other types R() gives zero, null or GL_FALSE.
        if constexpr (!std::is_void_v<R>)
            return R();
    }
};

// Turns a variant known only at run time into the template argument Stub needs, by generating all
// variants and choosing one.
template<auto Slot>
struct StubFactory
{
    template<int Variant>
    static void* One(const char* name)
    {
        using S = Stub<Slot, Variant>;
        // The name is stored per stub, not per request, so a stub logs under the name it was last
        // handed out for.
        S::s_Name = name;
        return reinterpret_cast<void*>(&S::Call);
    }
    template<int... Variants>
    static void* Pick(int variant, const char* name, std::integer_sequence<int, Variants...>)
    {
        // The fold compares each index in turn, and just the matching one runs One. For variant 2
        // only One<2> sets a name; a variant outside the range leaves the result null.
        void* result = nullptr;
        ((variant == Variants ? (result = One<Variants>(name), 0) : 0), ...);
        return result;
    }
    static void* Make(int variant, const char* name)
    {
        return Pick(variant, name, std::make_integer_sequence<int, kVariantCount>());
    }
};

// Pairs an entry name with its factory. Make has the same plain signature for every slot, so
// factories of different types fit in one table.
struct EntryStubs
{
    const char* name;
    void* (*make)(int variant, const char* name);
};

#define TAVIX_SCRIPTED_ENTRY(name, result, params) {#name, &StubFactory<&EntryPointsGLES::name>::Make},
const EntryStubs kEntries[] = {TAVIX_GLES_ENTRIES(TAVIX_SCRIPTED_ENTRY)};
#undef TAVIX_SCRIPTED_ENTRY

#define TAVIX_SCRIPTED_CORE_NAME(name, result, params) #name,
// Names only, from the core list; the constructor exports these, so other entries stay hidden
// until a test adds them.
const char* const kCoreNames[] = {TAVIX_GLES_CORE_ENTRIES(TAVIX_SCRIPTED_CORE_NAME)};
#undef TAVIX_SCRIPTED_CORE_NAME

// Exact match or null. The result points into a static table and stays valid.
const EntryStubs* FindEntry(const std::string& name)
{
    for (const EntryStubs& entry : kEntries)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

const GLubyte* ScriptedGetString(GLenum name)
{
    Record(FormatGLCall("glGetString", name));
    ScriptedDriverGLES* driver = s_CurrentScriptedDriver;
    if (driver == nullptr || !driver->answersStrings)
        return nullptr;
    const std::string* text = nullptr;
    // Static so that the returned pointer outlives the call; the next GL_EXTENSIONS query rewrites
    // it. The other texts point straight into the driver's strings.
    static thread_local std::string s_Joined;
    switch (name)
    {
        case GL_VENDOR: text = &driver->vendor; break;
        case GL_RENDERER: text = &driver->renderer; break;
        case GL_VERSION: text = &driver->version; break;
        case GL_EXTENSIONS:
            s_Joined.clear();
            // The blank goes before each extension except the first: "A" and "B" become "A B",
            // with none at the end.
            for (const std::string& extension : driver->extensions)
                s_Joined += (s_Joined.empty() ? "" : " ") + extension;
            text = &s_Joined;
            break;
        default: return nullptr;
    }
    return reinterpret_cast<const GLubyte*>(text->c_str());
}

// Does not look at answersStrings, which silences glGetString only. An index at or past the end
// gives null.
const GLubyte* ScriptedGetStringi(GLenum name, GLuint index)
{
    Record(FormatGLCall("glGetStringi", name, index));
    ScriptedDriverGLES* driver = s_CurrentScriptedDriver;
    if (driver == nullptr || name != GL_EXTENSIONS || index >= driver->extensions.size())
        return nullptr;
    return reinterpret_cast<const GLubyte*>(driver->extensions[index].c_str());
}

void ScriptedGetIntegerv(GLenum name, GLint* value)
{
    Record(FormatGLCall("glGetIntegerv", name, value));
    ScriptedDriverGLES* driver = s_CurrentScriptedDriver;
    if (driver == nullptr || value == nullptr)
        return;
    // Counted from the list itself, so it agrees with what glGetStringi can return; a
    // GL_NUM_EXTENSIONS entry in integers is not consulted.
    if (name == GL_NUM_EXTENSIONS)
    {
        *value = GLint(driver->extensions.size());
        return;
    }
    const auto found = driver->integers.find(name);
    if (found != driver->integers.end())
        *value = found->second;
}

// All object kinds draw from one counter, so a texture and a buffer never get the same name by
// accident. Starting at 1, generating three textures gives 1, 2, 3 and a following glCreateShader
// gives 4.
void GenerateNames(GLsizei count, GLuint* names, bool vertexArrays = false)
{
    ScriptedDriverGLES* driver = s_CurrentScriptedDriver;
    if (driver == nullptr || names == nullptr)
        return;
    for (GLsizei i = 0; i < count; ++i)
    {
        names[i] = driver->nextName++;
        if (vertexArrays)
            driver->vertexArrays.insert(names[i]);
    }
}

// Shared by the object and format queries. A name missing from parameters leaves the output as the
// caller set it.
void AnswerParameter(GLenum name, GLint* value)
{
    ScriptedDriverGLES* driver = s_CurrentScriptedDriver;
    if (driver == nullptr || value == nullptr)
        return;
    const auto found = driver->parameters.find(name);
    if (found != driver->parameters.end())
        *value = found->second;
}

// The log entry is written before the names are generated, and shows the array as "ptr" or "null",
// not its contents.
#define TAVIX_SCRIPTED_GEN(function)                        \
    void Scripted_##function(GLsizei count, GLuint* names)  \
    {                                                       \
        Record(FormatGLCall(#function, count, names));      \
        GenerateNames(count, names);                        \
    }
TAVIX_SCRIPTED_GEN(glGenBuffers)
TAVIX_SCRIPTED_GEN(glGenTextures)
TAVIX_SCRIPTED_GEN(glGenFramebuffers)
TAVIX_SCRIPTED_GEN(glGenRenderbuffers)
TAVIX_SCRIPTED_GEN(glGenSamplers)
TAVIX_SCRIPTED_GEN(glGenQueries)
TAVIX_SCRIPTED_GEN(glGenTransformFeedbacks)
#undef TAVIX_SCRIPTED_GEN

void Scripted_glGenVertexArrays(GLsizei count, GLuint* names)
{
    Record(FormatGLCall("glGenVertexArrays", count, names));
    GenerateNames(count, names, true);
}

// Erasing a name that is not in the set does nothing, so zero and repeated names are harmless
// here.
void Scripted_glDeleteVertexArrays(GLsizei count, const GLuint* names)
{
    Record(FormatGLCall("glDeleteVertexArrays", count, names));
    if (s_CurrentScriptedDriver != nullptr && names != nullptr)
        for (GLsizei i = 0; i < count; ++i)
            s_CurrentScriptedDriver->vertexArrays.erase(names[i]);
}

// A name counts from glGenVertexArrays on, with no bind needed, until it is deleted.
GLboolean Scripted_glIsVertexArray(GLuint name)
{
    Record(FormatGLCall("glIsVertexArray", name));
    return s_CurrentScriptedDriver != nullptr && s_CurrentScriptedDriver->vertexArrays.count(name) != 0 ? GL_TRUE : GL_FALSE;
}

// The type is logged but not checked. Without a driver the result is 0, which is GL's value for
// failure.
GLuint Scripted_glCreateShader(GLenum type)
{
    Record(FormatGLCall("glCreateShader", type));
    return s_CurrentScriptedDriver != nullptr ? s_CurrentScriptedDriver->nextName++ : 0;
}

GLuint Scripted_glCreateProgram()
{
    Record(FormatGLCall("glCreateProgram"));
    return s_CurrentScriptedDriver != nullptr ? s_CurrentScriptedDriver->nextName++ : 0;
}

// One status serves all targets and framebuffers; a test changes framebufferStatus to play an
// incomplete one.
GLenum Scripted_glCheckFramebufferStatus(GLenum target)
{
    Record(FormatGLCall("glCheckFramebufferStatus", target));
    return s_CurrentScriptedDriver != nullptr ? s_CurrentScriptedDriver->framebufferStatus : GLenum(GL_FRAMEBUFFER_COMPLETE);
}

void Scripted_glGetTexParameteriv(GLenum target, GLenum name, GLint* value)
{
    Record(FormatGLCall("glGetTexParameteriv", target, name, value));
    AnswerParameter(name, value);
}

// The shader name is only logged. Setting parameters[GL_COMPILE_STATUS] to GL_TRUE therefore makes
// every shader report success.
void Scripted_glGetShaderiv(GLuint shader, GLenum name, GLint* value)
{
    Record(FormatGLCall("glGetShaderiv", shader, name, value));
    AnswerParameter(name, value);
}

void Scripted_glGetProgramiv(GLuint program, GLenum name, GLint* value)
{
    Record(FormatGLCall("glGetProgramiv", program, name, value));
    AnswerParameter(name, value);
}

void Scripted_glGetInternalformativ(GLenum target, GLenum format, GLenum name, GLsizei count, GLint* value)
{
    Record(FormatGLCall("glGetInternalformativ", target, format, name, count, value));
    // GL writes at most count values, so a count of 0 must leave the output untouched. Only the
    // first value is ever filled.
    if (count > 0)
        AnswerParameter(name, value);
}

void Scripted_glGetFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum name, GLint* value)
{
    Record(FormatGLCall("glGetFramebufferAttachmentParameteriv", target, attachment, name, value));
    AnswerParameter(name, value);
}

struct SpecialFunction
{
    const char* name;
    void* function;
};

#define TAVIX_SPECIAL(function) {#function, reinterpret_cast<void*>(&Scripted_##function)}
// Matched by exact name before the generated stubs. A suffixed form such as glGenVertexArraysOES
// does not match here, so at best it gets a generated stub, which logs but writes no names.
const SpecialFunction kSpecialFunctions[] = {
    {"glGetString", reinterpret_cast<void*>(&ScriptedGetString)},
    {"glGetStringi", reinterpret_cast<void*>(&ScriptedGetStringi)},
    {"glGetIntegerv", reinterpret_cast<void*>(&ScriptedGetIntegerv)},
    TAVIX_SPECIAL(glGenBuffers),
    TAVIX_SPECIAL(glGenTextures),
    TAVIX_SPECIAL(glGenFramebuffers),
    TAVIX_SPECIAL(glGenRenderbuffers),
    TAVIX_SPECIAL(glGenSamplers),
    TAVIX_SPECIAL(glGenQueries),
    TAVIX_SPECIAL(glGenTransformFeedbacks),
    TAVIX_SPECIAL(glGenVertexArrays),
    TAVIX_SPECIAL(glDeleteVertexArrays),
    TAVIX_SPECIAL(glIsVertexArray),
    TAVIX_SPECIAL(glCreateShader),
    TAVIX_SPECIAL(glCreateProgram),
    TAVIX_SPECIAL(glCheckFramebufferStatus),
    TAVIX_SPECIAL(glGetTexParameteriv),
    TAVIX_SPECIAL(glGetShaderiv),
    TAVIX_SPECIAL(glGetProgramiv),
    TAVIX_SPECIAL(glGetInternalformativ),
    TAVIX_SPECIAL(glGetFramebufferAttachmentParameteriv),
};
#undef TAVIX_SPECIAL
}

ScriptedDriverGLES::ScriptedDriverGLES()
{
    for (const char* name : kCoreNames)
        m_Exported.insert(name);
    // Set before the lookups are installed, since both of them read it.
    s_CurrentScriptedDriver = this;
    GLProcLookupsGLES lookups;
    lookups.exported = &ScriptedDriverGLES::ExportedLookup;
    lookups.extension = &ScriptedDriverGLES::LoaderLookup;
    SetGLProcLookups(&lookups);
}

ScriptedDriverGLES::~ScriptedDriverGLES()
{
    // The lookups are removed before the pointer is cleared, the reverse of the constructor.
    // Function pointers already handed out can still be called; they then find no driver.
    SetGLProcLookups(nullptr);
    s_CurrentScriptedDriver = nullptr;
}

ScriptedDriverGLES* ScriptedDriverGLES::Current() { return s_CurrentScriptedDriver; }

// Tries the hand-written functions, then an exact entry name, then the suffixed forms. It does not
// ask whether the name is exported; the two lookups check that first.
void* ScriptedDriverGLES::FunctionFor(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const std::string requested = name;
    for (const SpecialFunction& special : kSpecialFunctions)
        if (requested == special.name)
            return special.function;
    // Names are kept for the stubs' logs: the function lives as long as the
    // process, so its name must too.
    static std::set<std::string> s_Names;
    // Set nodes do not move when others are inserted, so the pointer stays valid, and asking for
    // the same name again gives the same text.
    const char* keptName = s_Names.insert(requested).first->c_str();
    if (const EntryStubs* entry = FindEntry(requested))
        return entry->make(0, keptName);
    // Removing EXT from this name does not give glInvalidateFramebuffer, so the suffix search
    // could not find that slot. Variant 1 is EXT.
    if (requested == "glDiscardFramebufferEXT")
        return FindEntry("glInvalidateFramebuffer")->make(1, keptName);
    for (int variant = 1; variant < kVariantCount; ++variant)
    {
        const size_t suffix = std::strlen(kSuffixes[variant]);
        // The name must be longer than the suffix so that something is left to look up. For
        // glMapBufferRangeEXT, 19 characters, the last 3 match variant 1 and the first 16,
        // glMapBufferRange, are searched as an entry.
        if (requested.size() > suffix && requested.compare(requested.size() - suffix, suffix, kSuffixes[variant]) == 0)
        {
            if (const EntryStubs* entry = FindEntry(requested.substr(0, requested.size() - suffix)))
                return entry->make(variant, keptName);
        }
    }
    return nullptr;
}

void* ScriptedDriverGLES::ExportedLookup(const char* name)
{
    ScriptedDriverGLES* driver = s_CurrentScriptedDriver;
    if (driver == nullptr)
        return nullptr;
    // Noted before the check, so tests also see names that were asked for and refused.
    driver->exportedLookups.push_back(name);
    return driver->m_Exported.count(name) != 0 ? FunctionFor(name) : nullptr;
}

void* ScriptedDriverGLES::LoaderLookup(const char* name)
{
    ScriptedDriverGLES* driver = s_CurrentScriptedDriver;
    if (driver == nullptr)
        return nullptr;
    driver->loaderLookups.push_back(name);
    // Separate from m_Exported: a name given only to the loader is null in the exported lookup,
    // and the other way round.
    return driver->m_Loader.count(name) != 0 ? FunctionFor(name) : nullptr;
}

// The prefix is compared as plain text, so "glBindBuffer" also collects glBindBufferBase;
// "glBindBuffer(" narrows it to the one function.
std::vector<std::string> ScriptedDriverGLES::CallsStartingWith(const char* prefix) const
{
    std::vector<std::string> result;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            result.push_back(call);
    return result;
}
