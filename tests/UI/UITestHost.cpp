#include "tests/UI/UITestHost.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyboardOnScreen.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tests/ScriptApi/ManagedTests.h"

namespace
{
const int32_t kDefaultWidth = 640, kDefaultHeight = 480;
const float kDefaultDpi = 96.0f;

GfxDeviceGLES* s_Device;
// What canvases need to draw, made around each test.
ScreenManagerHeadless* s_HostScreen;
Shader* s_UIShader;
ScriptMapper* s_UIMapper;
int32_t s_Width, s_Height;
float s_Dpi = kDefaultDpi;
double s_Now;
bool s_InFrame;

double DrivenClock() { return s_Now; }

int QuietConsole(int32_t, const char*, va_list) { return 0; }

template<class T>
void ProduceManager(int32_t slot)
{
    SetManagerPtrInContext(slot, Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
}

void DestroyManager(int32_t slot)
{
    Object* manager = GetManagerFromContext(slot);
    SetManagerPtrInContext(slot, nullptr);
    Object::DestroySingleObject(manager);
}

// Every frame starts from a display cleared to transparent black, colour,
// depth and stencil: with no camera nothing else clears it, and an element
// that went away would still show the last frame's pixels.
void ClearDisplay()
{
    RenderSurfaceBase* color = TavixGetMainDisplayColorSurface();
    if (s_Device == nullptr || color == nullptr)
        return;
    GfxRenderTargetSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    setup.colorCount = 1;
    setup.depth = RenderSurfaceHandle(TavixGetMainDisplayDepthSurface());
    s_Device->SetRenderTargets(setup);
    s_Device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
}

void Frame(float seconds)
{
    s_Now += double(seconds);
    // As the player's frame entry: a keyboard opened since the last frame
    // is shown before this one, the touch events since then are published
    // once, and the display is made ready.
    ShowPendingOnScreenKeyboard();
    TavixUpdateTouches();
    ClearDisplay();
    s_InFrame = true;
    PlayerLoop();
    s_InFrame = false;
}

// TavixEngine.Screen, until the screen's own natives answer.
int32_t ScreenWidth() { return s_Width; }
int32_t ScreenHeight() { return s_Height; }
float ScreenDpi() { return s_Dpi; }

// TavixEngine.Tests.UITestHost
ScriptingBool Step(int32_t frames, float unscaledDeltaTime) { return StepUITestFrames(frames, unscaledDeltaTime); }

void ReadPixel(int32_t x, int32_t y, ColorRGBA32* pixel)
{
    ReadUITestPixel(x, y, *pixel);
}

ScriptingBool SetScreen(int32_t width, int32_t height, float dpi) { return SetUITestScreen(width, height, dpi); }

// The canvas layer's messages, as its classes will send them.
ScriptingBool SendEngineMessage(ScriptingObject* gameObject, ScriptingString* name)
{
    GameObject* go = dynamic_object_cast<GameObject>(ScriptingObjectGetCachedPtr(gameObject));
    const std::string text = name != nullptr ? ScriptingStringToUTF8(name) : std::string();
    const MessageIdentifier* messages[] = {&kOnRectTransformDimensionsChange, &kOnCanvasGroupChanged,
                                           &kOnCanvasHierarchyChanged};
    for (const MessageIdentifier* message : messages)
    {
        if (go != nullptr && text == message->messageName)
        {
            go->SendMessage(*message);
            return true;
        }
    }
    ErrorString(FormatString("UITestHost.SendEngineMessage: no game object, or \"%s\" is not a canvas message",
                             text.c_str()));
    return false;
}

ScreenManager* MakeHeadlessScreen()
{
    s_HostScreen = TAVIX_NEW(ScreenManagerHeadless, kMemManager)();
    s_HostScreen->SetScreenSize(s_Width, s_Height);
    return s_HostScreen;
}

int32_t RendererVertexCount(ScriptingObject* renderer)
{
    UI::CanvasRenderer* native = dynamic_object_cast<UI::CanvasRenderer>(ScriptingObjectGetCachedPtr(renderer));
    if (native == nullptr)
    {
        ErrorString("UITestHost.RendererVertexCount: no canvas renderer");
        return -1;
    }
    return native->GetVertexCount();
}

// A canvas's render mode, which scripts only read; set while the canvas is
// disabled, as a loaded canvas gets it.
ScriptingBool SetCanvasRenderMode(ScriptingObject* canvas, int32_t mode)
{
    UI::Canvas* native = dynamic_object_cast<UI::Canvas>(ScriptingObjectGetCachedPtr(canvas));
    if (native == nullptr || mode < UI::kRenderModeOverlay || mode > UI::kRenderModeWorld)
    {
        ErrorString("UITestHost.SetCanvasRenderMode: no canvas, or no such mode");
        return false;
    }
    const bool enabled = native->GetEnabled();
    native->SetEnabled(false);
    native->SetRenderMode(mode);
    native->SetEnabled(enabled);
    return true;
}

// The group's two raycast flags, which scripts only read.
ScriptingBool SetGroupRaycastFlags(ScriptingObject* group, ScriptingBool blocksRaycasts,
                                   ScriptingBool ignoreParentGroups)
{
    UI::CanvasGroup* native = dynamic_object_cast<UI::CanvasGroup>(ScriptingObjectGetCachedPtr(group));
    if (native == nullptr)
    {
        ErrorString("UITestHost.SetGroupRaycastFlags: no canvas group");
        return false;
    }
    native->SetBlocksRaycasts(blocksRaycasts);
    native->SetIgnoreParentGroups(ignoreParentGroups);
    return true;
}

// A material's float property (NaN without the material or the property)
// and whether a keyword is on: scripts can set both but not read them.
float MaterialFloat(ScriptingObject* material, int32_t nameID)
{
    Material* native = dynamic_object_cast<Material>(ScriptingObjectGetCachedPtr(material));
    if (native == nullptr || !native->HasProperty(nameID))
        return std::numeric_limits<float>::quiet_NaN();
    return native->GetFloat(nameID);
}

ScriptingBool MaterialHasKeyword(ScriptingObject* material, ScriptingString* keyword)
{
    Material* native = dynamic_object_cast<Material>(ScriptingObjectGetCachedPtr(material));
    if (native == nullptr)
        return false;
    const std::string wanted = ScriptingStringToUTF8(keyword);
    const std::string& keywords = native->GetShaderKeywords();
    for (size_t start = 0; start <= keywords.size();)
    {
        size_t end = keywords.find(' ', start);
        if (end == std::string::npos)
            end = keywords.size();
        if (keywords.compare(start, end - start, wanted) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A material without a shader, so without any property (scripts can only
// copy materials).
ScriptingObject* MakeMaterialWithoutShader()
{
    Material* material = Material::CreateFromShader(nullptr, 0);
    if (material == nullptr)
        return nullptr;
    material->SetName("No Shader");
    return GetOrCreateScriptingWrapper(material);
}

// The renderer's pop entry as the canvas draws it: -1 without a pop
// instruction, else its number of pop materials.
int32_t RendererPopMaterialCount(ScriptingObject* renderer)
{
    UI::CanvasRenderer* native = dynamic_object_cast<UI::CanvasRenderer>(ScriptingObjectGetCachedPtr(renderer));
    if (native == nullptr)
    {
        ErrorString("UITestHost.RendererPopMaterialCount: no canvas renderer");
        return -2;
    }
    return native->GetHasPopInstruction() ? native->GetPopMaterialCount() : -1;
}

// A group's interactable flag, which scripts only read. Controls hear of it
// through "OnCanvasGroupChanged", sent by the test.
ScriptingBool SetGroupInteractable(ScriptingObject* group, ScriptingBool interactable)
{
    UI::CanvasGroup* native = dynamic_object_cast<UI::CanvasGroup>(ScriptingObjectGetCachedPtr(group));
    if (native == nullptr)
    {
        ErrorString("UITestHost.SetGroupInteractable: no canvas group");
        return false;
    }
    native->SetInteractable(interactable);
    return true;
}

InputManager* TestInput()
{
    return GetInputManagerPtr();
}

// The mouse of the next frame: its position, the buttons held (bit i:
// button i; a button pressed and released before a frame is both down and
// up in it) and the wheel's scroll.
void Mouse(float x, float y, int32_t buttons, float scroll)
{
    InputManager* input = TestInput();
    if (input == nullptr)
        return;
    input->m_MousePosition = Vector2f(x, y);
    input->m_ScrollDelta = Vector2f(0.0f, scroll);
    for (int32_t button = 0; button < 3; ++button)
        input->SetKeyState(kMouseButton0 + button, (buttons & (1 << button)) != 0);
}

void Key(int32_t code, ScriptingBool down)
{
    if (InputManager* input = TestInput())
        input->SetKeyState(code, down);
}

// One finger per id (0-9), screen pixels with the origin at the lower left
// as scripts see them. Each call is one host touch event; the next frame
// publishes what the events since the last one left in the table, as the
// player does. A finger's record stays the table's until the table lets it
// go (its retain count), also after the finger lifted: only the flag says
// whether it is still on the screen.
HostTouch s_Fingers[10];
bool s_FingerDown[10];

void Touch(int32_t finger, int32_t phase, float x, float y, int32_t type)
{
    if (finger < 0 || finger >= 10 || phase < 0 || phase > 4)
    {
        ErrorString(FormatString("UITestHost.Touch: finger %d or phase %d is out of range", finger, phase));
        return;
    }
    HostTouch& touch = s_Fingers[finger];
    touch.mainWidth = float(s_Width);
    touch.mainHeight = float(s_Height);
    touch.previousX = phase == 0 ? x : touch.x;
    touch.previousY = phase == 0 ? float(s_Height) - y : touch.y;
    touch.x = x;
    touch.y = float(s_Height) - y;
    touch.phase = phase;
    touch.tapCount = 1;
    touch.type = type;
    touch.timestamp = s_Now;
    s_FingerDown[finger] = true;
    // Every finger on the screen, this one included even as it lifts.
    HostTouch* live[10];
    int32_t count = 0;
    for (int32_t i = 0; i < 10; ++i)
        if (s_FingerDown[i])
            live[count++] = &s_Fingers[i];
    HostTouch* changed[1] = {&touch};
    const HostTouchSet all{live, count}, one{changed, 1};
    switch (phase)
    {
    case 0: TavixSendTouchesBegin(one, all); break;
    case 3: TavixSendTouchesEnded(one, all); break;
    case 4: TavixSendTouchesCancelled(one, all); break;
    default: TavixSendTouchesMoved(one, all); break;
    }
    if (phase >= 3)
        s_FingerDown[finger] = false;
}

// A sprite over the rectangle (texture pixels) of the texture, unpacked
// and untrimmed, with its border and density; scripts cannot make one.
ScriptingObject* NewSprite(ScriptingObject* texture, const Rectf* rect, const Vector4f* border, float pixelsPerUnit)
{
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject,
                                                          kCreateObjectDefault));
    sprite->Reset();
    sprite->SetName("test sprite");
    sprite->SetRect(*rect);
    sprite->SetBorder(*border);
    sprite->SetPixelsToUnits(pixelsPerUnit);
    SpriteRenderData& renderData = sprite->GetRenderData();
    renderData.textureRect = *rect;
    renderData.textureRectOffset = Vector2f(0.0f, 0.0f);
    renderData.texture = PPtr<Texture2D>(dynamic_object_cast<Texture2D>(ScriptingObjectGetCachedPtr(texture)));
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateScriptingWrapper(sprite);
}

void SetCameraDepth(ScriptingObject* camera, float depth)
{
    if (Camera* native = dynamic_object_cast<Camera>(ScriptingObjectGetCachedPtr(camera)))
        native->SetDepth(depth);
}

// A font for the text tests, destroyed with the test's other objects.
// Dynamic: the built-in font's make-up, DejaVu Sans rendered at `size`
// into an atlas that is the main texture of the font's UI/Default
// material. Fixed-size: a font of `size` whose printable ASCII glyphs are
// 6 x 10 pixel boxes advancing 6 (space 4), in a 1 x 1 texture.
ScriptingObject* MakeFont(ScriptingBool dynamic, int32_t size)
{
    Font::FontData bytes;
    if (dynamic)
    {
        std::ifstream file(TAVIX_DEJAVU_SANS_FILE, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (s_UIShader == nullptr || size <= 0 || (dynamic && bytes.empty()))
    {
        ErrorString("UITestHost.MakeFont: no UI shader, no DejaVu Sans, or a size below 1");
        return nullptr;
    }
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetFontSize(size);
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    if (dynamic)
    {
        font->SetName("Test DejaVu Sans");
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontData(bytes);
        font->GetFontNames().push_back(Font::FontName("DejaVu Sans"));
    }
    else
    {
        font->SetName("Test Fixed Font");
        font->SetLineSpacing(12.0f);
        font->SetAscent(8.0f);
        texture->InitTexture(1, 1, kTexFormatAlpha8, 0, 1, -1, 0);
        for (uint32_t c = 32; c < 127; ++c)
        {
            CharacterInfo info;
            info.index = c;
            info.uv = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            info.vert = Rectf(0.0f, 8.0f, c == ' ' ? 0.0f : 6.0f, -10.0f);
            info.advance = c == ' ' ? 4.0f : 6.0f;
            font->GetCharacterRects().push_back(info);
        }
    }
    font->SetTexture(PPtr<Texture>(texture));
    Material* material = Material::CreateFromShader(s_UIShader, 0);
    material->SetTexture(InternShaderPropertyName("_MainTex"), texture, texture->GetInstanceID());
    font->SetMaterial(PPtr<Material>(material));
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateScriptingWrapper(font);
}

// Application.platform as a test asks for it (this player's 8 otherwise):
// the key-event path and the clipboard serve platforms without an
// on-screen keyboard.
const int32_t kPlayerPlatform = 8;
int32_t s_Platform = kPlayerPlatform;

int32_t Platform() { return s_Platform; }

void SetPlatform(int32_t platform) { s_Platform = platform; }

// The system clipboard, until the GUI's own natives answer.
std::string s_Clipboard;

ScriptingString* GetClipboard() { return ScriptingStringNew(s_Clipboard.c_str()); }

void SetClipboard(ScriptingString* value) { s_Clipboard = value != nullptr ? ScriptingStringToUTF8(value) : ""; }

// The device's on-screen keyboard as the engine's keyboard sees it: opened
// with its parameters, shown before the next frame, and acted on by the
// test as a user would (UITestHost.Keyboard).
struct TestKeyboard
{
    std::string text, initial;
    int32_t type = 0, autocorrection = 0;
    bool multiline = false, secure = false, opened = false, active = false, done = false, canceled = false;
    bool inputHidden = false;
};
TestKeyboard s_Keyboard;
std::string s_KeyboardTextCopy;

void KeyboardSetParams(int32_t type, int32_t autocorrection, bool multiline, bool secure, int32_t, const char* text,
                       const char*)
{
    TestKeyboard next;
    next.text = next.initial = text != nullptr ? text : "";
    next.type = type;
    next.autocorrection = autocorrection;
    next.multiline = multiline;
    next.secure = secure;
    next.opened = next.active = true;
    next.inputHidden = s_Keyboard.inputHidden;
    s_Keyboard = next;
}
void KeyboardShow() { s_Keyboard.active = s_Keyboard.opened; }
void KeyboardHide()
{
    s_Keyboard.active = false;
    s_Keyboard.done = true;
}
void KeyboardSetText(const char* text) { s_Keyboard.text = text != nullptr ? text : ""; }
// A cancelled keyboard answers the text it was opened with, as the device's does.
const char* KeyboardGetText()
{
    s_KeyboardTextCopy = s_Keyboard.canceled ? s_Keyboard.initial : s_Keyboard.text;
    return s_KeyboardTextCopy.c_str();
}
bool KeyboardIsActive() { return s_Keyboard.active; }
bool KeyboardIsDone() { return s_Keyboard.done; }
bool KeyboardWasCanceled() { return s_Keyboard.canceled; }
void KeyboardSetInputHidden(bool hidden) { s_Keyboard.inputHidden = hidden; }

void InstallTestKeyboard()
{
    s_Keyboard = TestKeyboard();
    ClearPendingOnScreenKeyboard();
    KeyboardSeams& seams = Seam<KeyboardSeams>();
    seams.setParams = &KeyboardSetParams;
    seams.show = &KeyboardShow;
    seams.hide = &KeyboardHide;
    seams.setText = &KeyboardSetText;
    seams.getText = &KeyboardGetText;
    seams.isActive = &KeyboardIsActive;
    seams.isDone = &KeyboardIsDone;
    seams.wasCanceled = &KeyboardWasCanceled;
    seams.setInputHidden = &KeyboardSetInputHidden;
}

// The user's side: the text typed so far (null: unchanged), then Done or
// Cancel, each of which closes the keyboard.
ScriptingBool Keyboard(ScriptingString* text, ScriptingBool done, ScriptingBool canceled)
{
    if (!s_Keyboard.active)
    {
        ErrorString("UITestHost.Keyboard: no on-screen keyboard is open");
        return false;
    }
    if (text != nullptr)
        s_Keyboard.text = ScriptingStringToUTF8(text);
    if (canceled)
        s_Keyboard.canceled = true;
    if (done || canceled)
    {
        s_Keyboard.done = true;
        s_Keyboard.active = false;
    }
    return true;
}

// How the keyboard was opened: "type 4 autocorrection 0 multiline 0 secure 1
// hidden 1 active 1", or "" when none was.
ScriptingString* KeyboardState()
{
    if (!s_Keyboard.opened)
        return ScriptingStringNew("");
    const std::string state = FormatString(
        "type %d autocorrection %d multiline %d secure %d hidden %d active %d", s_Keyboard.type,
        s_Keyboard.autocorrection, s_Keyboard.multiline ? 1 : 0, s_Keyboard.secure ? 1 : 0,
        s_Keyboard.inputHidden ? 1 : 0, s_Keyboard.active ? 1 : 0);
    return ScriptingStringNew(state.c_str());
}

// A key-down GUI event for the next frame (key code, UTF-16 character,
// modifier bits), as the host queues a typed key.
void KeyEvent(int32_t keyCode, uint16_t character, int32_t modifiers)
{
    InputEvent event;
    event.type = InputEvent::kKeyDown;
    event.keyCode = uint16_t(keyCode);
    event.character = uint16_t(character);
    event.modifiers = modifiers;
    GetGUIEventManager().QueueEvent(event);
}

// A command event (type 13 or 14) with its name, for the next frame.
void CommandEvent(int32_t type, ScriptingString* name)
{
    InputEvent event;
    event.type = uint64_t(type);
    event.SetCommandName(name != nullptr ? ScriptingStringToUTF8(name).c_str() : nullptr);
    GetGUIEventManager().QueueEvent(event);
}

// A baked font whose printable ASCII glyphs (and space) all advance by
// advance pixels, its lines lineHeight apart.
ScriptingObject* NewFont(float advance, float lineHeight)
{
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetFontSize(10);
    font->SetLineSpacing(lineHeight);
    font->SetAscent(lineHeight * 0.8f);
    Font::CharacterInfos& glyphs = font->GetCharacterRects();
    for (uint32_t c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.uv = Rectf(float(c) / 256.0f, 0.5f, 1.0f / 256.0f, 0.25f);
        info.vert = Rectf(0.0f, lineHeight * 0.8f, c == ' ' ? 0.0f : advance * 0.6f, -lineHeight * 0.8f);
        info.advance = advance;
        glyphs.push_back(info);
    }
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateScriptingWrapper(font);
}

// A canvas's pixel snapping, which scripts only read.
ScriptingBool SetCanvasPixelPerfect(ScriptingObject* canvas, ScriptingBool pixelPerfect)
{
    UI::Canvas* native = dynamic_object_cast<UI::Canvas>(ScriptingObjectGetCachedPtr(canvas));
    if (native == nullptr)
    {
        ErrorString("UITestHost.SetCanvasPixelPerfect: no canvas");
        return false;
    }
    native->SetPixelPerfect(pixelPerfect);
    return true;
}

void InstallDeviceHooks()
{
    PlayerGfxDeviceHooks& hooks = Seam<PlayerGfxDeviceHooks>();
    hooks.isStateUsable = [] { return GetGfxDevice().IsValidState(); };
    hooks.isInsideFrame = [] { return GetGfxDevice().IsInsideFrame(); };
    hooks.beginFrame = [] { GetGfxDevice().BeginFrame(); };
    hooks.endFrame = [] { GetGfxDevice().EndFrame(); };
    hooks.presentFrame = [] { GetGfxDevice().PresentFrameWithInfo(nullptr); };
    hooks.setDynamicGeometryFrame = [](uint32_t frame) { GetGfxDevice().SetDynamicVBOFrameIndex(frame); };
}
}

bool StartUITestHost()
{
    // Detection prints the driver texts and the extension list.
    SetConsoleHook(&QuietConsole);
    InstallTestShellGLES();
    s_Device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
    const bool ready = s_Device->Init(2);
    SetConsoleHook(nullptr);
    if (!ready)
    {
        std::fprintf(stderr, "No OpenGL ES device on Mesa for the UI tests\n");
        DestroyGfxDevice(s_Device);
        s_Device = nullptr;
        return false;
    }
    SetGfxDevice(s_Device);
    // As the engine's device start-up: textures find their GL objects
    // through the native texture maps (without them every texture samples
    // black), and shaders the tests make get their GLSL programs from the
    // device.
    CreateNativeTextureMaps();
    InstallGfxDeviceGLES();
    // The classes were initialised before there was a device to make the
    // built-in textures for (the white one is every graphic's default).
    CreateBuiltinTextures();
    return SetUITestScreen(kDefaultWidth, kDefaultHeight, kDefaultDpi);
}

void StopUITestHost()
{
    if (s_Device == nullptr)
        return;
    DestroyBuiltinTextures();
    TavixDestroyMainDisplaySurfaceGLES(*s_Device);
    SetGfxDevice(nullptr);
    DestroyGfxDevice(s_Device);
    s_Device = nullptr;
    s_Width = s_Height = 0;
    RemoveTestShellGLES();
}

void RegisterUITestHostCalls()
{
    ScriptingAddInternalCall("TavixEngine.Screen::get_width", reinterpret_cast<const void*>(&ScreenWidth));
    ScriptingAddInternalCall("TavixEngine.Screen::get_height", reinterpret_cast<const void*>(&ScreenHeight));
    ScriptingAddInternalCall("TavixEngine.Screen::get_dpi", reinterpret_cast<const void*>(&ScreenDpi));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::Step", reinterpret_cast<const void*>(&Step));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::INTERNAL_ReadPixel",
                             reinterpret_cast<const void*>(&ReadPixel));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::SetScreen", reinterpret_cast<const void*>(&SetScreen));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::SendEngineMessage",
                             reinterpret_cast<const void*>(&SendEngineMessage));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::RendererVertexCount",
                             reinterpret_cast<const void*>(&RendererVertexCount));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::SetCanvasRenderMode",
                             reinterpret_cast<const void*>(&SetCanvasRenderMode));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::SetGroupRaycastFlags",
                             reinterpret_cast<const void*>(&SetGroupRaycastFlags));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::SetGroupInteractable",
                             reinterpret_cast<const void*>(&SetGroupInteractable));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::Mouse", reinterpret_cast<const void*>(&Mouse));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::Key", reinterpret_cast<const void*>(&Key));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::Touch", reinterpret_cast<const void*>(&Touch));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::NewSprite", reinterpret_cast<const void*>(&NewSprite));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::SetCameraDepth",
                             reinterpret_cast<const void*>(&SetCameraDepth));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::MaterialFloat",
                             reinterpret_cast<const void*>(&MaterialFloat));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::MaterialHasKeyword",
                             reinterpret_cast<const void*>(&MaterialHasKeyword));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::RendererPopMaterialCount",
                             reinterpret_cast<const void*>(&RendererPopMaterialCount));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::MakeMaterialWithoutShader",
                             reinterpret_cast<const void*>(&MakeMaterialWithoutShader));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::MakeFont", reinterpret_cast<const void*>(&MakeFont));
    ScriptingAddInternalCall("TavixEngine.Tests.UITestHost::SetCanvasPixelPerfect",
                             reinterpret_cast<const void*>(&SetCanvasPixelPerfect));
    ScriptingAddInternalCall("TavixEngine.Application::get_platform", reinterpret_cast<const void*>(&Platform));
    ScriptingAddInternalCall("TavixEngine.GUIUtility::get_systemCopyBuffer",
                             reinterpret_cast<const void*>(&GetClipboard));
    ScriptingAddInternalCall("TavixEngine.GUIUtility::set_systemCopyBuffer",
                             reinterpret_cast<const void*>(&SetClipboard));
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"SetPlatform", reinterpret_cast<const void*>(&SetPlatform)},
        {"Keyboard", reinterpret_cast<const void*>(&Keyboard)},
        {"KeyboardState", reinterpret_cast<const void*>(&KeyboardState)},
        {"KeyEvent", reinterpret_cast<const void*>(&KeyEvent)},
        {"CommandEvent", reinterpret_cast<const void*>(&CommandEvent)},
        {"NewFont", reinterpret_cast<const void*>(&NewFont)},
    };
    for (const auto& call : calls)
        ScriptingAddInternalCall((std::string("TavixEngine.Tests.UITestHost::") + call.name).c_str(), call.function);
}

