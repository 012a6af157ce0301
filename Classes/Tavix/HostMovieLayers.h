#pragma once
// The full-screen movie views' pictures at present: each shown movie view
// draws its player's current frame over the game's frame with its scaling
// (0 natural size, 1 aspect fit, 2 aspect fill, 3 fill) on its background
// colour, clipped to its frame. A view describes itself through a callback
// each present; the host reads its frames with an asset reader of its own,
// following the player's time (a jump back starts reading again).
//
// Main thread only. The present allocates nothing once a reader runs.

#include <cstdint>

class AVPlayer;

struct HostMovieLayerState
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // main-view points
    int32_t scaling = 1;
    uint32_t backgroundColor = 0x000000FFu;  // RGBA
    AVPlayer* player = nullptr;              // null: the background only
    bool shown = false;
};

typedef void (*HostMovieLayerDescribe)(const void* owner, HostMovieLayerState& state);

// False (logged) when every slot is taken.
bool RegisterHostMovieLayer(const void* owner, HostMovieLayerDescribe describe);
void UnregisterHostMovieLayer(const void* owner);
void ResetHostMovieLayers();

// Draws every shown movie view into an RGBA frame (top row first) of the
// main view's extent.
void ComposeHostMovieLayers(uint8_t* rgba, int32_t width, int32_t height);

// One picture (BGRA, top row first) into the pixel rectangle of an RGBA
// frame with the scaling; the rectangle is filled with the background first.
// A null picture leaves the background alone.
void DrawMoviePicture(uint8_t* rgba, int32_t width, int32_t height, float rx, float ry, float rw, float rh,
                      int32_t scaling, uint32_t backgroundColor, const uint8_t* bgra, int32_t pictureWidth,
                      int32_t pictureHeight, int32_t pictureRowBytes, float pixelsPerPoint);
