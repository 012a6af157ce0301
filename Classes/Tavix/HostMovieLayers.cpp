/*
 * Draws the movie views into a finished RGBA frame, since no system compositor does it here. Each
 * registered owner holds one of four slots; ComposeHostMovieLayers asks it for its state, has
 * MovieLayerPicture move the slot's reader up to the player's time, and lets DrawMoviePicture
 * paint background and picture. Slots are drawn in array order, so a later one covers an earlier
 * one. Readers start on demand and end when the item changes, the player has none, or the owner
 * unregisters.
 */
#include "Classes/Tavix/HostMovieLayers.h"

#include <algorithm>
#include <cmath>

#include "Classes/Tavix/HostTouches.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/AVFoundation/AVFoundation.h"
#include "Runtime/Platform/CoreVideo/CoreMedia.h"

namespace
{
// A slot is free while owner is null. current is the picture showing and next the one read ahead;
// the slot owns a reference to each, and to reader and output. A non-null output implies a
// non-null reader.
struct MovieLayerSlot
{
    const void* owner = nullptr;
    HostMovieLayerDescribe describe = nullptr;
    AVPlayerItem* item = nullptr;  // the item the reader reads (not retained: compared only)
    AVAssetReader* reader = nullptr;
    AVAssetReaderTrackOutput* output = nullptr;
    CMSampleBufferRef current = nullptr;
    CMSampleBufferRef next = nullptr;
};

constexpr int kMovieLayerSlots = 4;
MovieLayerSlot s_MovieLayers[kMovieLayerSlots];

// Leaves owner and describe alone, so the layer stays registered and can start another reader.
void StopMovieLayerReader(MovieLayerSlot& slot)
{
    CMSampleBufferRelease(slot.current);
    CMSampleBufferRelease(slot.next);
    slot.current = slot.next = nullptr;
    if (slot.reader != nullptr)
    {
        slot.reader->CancelReading();
        slot.reader->Release();
    }
    if (slot.output != nullptr)
        slot.output->Release();
    slot.reader = nullptr;
    slot.output = nullptr;
    slot.item = nullptr;
}

void StartMovieLayerReader(MovieLayerSlot& slot, AVPlayerItem* item)
{
    StopMovieLayerReader(slot);
    // Recorded before the checks below, so an item that cannot be read is not tried again on every
    // frame; its view shows the background only.
    slot.item = item;
    AVURLAsset* asset = item->Asset();
    if (asset == nullptr || !asset->IsFileURL())
        return;
    const std::vector<AVAssetTrack> video = asset->TracksWithMediaType(AVMediaTypeVideo);
    if (video.empty())
        return;
    AVError error;
    slot.reader = AVAssetReader::AssetReaderWithAsset(asset, &error);
    if (slot.reader == nullptr)
        return;
    slot.output = AVAssetReaderTrackOutput::Create(video[0]);
    // The pictures are only read here, so the reader may share its buffers instead of copying
    // them.
    slot.output->SetAlwaysCopiesSampleData(false);
    if (!slot.reader->CanAddOutput(slot.output))
        return;
    slot.reader->AddOutput(slot.output);
    slot.reader->StartReading();
}

// The frame showing at the player's time: the last one starting at or before it.
CMSampleBufferRef MovieLayerPicture(MovieLayerSlot& slot, AVPlayer* player)
{
    AVPlayerItem* item = player != nullptr ? player->CurrentItem() : nullptr;
    if (item == nullptr)
    {
        StopMovieLayerReader(slot);
        return nullptr;
    }
    const CMTime time = player->CurrentTime();
    // The reader only moves forward. When the time falls before the current picture, say from 2.0
    // back to 0.5 seconds, reading starts over from the beginning.
    if (item != slot.item ||
        (slot.current != nullptr && CMTimeCompare(time, CMSampleBufferGetPresentationTimeStamp(slot.current)) < 0))
        StartMovieLayerReader(slot, item);
    // Once the reader has stopped, at the movie's end for example, the last picture stays up.
    if (slot.output == nullptr || slot.reader->Status() != AVAssetReaderStatusReading)
        return slot.current;
    for (;;)
    {
        // With pictures at 0, 0.04 and 0.08 seconds and a time of 0.05, the loop ends with 0.04 as
        // current and 0.08 kept as next for a later frame.
        if (slot.next == nullptr)
            slot.next = slot.output->CopyNextSampleBuffer();
        if (slot.next == nullptr || CMTimeCompare(CMSampleBufferGetPresentationTimeStamp(slot.next), time) > 0)
            break;
        CMSampleBufferRelease(slot.current);
        // The reference moves along with the pointer, so nothing is retained. The returned picture
        // still belongs to the slot, and the caller must not release it.
        slot.current = slot.next;
        slot.next = nullptr;
    }
    return slot.current;
}
}