void SetUpUITestFrames()
{
    SetUITestScreen(kDefaultWidth, kDefaultHeight, kDefaultDpi);
    s_Now = 100.0;
    SetTimeSinceStartupSource(&DrivenClock);
    ProduceManager<TimeManager>(ManagerContext::kTimeManager);
    static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager))->ResetTime(true);
    ProduceManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
    // A fresh input manager with the default axes and the submit and cancel
    // buttons the UI's navigation reads; no touches.
    ProduceManager<InputManager>(ManagerContext::kInputManager);
    InputManager* input = static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
    input->Reset();
    input->MakeSubmitCancelAxes();
    Seam<TouchInputSeams>() = TouchInputSeams();
    s_Platform = kPlayerPlatform;
    s_Clipboard.clear();
    InstallTestKeyboard();
    if (GUIEventManager* events = GetGUIEventManagerPtr())
        events->Clear();
    TavixInputInit();
    TavixResetTouches();
    for (int32_t i = 0; i < 10; ++i)
    {
        s_Fingers[i] = HostTouch();
        s_FingerDown[i] = false;
    }
    PlayerLoopServices& loop = Seam<PlayerLoopServices>();
    loop.fixedBehaviourUpdate = [] { GetFixedBehaviourManager().Update(); };
    loop.behaviourUpdate = [] { GetBehaviourManager().Update(); };
    loop.lateBehaviourUpdate = [] { GetLateBehaviourManager().Update(); };
    loop.delayedCallUpdate = [](int32_t mask) {
        ReleaseCoroutinesFinalizedByScripts();
        GetDelayedCallManager().Update(mask);
    };
    loop.getScreenSize = [](float& width, float& height) {
        width = float(s_Width);
        height = float(s_Height);
        return true;
    };
    InstallDeviceHooks();
    StartUITestCanvasDrawing();
    // The time manager's first frames set its start; the tests begin after.
    Frame(0.016f);
    Frame(0.016f);
}

