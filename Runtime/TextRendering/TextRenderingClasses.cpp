#include "Runtime/TextRendering/TextRenderingClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontEngine.h"

void RegisterTextRenderingClasses()
{
    AddClassRegistration<Font>(&InitFontEngine, nullptr, &ShutdownFontEngine);
}
