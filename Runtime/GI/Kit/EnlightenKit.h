#pragma once
// The real-time GI kit (namespaces Enlighten, Geo): our own CPU solver
// behind the interface the GI glue drives. What it is made of, and the
// choices it makes where the glue leaves it free:
//
// - Memory (GeoMemory.h): every kit allocation goes through the installed
//   Geo::IGeoMemoryAllocator with a source, line and expression text; the
//   engine installs a Geo::AnsiAllocator (label GI) that counts live blocks.
// - Streams (GeoStream.h): Geo::IGeoStream, and a memory stream of our own.
// - Data (GIKitData.h): the four block objects of the precomputed data
//   (input workspace 5 blocks, radiosity core 4, material data 2, probe set
//   core 6; the first 16 header bytes are the GUID), visibility data, their
//   post-read routines and our block layouts; GetTextureSize.
//   Geo::GeoRGBXTexture (GeoRGBXTexture.h) reads the chunked RGBX container.
// - Solving (UpdateManager.h, CpuSystem.h, ThreadGroup.h, LightRecords.h):
//   Enlighten::MultithreadCpuUpdateManager with its worker thread and command
//   ring, systems and probe sets, the thread group the phases are split
//   across, light records and the falloff table. The solver lights every
//   input point directly, then writes each output texel as lit x albedo x
//   bounce scale + the environment's mean x indirect output scale +
//   emission (RGBM, range 5), output 1 the dominant light direction, and
//   L0/L1 of the environment and lights per probe. Not modelled: temporal
//   coherence, bounce iterations, visibility.
// - Materials (Materials.h): albedo and emissive buffers from textures,
//   dynamic emissive materials.
// - Debug (Debug.h): input points and their lighting.
//
// Threads: see each header; in short, the main thread builds objects and
// queues commands, the worker and its thread group solve, and the two meet
// in the command ring and the hand-over of finished outputs.

#include "Runtime/GI/Kit/CpuSystem.h"
#include "Runtime/GI/Kit/Debug.h"
#include "Runtime/GI/Kit/GIKitData.h"
#include "Runtime/GI/Kit/GeoMemory.h"
#include "Runtime/GI/Kit/GeoRGBXTexture.h"
#include "Runtime/GI/Kit/GeoStream.h"
#include "Runtime/GI/Kit/GpuTexture.h"
#include "Runtime/GI/Kit/LightRecords.h"
#include "Runtime/GI/Kit/Materials.h"
#include "Runtime/GI/Kit/ThreadGroup.h"
#include "Runtime/GI/Kit/UpdateManager.h"