void TearDownUITestFrames()
{
    StopUITestCanvasDrawing();
    // Coroutine handles the scripts dropped free their records.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        ScriptingInvocation collect(ManagedTestClass("UITestHost"), "Collect");
        collect.Invoke();
        ReleaseCoroutinesFinalizedByScripts();
    }
    Seam<PlayerLoopServices>() = PlayerLoopServices();
    Seam<PlayerGfxDeviceHooks>() = PlayerGfxDeviceHooks();
    Seam<KeyboardSeams>() = KeyboardSeams();
    ClearPendingOnScreenKeyboard();
    s_Platform = kPlayerPlatform;
    TavixResetTouches();
    DestroyManager(ManagerContext::kInputManager);
    DestroyManager(ManagerContext::kDelayedCallManager);
    DestroyManager(ManagerContext::kTimeManager);
    SetTimeSinceStartupSource(nullptr);
}

bool StepUITestFrames(int32_t frames, float unscaledDeltaTime)
{
    if (s_InFrame)
    {
        ErrorString("UITestHost.Step was called inside a frame; frames are stepped only between them");
        return false;
    }
    if (frames < 0 || !(unscaledDeltaTime >= 0.0f))
    {
        ErrorString(FormatString("UITestHost.Step needs a frame count and a frame time of at least 0 (%d, %g)",
                                 frames, double(unscaledDeltaTime)));
        return false;
    }
    for (int32_t i = 0; i < frames; ++i)
        Frame(unscaledDeltaTime);
    return true;
}

