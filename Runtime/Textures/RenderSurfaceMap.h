#pragma once
// RenderSurfaceMap: which render texture owns a device render surface.
// Render textures register their colour and depth surfaces when they are
// created and unregister them when their surfaces are destroyed; the
// active render texture is found through the device's active surfaces.
//
// An open-addressing table of {surface, render texture} buckets: the empty
// key is all ones, the deleted key all ones but the last bit; bucket counts
// are powers of two from 32; the hash is the pointer times
// 0x106689D45497FDB5 masked to the count; probing moves 1, 2, 3, ... buckets
// on from the previous position. An insertion first grows the table when
// the used buckets (live and deleted) plus one would exceed half of it;
// after an erase, the next insertion shrinks it when fewer than a fifth of
// the buckets are live. Rehashing drops deleted buckets.
//
// Created at graphics start-up (the texture classes' initialisation) and
// freed at their clean-up; until then Register does nothing and Find
// answers null. Main thread only (no lock).

#include <cstdint>

struct RenderSurfaceBase;
class RenderTexture;

namespace RenderSurfaceMap
{
void Initialize();
void Cleanup();
// Inserts the pair, or replaces the render texture of a present surface.
// A null surface is not stored.
void Register(const RenderSurfaceBase* surface, RenderTexture* texture);
// Erases the surface; an absent (or null) surface does nothing.
void Unregister(const RenderSurfaceBase* surface);
// The owner of the surface, null when none.
RenderTexture* Find(const RenderSurfaceBase* surface);

// For tests: live entries and bucket count (0 before Initialize).
uint32_t GetEntryCount();
uint32_t GetBucketCount();
}
