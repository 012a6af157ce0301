#include "tests/GfxDevice/opengles/support/ScriptedDriverGLES.h"

#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ProcAddressGLES.h"
#include "tests/GfxDevice/opengles/support/GLCallFormat.h"

namespace
{
ScriptedDriverGLES* s_Current = nullptr;

// Suffixes of the fallback names; variant 0 is the unsuffixed name.
const char* const kSuffixes[] = {"", "EXT", "OES", "KHR", "ARB", "NV", "IMG", "APPLE"};
constexpr int kVariantCount = 8;

void Record(std::string call)
{
    if (s_Current != nullptr)
        s_Current->calls.push_back(std::move(call));
}

template<class T>
struct SlotType;
template<class C, class F>
struct SlotType<F C::*>
{
    using Type = F;
};

template<auto Slot, int Variant, class F = typename SlotType<decltype(Slot)>::Type>
struct Stub;

template<auto Slot, int Variant, class R, class... A>
struct Stub<Slot, Variant, R (*)(A...)>
{
    static inline const char* s_Name = nullptr;
    static R Call(A... args)
    {
        Record(FormatGLCall(s_Name, args...));
        if constexpr (!std::is_void_v<R>)
            return R();
    }
};

template<auto Slot>
struct StubFactory
{
    template<int Variant>
    static void* One(const char* name)
    {
        using S = Stub<Slot, Variant>;
        S::s_Name = name;
        return reinterpret_cast<void*>(&S::Call);
    }
    template<int... Variants>
    static void* Pick(int variant, const char* name, std::integer_sequence<int, Variants...>)
    {
        void* result = nullptr;
        ((variant == Variants ? (result = One<Variants>(name), 0) : 0), ...);
        return result;
    }
    static void* Make(int variant, const char* name)
    {
        return Pick(variant, name, std::make_integer_sequence<int, kVariantCount>());
    }
};

struct EntryStubs
{
    const char* name;
    void* (*make)(int variant, const char* name);
};

#define TAVIX_SCRIPTED_ENTRY(name, result, params) {#name, &StubFactory<&EntryPointsGLES::name>::Make},
const EntryStubs kEntries[] = {TAVIX_GLES_ENTRIES(TAVIX_SCRIPTED_ENTRY)};
#undef TAVIX_SCRIPTED_ENTRY

#define TAVIX_SCRIPTED_CORE_NAME(name, result, params) #name,
const char* const kCoreNames[] = {TAVIX_GLES_CORE_ENTRIES(TAVIX_SCRIPTED_CORE_NAME)};
#undef TAVIX_SCRIPTED_CORE_NAME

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
    ScriptedDriverGLES* driver = s_Current;
    if (driver == nullptr || !driver->answersStrings)
        return nullptr;
    const std::string* text = nullptr;
    static thread_local std::string s_Joined;
    switch (name)
    {
        case GL_VENDOR: text = &driver->vendor; break;
        case GL_RENDERER: text = &driver->renderer; break;
        case GL_VERSION: text = &driver->version; break;
        case GL_EXTENSIONS:
            s_Joined.clear();
            for (const std::string& extension : driver->extensions)
                s_Joined += (s_Joined.empty() ? "" : " ") + extension;
            text = &s_Joined;
            break;
        default: return nullptr;
    }
    return reinterpret_cast<const GLubyte*>(text->c_str());
}

const GLubyte* ScriptedGetStringi(GLenum name, GLuint index)
{
    Record(FormatGLCall("glGetStringi", name, index));
    ScriptedDriverGLES* driver = s_Current;
    if (driver == nullptr || name != GL_EXTENSIONS || index >= driver->extensions.size())
        return nullptr;
    return reinterpret_cast<const GLubyte*>(driver->extensions[index].c_str());
}

void ScriptedGetIntegerv(GLenum name, GLint* value)
{
    Record(FormatGLCall("glGetIntegerv", name, value));
    ScriptedDriverGLES* driver = s_Current;
    if (driver == nullptr || value == nullptr)
        return;
    if (name == GL_NUM_EXTENSIONS)
    {
        *value = GLint(driver->extensions.size());
        return;
    }
    const auto found = driver->integers.find(name);
    if (found != driver->integers.end())
        *value = found->second;
}
}

ScriptedDriverGLES::ScriptedDriverGLES()
{
    for (const char* name : kCoreNames)
        m_Exported.insert(name);
    s_Current = this;
    GLProcLookupsGLES lookups;
    lookups.exported = &ScriptedDriverGLES::ExportedLookup;
    lookups.extension = &ScriptedDriverGLES::LoaderLookup;
    SetGLProcLookups(&lookups);
}

ScriptedDriverGLES::~ScriptedDriverGLES()
{
    SetGLProcLookups(nullptr);
    s_Current = nullptr;
}

ScriptedDriverGLES* ScriptedDriverGLES::Current() { return s_Current; }

void* ScriptedDriverGLES::FunctionFor(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const std::string requested = name;
    if (requested == "glGetString")
        return reinterpret_cast<void*>(&ScriptedGetString);
    if (requested == "glGetStringi")
        return reinterpret_cast<void*>(&ScriptedGetStringi);
    if (requested == "glGetIntegerv")
        return reinterpret_cast<void*>(&ScriptedGetIntegerv);
    // Names are kept for the stubs' logs: the function lives as long as the
    // process, so its name must too.
    static std::set<std::string> s_Names;
    const char* keptName = s_Names.insert(requested).first->c_str();
    if (const EntryStubs* entry = FindEntry(requested))
        return entry->make(0, keptName);
    if (requested == "glDiscardFramebufferEXT")
        return FindEntry("glInvalidateFramebuffer")->make(1, keptName);
    for (int variant = 1; variant < kVariantCount; ++variant)
    {
        const size_t suffix = std::strlen(kSuffixes[variant]);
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
    ScriptedDriverGLES* driver = s_Current;
    if (driver == nullptr)
        return nullptr;
    driver->exportedLookups.push_back(name);
    return driver->m_Exported.count(name) != 0 ? FunctionFor(name) : nullptr;
}

void* ScriptedDriverGLES::LoaderLookup(const char* name)
{
    ScriptedDriverGLES* driver = s_Current;
    if (driver == nullptr)
        return nullptr;
    driver->loaderLookups.push_back(name);
    return driver->m_Loader.count(name) != 0 ? FunctionFor(name) : nullptr;
}

std::vector<std::string> ScriptedDriverGLES::CallsStartingWith(const char* prefix) const
{
    std::vector<std::string> result;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            result.push_back(call);
    return result;
}