bool ReadUITestPixel(int32_t x, int32_t y, ColorRGBA32& pixel)
{
    pixel = ColorRGBA32(0, 0, 0, 0);
    if (s_Device == nullptr || x < 0 || y < 0 || x >= s_Width || y >= s_Height)
    {
        ErrorString(FormatString("UITestHost.ReadPixel: (%d, %d) is outside the %d x %d screen", x, y, s_Width,
                                 s_Height));
        return false;
    }
    uint8_t rgba[4] = {};
    if (!s_Device->CaptureScreenshot(x, y, 1, 1, rgba))
        return false;
    pixel = ColorRGBA32(rgba[0], rgba[1], rgba[2], rgba[3]);
    return true;
}

bool SetUITestScreen(int32_t width, int32_t height, float dpi)
{
    if (s_Device == nullptr || width <= 0 || height <= 0 || width > 8192 || height > 8192 || !(dpi >= 0.0f))
    {
        ErrorString(FormatString("UITestHost.SetScreen: %d x %d at %g dpi is no screen the host can make", width,
                                 height, double(dpi)));
        return false;
    }
    s_Dpi = dpi;
    if (width == s_Width && height == s_Height)
        return true;
    TavixDestroyMainDisplaySurfaceGLES(*s_Device);
    s_Width = s_Height = 0;
    if (!TavixCreateMainDisplaySurfaceGLES(*s_Device, width, height))
        return false;
    s_Width = width;
    s_Height = height;
    if (s_HostScreen != nullptr)
        s_HostScreen->SetScreenSize(width, height);
    return true;
}

