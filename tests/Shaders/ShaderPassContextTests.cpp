/*
 * Checks that the default pass context is one shared object and that CopyFrom carries its keywords
 * but not its stencil flag.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
TEST(ShaderPassContext, GlobalContextStartsEmptyAndCopiesSaveAndRestore)
{
    ShaderPassContext& global = GetDefaultPassContext();
    EXPECT_EQ(&global, &GetDefaultPassContext());
    EXPECT_TRUE(global.keywords.IsEmpty());
    EXPECT_TRUE(global.applyPassStencil);

    ShaderPassContext saved;
    saved.CopyFrom(global);
    global.keywords.Enable(kKeywordFogExp);
    global.applyPassStencil = false;
    global.CopyFrom(saved);
    EXPECT_TRUE(global.keywords.IsEmpty());
    EXPECT_FALSE(global.applyPassStencil); // the stencil flag is not part of a copy
    // CopyFrom leaves the flag alone, so it is reset by hand for later users.
    global.applyPassStencil = true;
}
}
