#pragma once
// A movie of ours, written with FFmpeg's libraries: Matroska holding lossless
// FFV1 video (frame i at i / 10 s in the flat colour of MovieColours.h) and
// a 1 s PCM audio track (8 kHz mono, a quiet square wave); without video,
// the audio alone. 0 when written, 1 (a message on standard error) else.

#include <cstdint>

int WriteTestMovie(const char* path, bool video, int32_t frames, int32_t width, int32_t height);