bool StartUITestCanvasDrawing()
{
    if (s_UIShader != nullptr)
        return true;
    SetScreenManagerFactory(&MakeHeadlessScreen);
    InitScreenManager();
    InstallShaderServices();
    s_UIShader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), "UI-Default.shader");
    if (s_UIShader == nullptr)
    {
        ErrorString("The UI test host could not make the UI/Default shader: canvases will not draw");
        ReleaseScreenManager();
        s_HostScreen = nullptr;
        SetScreenManagerFactory(nullptr);
        return false;
    }
    s_UIShader->ParseIfNeeded();
    s_UIMapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
    s_UIMapper->AddShader(s_UIShader, "UI/Default");
    SetManagerPtrInContext(ManagerContext::kScriptMapper, s_UIMapper);
    return true;
}

void StopUITestCanvasDrawing()
{
    if (s_UIShader == nullptr)
        return;
    // A frame without the test's canvases lets them go before the shader.
    StepUITestFrames(1, 0.016f);
    if (Material* material = UI::Canvas::GetDefaultCanvasMaterial())
        Object::DestroySingleObject(material);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    Object::DestroySingleObject(s_UIMapper);
    Object::DestroySingleObject(s_UIShader);
    s_UIMapper = nullptr;
    s_UIShader = nullptr;
    ReleaseScreenManager();
    s_HostScreen = nullptr;
    SetScreenManagerFactory(nullptr);
}
