// The default GUI skin on the tool's data: "GameSkin/GameSkin.guiskin" of
// "tavix default resources" loads as a script object of GUISkin whose
// font is the built-in font and whose button style draws its background
// texture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/Tavix/HostGraphics.h"
#include "DataFolderBuilder.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIUtilityState.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "tests/Support/ConsoleToStandardError.h"

namespace
{
GfxDevice* CreateSkinTestRecordingDevice(GfxDeviceRenderer, int32_t level)
{
    // The renderer asked for is ignored and the device is made as kGfxRendererNull, so the skin
    // test runs on the same device whichever of the three entries start-up picks.
    return CreateRecordingGfxDevice(kGfxRendererNull, level);
}

// The managed object a field of the instance holds (null when none).
ScriptingObject* ReadSkinObjectField(ScriptingObject* instance, const char* name)
{
    ScriptingField* field = ScriptingClassGetField(ScriptingObjectGetClass(instance), name);
    if (field == nullptr)
        return nullptr;
    // The offset is added to the address of the instance itself, and the slot found there is read
    // as an object reference. This fits only fields of a reference type; a value-type field would
    // have its raw bytes taken for a pointer.
    return *reinterpret_cast<ScriptingObject**>(reinterpret_cast<char*>(instance) + ScriptingFieldGetOffset(field));
}

// What the loaded skin holds, printed for the test to match.
bool PrintDefaultSkin()
{
    MonoBehaviour* skin = dynamic_object_cast<MonoBehaviour>(GetDefaultGUISkinObject());
    ScriptingObject* instance = skin != nullptr ? skin->GetInstance() : nullptr;
    if (instance == nullptr)
    {
        std::fprintf(stderr, "skin: no script instance\n");
        return false;
    }
    // m_InstanceID of an engine object's wrapper, m_Ptr of a native handle's: both at 16.
    ScriptingObject* font = ReadSkinObjectField(instance, "m_Font");
    // A missing wrapper gives ID 0, which does not match the built-in font below and prints as
    // "other".
    const InstanceID fontID = font != nullptr ? *reinterpret_cast<InstanceID*>(reinterpret_cast<char*>(font) + 16) : 0;
    const Font* builtinFont = GetBuiltinResourceManager().GetResource<Font>("Arial.ttf");
    ScriptingObject* button = ReadSkinObjectField(instance, "m_Button");
    const GUIStyle* style =
        button != nullptr ? *reinterpret_cast<GUIStyle**>(reinterpret_cast<char*>(button) + 16) : nullptr;
    // The style refers to its background by instance ID, so a texture is found only while that
    // object is live. A null result prints as "(none)" with size 0x0 and makes the function answer
    // false.
    const Texture2D* background = style != nullptr ? dynamic_object_cast<Texture2D>(
                                                         FindLiveObject(style->m_Normal.background.instanceID))
                                                   : nullptr;
    // Missing pieces print as placeholders, so the line always comes out whole: without a style
    // the button is "(none)" and the border -1.
    std::fprintf(stderr, "skin %s \"%s\": font %s, button \"%s\" background %s %dx%d, border %d\n",
                 ScriptingClassGetName(ScriptingObjectGetClass(instance)), skin->GetName(),
                 builtinFont != nullptr && fontID == builtinFont->GetInstanceID() ? "built-in" : "other",
                 style != nullptr ? style->m_Name.c_str() : "(none)",
                 background != nullptr ? background->GetName() : "(none)",
                 background != nullptr ? background->GetDataWidth() : 0,
                 background != nullptr ? background->GetDataHeight() : 0, style != nullptr ? style->m_Border.left : -1);
    // Only the background decides the answer; a wrong font or border still returns true and is
    // caught by the test's pattern.
    return background != nullptr;
}

// Exit code 1 means the script runtime or the engine did not start, 2 that the skin had no
// instance or its button no background, and 0 that the line was printed with a background.
[[noreturn]] void StartAndPrintDefaultSkin(const std::string& applicationFolder)
{
    SetConsoleHook(&ConsoleToStandardError);
    const std::string dataFolder = applicationFolder + "/Data";
    const std::string managed = dataFolder + "/" + PlayerData::kManagedFolder;
    const char* argv[] = {"tavix_player"};
    int code = 1;
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    if (InitializeScriptRuntime(managed.c_str(), managed.c_str(), 1, argv))
    {
        TavixInitRuntime(1, argv);
        for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore})
            SetGfxDeviceFactory(renderer, &CreateSkinTestRecordingDevice);
        InstallHostGraphics();
        if (TavixInitApplication(dataFolder.c_str(), applicationFolder.c_str()) && TavixInitGraphics())
            code = PrintDefaultSkin() ? 0 : 2;
        // The script runtime was started by hand before TavixInitRuntime, so it is shut down by
        // hand after TavixCleanup: engine objects go while it still runs. The releases come last
        // so that those queued by finalizers during its shutdown are run too.
        TavixCleanup();
        ShutdownScriptRuntime();
        RunReleasesQueuedByFinalizers();
    }
    std::fprintf(stderr, "player exit %d\n", code);
    std::exit(code);
}
}

TEST(DefaultGUISkinStartup, TheDefaultSkinLoadsWithItsFontAndButtonBackground)
{
    const std::string folder = BuildApplicationFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(StartAndPrintDefaultSkin(folder), testing::ExitedWithCode(0),
                "skin GUISkin \"GameSkin\": font built-in, button \"Button\" background GameSkin/button.png 12x12, "
                "border 4\n(.|\n)*player exit 0");
    std::filesystem::remove_all(folder);
}
