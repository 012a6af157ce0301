#pragma once
// Shared pieces of the shader tests: the active colour space for the
// lifetime of a scope, and property names by text (the suite keeps the
// name table for the whole run, ShaderTestSupport.cpp).

#include <cstdint>

#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

class ColorSpaceScope
{
public:
    explicit ColorSpaceScope(bool linear)
    {
        s_Linear = linear;
        Seam<ModuleInterfaceSeams>().desiredColorSpace = &Query;
    }
    ~ColorSpaceScope() { Seam<ModuleInterfaceSeams>().desiredColorSpace = nullptr; }

private:
    static int32_t Query() { return s_Linear ? 1 : 0; }
    static inline bool s_Linear = false;
};

inline int32_t Name(const char* text)
{
    return InternShaderPropertyName(text);
}
