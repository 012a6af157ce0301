// Shader text pieces: render queue names and keyword-set text. Input: the
// text (up to the first zero byte). Each input starts from a fresh keyword
// registry. A set read from text must read back unchanged from its own
// text form.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Silenced = [] {
        SetConsoleHook(&DropConsoleLine);
        return true;
    }();
    (void)s_Silenced;

    const std::string text(reinterpret_cast<const char*>(data), size);

    int32_t queue = 0x5a5a;
    if (!ParseShaderQueue(text.c_str(), queue) && queue != 0x5a5a)
        abort();

    ShaderKeywordRegistry::Destroy();
    ShaderKeywordRegistry::Create();
    const ShaderKeywordSet set = ShaderKeywordSet::FromString(text.c_str());
    const std::string written = set.ToString();
    if (ShaderKeywordSet::FromString(written.c_str()) != set || set.Count() > kMaxShaderKeywords)
        abort();
    if (GetShaderKeywordCount() > kMaxShaderKeywords)
        abort();
    return 0;
}