bool RegisterHostMovieLayer(const void* owner, HostMovieLayerDescribe describe)
{
    // The owner must not be null, since null marks a free slot. Owners are not compared, so
    // registering twice takes two slots.
    for (MovieLayerSlot& slot : s_MovieLayers)
        if (slot.owner == nullptr)
        {
            slot.owner = owner;
            slot.describe = describe;
            return true;
        }
    ErrorString("Too many movie views shown");
    return false;
}

void UnregisterHostMovieLayer(const void* owner)
{
    // Goes through all slots without stopping, which also frees an owner's second one. The null
    // test keeps free slots from matching.
    for (MovieLayerSlot& slot : s_MovieLayers)
        if (slot.owner == owner && owner != nullptr)
        {
            StopMovieLayerReader(slot);
            slot.owner = nullptr;
            slot.describe = nullptr;
        }
}

void ResetHostMovieLayers()
{
    for (MovieLayerSlot& slot : s_MovieLayers)
    {
        StopMovieLayerReader(slot);
        slot.owner = nullptr;
        slot.describe = nullptr;
    }
}

void DrawMoviePicture(uint8_t* rgba, int32_t width, int32_t height, float rx, float ry, float rw, float rh,
                      int32_t scaling, uint32_t backgroundColor, const uint8_t* bgra, int32_t pictureWidth,
                      int32_t pictureHeight, int32_t pictureRowBytes, float pixelsPerPoint)
{
    // Both edges are rounded, not the size, so views that share an edge meet without a gap: rx
    // 10.4 and rw 20.3 cover 10 up to 31. The clamps keep every write inside the frame.
    const int32_t x0 = std::clamp(int32_t(std::lround(rx)), 0, width);
    const int32_t y0 = std::clamp(int32_t(std::lround(ry)), 0, height);
    const int32_t x1 = std::clamp(int32_t(std::lround(rx + rw)), 0, width);
    const int32_t y1 = std::clamp(int32_t(std::lround(ry + rh)), 0, height);
    // The colour is packed as RGBA from the top byte down: 0x336699FF gives 51, 102, 153, 255. It
    // replaces the pixels, alpha included, without blending.
    const uint8_t bg[4] = {uint8_t(backgroundColor >> 24), uint8_t(backgroundColor >> 16),
                           uint8_t(backgroundColor >> 8), uint8_t(backgroundColor)};
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            std::copy(bg, bg + 4, rgba + (size_t(y) * size_t(width) + size_t(x)) * 4);
    if (bgra == nullptr || pictureWidth <= 0 || pictureHeight <= 0 || rw <= 0.0f || rh <= 0.0f)
        return;
    // For a 100 by 50 picture in a 200 by 200 rectangle, sx is 2 and sy is 4. Mode 1 takes 2 and
    // leaves bars (200 by 100), mode 2 takes 4 and overflows (400 by 200), mode 0 uses the
    // picture's own size in points, and any other value stretches each axis by itself.
    float sx = rw / float(pictureWidth), sy = rh / float(pictureHeight);
    if (scaling == 0)
        sx = sy = pixelsPerPoint;
    else if (scaling == 1)
        sx = sy = std::min(sx, sy);
    else if (scaling == 2)
        sx = sy = std::max(sx, sy);
    const float dw = float(pictureWidth) * sx, dh = float(pictureHeight) * sy;
    const float dx = rx + (rw - dw) * 0.5f, dy = ry + (rh - dh) * 0.5f;
    // A pixel belongs to the picture when its centre does: dx 10.3 starts at pixel 10, dx 10.6 at
    // 11. The limits x0 to y1 cut off what overflows the rectangle.
    const int32_t px0 = std::max(x0, int32_t(std::ceil(dx - 0.5f)));
    const int32_t py0 = std::max(y0, int32_t(std::ceil(dy - 0.5f)));
    const int32_t px1 = std::min(x1, int32_t(std::ceil(dx + dw - 0.5f)));
    const int32_t py1 = std::min(y1, int32_t(std::ceil(dy + dh - 0.5f)));
    for (int32_t y = py0; y < py1; ++y)
    {
        // Takes the nearest source row for the pixel's centre: with sy 2 and dy 0, row 3 reads
        // int(3.5 / 2) = 1. The clamp catches rounding at the edges.
        const int32_t sourceY = std::clamp(int32_t((float(y) + 0.5f - dy) / sy), 0, pictureHeight - 1);
        // Rows are stepped by their byte length, which may be more than four times the width.
        const uint8_t* row = bgra + size_t(sourceY) * size_t(pictureRowBytes);
        uint8_t* out = rgba + size_t(y) * size_t(width) * 4;
        for (int32_t x = px0; x < px1; ++x)
        {
            const int32_t sourceX = std::clamp(int32_t((float(x) + 0.5f - dx) / sx), 0, pictureWidth - 1);
            const uint8_t* in = row + size_t(sourceX) * 4;
            // Swaps BGRA to RGBA and makes the pixel opaque, whatever alpha the movie holds.
            out[x * 4] = in[2];
            out[x * 4 + 1] = in[1];
            out[x * 4 + 2] = in[0];
            out[x * 4 + 3] = 255;
        }
    }
}

