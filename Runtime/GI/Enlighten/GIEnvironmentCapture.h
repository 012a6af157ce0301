#pragma once
// The light arriving from the sky as a small float cube for the GI solver:
// size x size x 6 texels of four floats (linear colour), faces +X, -X,
// +Y, -Y, +Z, -Z, rows as read back. Skybox mode with a sky material
// renders the sky into the six faces; trilight mode fills the faces with
// the three ambient colours (through 8 bits, so clipped at 1); any other
// mode (and skybox without a material) fills every texel with the sky
// colour times the intensity made linear.
//
// Threads: main thread (the skybox path renders). Every device state the
// capture changes is restored, also when it fails.

#include <cstdint>

class ImageReference;

// False (nothing written) for a null buffer or a skybox that cannot render.
bool CaptureGIEnvironment(int32_t size, float* buffer);
// Face i of the output from an 8-bit or float ARGB image of the face's size
// (other formats leave the face untouched).
void ConvertGIEnvironmentFace(float* buffer, float intensity, const ImageReference& image, int32_t face);
// Face i's view matrix rows.
const float* GetGIEnvironmentFaceRows(int32_t face);
// The pass a six-pass sky draws for face i: (2, 3, 4, 5, 0, 1)[i].
int32_t GetGIEnvironmentSkyPass(int32_t face);
