// The video player's texture playback against the work it stands on, on
// Mesa (the host's headless EGL context), in the same run: 100 frames of a
// 320 x 240 movie (FFV1 in Matroska, made at start-up) through
// VideoPlayer::curFrameTexture on the fake clock (the reader made anew,
// frames decoded, converted to BGRA, wrapped by the texture cache), against
// opening the movie and decoding, converting and uploading the same 100
// frames with libavcodec, libswscale and glTexImage2D into one texture.
// Goal: the player at most 1.2 x the direct decoding and uploading.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostMedia.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/VideoPlayer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/Video/MovieGenerator/TestMovieWriter.h"

namespace
{
// Plays the same movie file through the video player and through plain libav calls, and times both
// up to the point where OpenGL has finished. main sets up the host, the device and the movie
// first, then runs the benchmarks, which read the shared s_Movie and s_Device and must not run
// before both are set. The player reports through a delegate while the host run loop is turned by
// hand, and its playback moves only as the benchmark advances the fake clock. The direct path
// opens, decodes and closes the file within each iteration.
constexpr int kFrames = 100;
std::string s_Movie;
GfxDeviceGLES* s_Device = nullptr;

// Keeps the outcome of a load for the loop that waits on it. Success and failure need separate
// flags, since either one has to end the wait.
struct ReadyDelegate : VideoPlayerDelegate
{
    bool ready = false;
    bool failed = false;
    void onPlayerReady() override { ready = true; }
    void onPlayerDidFinishPlayingVideo() override {}
    void onPlayerError(const AVError*) override { failed = true; }
};

void BM_VideoPlayerFrameTextures(benchmark::State& state)
{
    ReadyDelegate delegate;
    VideoPlayer player;
    player.setDelegate(&delegate);
    player.loadVideo(s_Movie);
    // The result of loadVideo arrives through the delegate, so the run loop is turned until one
    // flag is set. Waiting for ready alone would never end for a movie that fails to load.
    while (!delegate.ready && !delegate.failed)
        HostRunLoopRunTurn(false);
    if (!delegate.ready)
    {
        state.SkipWithError("the movie did not load");
        return;
    }
    for (auto _ : state)
    {
        // Goes back to the start, since the previous iteration left the player 100 frames into the
        // movie.
        player.rewind();
        player.playToTexture();
        for (int i = 0; i < kFrames; ++i)
        {
            // The clock moves before the texture is asked for, so the requests fall at 0.1 s to
            // 10.0 s. The movie is written with 101 frames, which leaves a frame for the last
            // request too.
            HostAdvanceFakeClock(6);  // one frame, 0.1 s
            benchmark::DoNotOptimize(player.curFrameTexture());
        }
        // Waits for the queued GL work so that it counts towards this iteration; the direct path
        // ends the same way.
        s_Device->GetApi().glFinish();
    }
    player.unloadPlayer();
    // Lets loads still in flight finish while the player and its delegate exist, as both go out of
    // scope on return.
    while (AVURLAsset::GetLoadsInFlight() != 0)
        HostRunLoopRunTurn(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_VideoPlayerFrameTextures)->Unit(benchmark::kMillisecond);

void BM_DecodeAndUploadDirectly(benchmark::State& state)
{
    ApiGLES& api = s_Device->GetApi();
    GLuint texture = 0;
    api.glGenTextures(1, &texture);
    std::vector<uint8_t> bgra;
    for (auto _ : state)
    {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, s_Movie.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
        {
            state.SkipWithError("cannot open the movie");
            return;
        }
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* scaler = nullptr;
        int frames = 0;
        while (frames < kFrames && av_read_frame(format, packet) >= 0)
        {
            // A packet can give no frame or several, so frames are taken until the decoder has
            // none ready. The count is checked here as well, to stop at exactly 100 in the middle
            // of a packet.
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
                while (frames < kFrames && avcodec_receive_frame(decoder, frame) == 0)
                {
                    // Returns the same context as long as size and format stay the same, so it is
                    // built for the first frame and reused. Source and target sizes are equal,
                    // which leaves only the pixel format to convert.
                    scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                                  frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                                  nullptr, nullptr);
                    // 320 x 240 x 4 = 307,200 bytes, in rows of 1,280 without padding. After the
                    // first frame the size no longer changes and nothing is allocated here.
                    bgra.resize(size_t(frame->width) * size_t(frame->height) * 4);
                    uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
                    const int strides[4] = {frame->width * 4, 0, 0, 0};
                    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    api.glBindTexture(GL_TEXTURE_2D, texture);
                    api.glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, frame->width, frame->height, 0, GL_BGRA_EXT,
                                     GL_UNSIGNED_BYTE, bgra.data());
                    ++frames;
                }
            // Needed for packets of other streams too: each packet read holds a reference to its
            // data until it is released.
            av_packet_unref(packet);
        }
        api.glFinish();
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
    api.glBindTexture(GL_TEXTURE_2D, 0);
    api.glDeleteTextures(1, &texture);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_DecodeAndUploadDirectly)->Unit(benchmark::kMillisecond);

int QuietVideoConsole(int32_t, const char*, va_list) { return 0; }
}

// Teardown runs in reverse order of setup, with the memory manager first up and last down. The
// result stays 1 unless the benchmarks were run, so a missing folder, device or movie shows in the
// exit code.
int main(int argc, char** argv)
{
    InitializeMemory();
    SetConsoleHook(&QuietVideoConsole);
    InitializeShaderPropertyNames();
    CreateNativeTextureMaps();
    InstallHostContextGLES();
    InstallHostMedia();
    HostUseFakeClock(true);
    SetHostSelectedRenderingAPI(apiOpenGLES3);
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/tavix_bench_video_XXXXXX";
    int result = 1;
    if (mkdtemp(folder) != nullptr)
    {
        s_Movie = std::string(folder) + "/frames.mkv";
        s_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (s_Device != nullptr && WriteTestMovie(s_Movie.c_str(), true, kFrames + 1, 320, 240) == 0)
        {
            SetGfxDevice(s_Device);
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            // The device is taken out of use before it is destroyed below.
            SetGfxDevice(nullptr);
            result = 0;
        }
        else
            std::fprintf(stderr, "No OpenGL ES device or no movie\n");
        if (s_Device != nullptr)
            DestroyGfxDevice(s_Device);
        // The movie goes first because rmdir only removes an empty folder.
        std::remove(s_Movie.c_str());
        rmdir(folder);
    }
    DestroyNativeTextureMaps();
    CleanupShaderPropertyNames();
    SetConsoleHook(nullptr);
    CleanupMemory();
    return result;
}
