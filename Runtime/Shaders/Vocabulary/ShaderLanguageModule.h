#pragma once
// Start-up and shutdown of the shader language, a run-time initialise and
// clean-up pair (after the property names, before the global pass
// context): start-up creates the keyword registry, the tag table and the
// parser's state stack; shutdown destroys them in the order state stack,
// keyword registry, tag table. Main thread.

#include "Runtime/Utilities/Seam.h"

// The parser's state stack lives with the parser, above this layer: it
// installs its create and destroy functions here (null: nothing to do).
TAVIX_SEAMS(ShaderParserStateHooks,
    void (*createStateStack)();
    void (*destroyStateStack)();
)

// What the registered pair runs; tests may call them directly.
void InitializeShaderLanguage();
void CleanupShaderLanguage();