void ComposeHostMovieLayers(uint8_t* rgba, int32_t width, int32_t height)
{
    const float viewWidth = GetHostMainViewWidth(), viewHeight = GetHostMainViewHeight();
    if (rgba == nullptr || width <= 0 || height <= 0 || viewWidth <= 0.0f || viewHeight <= 0.0f)
        return;
    // Views are described in points and the frame in pixels: a frame 2048 wide over a 1024-point
    // view gives 2.
    const float scaleX = float(width) / viewWidth, scaleY = float(height) / viewHeight;
    for (MovieLayerSlot& slot : s_MovieLayers)
    {
        if (slot.owner == nullptr)
            continue;
        HostMovieLayerState state;
        slot.describe(slot.owner, state);
        // A hidden view keeps its slot and reader but reads nothing; when shown again,
        // MovieLayerPicture skips ahead to the player's time.
        if (!state.shown)
            continue;
        CMSampleBufferRef picture = MovieLayerPicture(slot, state.player);
        CVImageBufferRef image = picture != nullptr ? CMSampleBufferGetImageBuffer(picture) : nullptr;
        DrawMoviePicture(rgba, width, height, state.x * scaleX, state.y * scaleY, state.width * scaleX,
                         state.height * scaleY, state.scaling, state.backgroundColor,
                         image != nullptr ? CVPixelBufferGetBaseAddress(image) : nullptr,
                         image != nullptr ? CVPixelBufferGetWidth(image) : 0,
                         image != nullptr ? CVPixelBufferGetHeight(image) : 0,
                         image != nullptr ? int32_t(CVPixelBufferGetBytesPerRow(image)) : 0, scaleX);
    }
}
