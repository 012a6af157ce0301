// The Mesa GL suite: one headless context for the whole process, of the ES
// version the variant asks for.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CommandLine.h"
#include "tests/GfxDevice/opengles/mesa/MesaTestSupport.h"
#include "tests/GfxDevice/opengles/support/HeadlessContextGLES.h"

namespace
{
// Returning 0 reports no characters written and drops the text, so detection output stays out of
// the test log.
int QuietConsole(int32_t, const char*, va_list) { return 0; }
}

MesaVariant GetMesaVariant()
{
    // The environment is checked before the options: "2.0" selects level 1 even with
    // "-force-clamped" present, while a value such as "3.0" falls through to the command line.
    const char* override = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    if (override != nullptr && std::strncmp(override, "2.", 2) == 0)
        return MesaVariant::kLevel1;
    if (HasCommandLineArgument("no-extensions"))
        return MesaVariant::kNoExtensions;
    if (HasCommandLineArgument("force-clamped"))
        return MesaVariant::kClamped;
    return MesaVariant::kLevel2;
}

int32_t GetMesaVariantLevel() { return GetMesaVariant() == MesaVariant::kLevel1 ? 1 : 2; }

int main(int argc, char** argv)
{
    InitializeMemory();
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has by now removed the flags it recognises from argv, so the engine's parser
    // sees the rest.
    ParseCommandLine(argc, argv);
    // Detection prints the driver texts and the extension list.
    SetConsoleHook(&QuietConsole);
    int result = 1;
    {
        // The inner block ends the context's life before the hook is removed and memory is cleaned
        // up. Without a valid context no test runs and result keeps its initial 1, so the process
        // reports failure.
        HeadlessContextGLES context(GetMesaVariantLevel() == 1 ? 2 : 3);
        if (context.IsValid())
            result = RUN_ALL_TESTS();
        else
            std::fprintf(stderr, "No headless GLES context (EGL surfaceless platform of Mesa)\n");
    }
    SetConsoleHook(nullptr);
    CleanupMemory();
    return result;
}
