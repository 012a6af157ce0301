#pragma once
// The audio module: the IAudio object the core calls (player loop steps,
// both pauses, output devices) forwarding to the audio manager and the
// sound manager, and the web-cam frame entry of the application shell.
// Main thread only, except TavixUpdateWebCamFrame (the capture delegate's).

#include <cstdint>

#include "Runtime/Modules/ModuleInterfaces.h"

class AudioModule : public IAudio
{
public:
    void SetScriptPause(bool paused) override;
    void SetPause(bool paused) override;  // the player pause
    void FixedUpdate() override;
    void Update() override;
    void OnApplicationQuit() override;  // video-texture hook A
    void EndOfFrame() override;         // video-texture hook B
    void OnSceneLoaded() override;      // video-texture hook C
    void VideoTextureHookD() override;
    void VideoTextureHookE() override;
    void AwakeAudioManager(int32_t awakeMode) override;
    bool SetOutputDevice(const uint8_t* guid) override;
    void SetOutputDeviceGUID(const uint8_t* guid) override;
    AudioClip* CreateAudioClipFromWWW(WWW* download, const void* movie, bool stream, bool compressed,
                                      int32_t audioType) override;
    bool IsURLPlayable(const char* url) override;
    void* GetOrCreateScriptAudioFilterDSP(void* filter) override;
    void* CreateScriptAudioFilter(void* behaviour) override;
    void ReleaseScriptAudioFilter(void* filter) override;
    void* GetScriptAudioFilterDSP(void* filter) override;
    void SetScriptAudioFilterBypass(void* dsp, bool bypass) override;
};

struct ModuleCallbackBlock;
// The module's creation, empty and clean-up callbacks.
void RegisterAudioModule(ModuleCallbackBlock& block);
// Makes the module object the registry answers / frees it.
void CreateAudioModule();
void DestroyAudioModule();

// The video textures the hooks walk; no class adds to it in this engine.
int32_t GetVideoTextureCount();

// What the camera-capture code keeps per web-cam texture.
struct WebCamFrameRecord
{
    intptr_t nativeHandle;
    bool newFrame;
    int32_t textureID;
};
// A captured frame: the record takes the handle, flags a new frame and the
// graphics device attaches the native texture to the record's texture ID.
void TavixUpdateWebCamFrame(intptr_t nativeHandle, WebCamFrameRecord* record);
