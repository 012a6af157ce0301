/*
 * Replaces the non-null entry points of an ApiGLES with typed trampolines that log each call as
 * text and then run the saved driver function. The table is copied before it is patched, and the
 * destructor copies it back, so the API object must outlive the recorder. Trampolines are plain
 * static functions and find their recorder through s_Current, which is why a second one aborts.
 */
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/GfxDevice/opengles/support/GLCallFormat.h"

namespace
{
GLCallRecorderGLES* s_Current = nullptr;

// One trampoline per entry of the list.
template<auto Slot, class F = typename EntrySlotGLES<decltype(Slot)>::Function>
struct Trampoline;

// Splitting the slot's pointer type into R and A gives Call the slot's exact signature, so it can
// be stored there without a cast.
template<auto Slot, class R, class... A>
struct Trampoline<Slot, R (*)(A...)>
{
    static inline const char* s_Name = nullptr;
    static R Call(A... args)
    {
        GLCallRecorderGLES* recorder = s_Current;
        if (recorder->recording)
            recorder->calls.push_back(FormatGLCall(s_Name, args...));
        // Calls through the saved copy; the API's own slot now holds this trampoline and would
        // recurse.
        return (recorder->GetDriver().*Slot)(args...);
    }
};
}

GLCallRecorderGLES::GLCallRecorderGLES(ApiGLES& api) : m_Api(api), m_Driver(static_cast<EntryPointsGLES&>(api))
{
    if (s_Current != nullptr)
    {
        std::fprintf(stderr, "GLCallRecorderGLES: one recorder at a time\n");
        std::abort();
    }
    s_Current = this;
// Expanded once per entry of the list. The name is set before the slot is switched, so no call is
// logged without one.
#define TAVIX_RECORD_ENTRY(name, result, params)                   \
    if (api.name != nullptr)                                       \
    {                                                              \
        Trampoline<&EntryPointsGLES::name>::s_Name = #name;        \
        api.name = &Trampoline<&EntryPointsGLES::name>::Call;      \
    }
    TAVIX_GLES_ENTRIES(TAVIX_RECORD_ENTRY)
#undef TAVIX_RECORD_ENTRY
}

GLCallRecorderGLES::~GLCallRecorderGLES()
{
    // The cast limits the assignment to the entry table; the rest of the API object's state is
    // kept.
    static_cast<EntryPointsGLES&>(m_Api) = m_Driver;
    s_Current = nullptr;
}

GLCallRecorderGLES* GLCallRecorderGLES::Current() { return s_Current; }

// With position 0, rfind can match only at the start of the text.
std::vector<std::string> GLCallRecorderGLES::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> result;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            result.push_back(call);
    return result;
}

int GLCallRecorderGLES::Count(const std::string& call) const
{
    return int(std::count(calls.begin(), calls.end(), call));
}

std::string GLCallRecorderGLES::Text() const
{
    std::string text;
    for (const std::string& call : calls)
        text += call + "\n";
    return text;
}
