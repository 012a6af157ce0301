#pragma once
// The test movies' pictures: frame i (at i / 10 s) is one flat colour that
// encodes its index, 32 x 16 pixels, 10 frames a second for 2 s.

#include <cstdint>

constexpr int32_t kTestMovieWidth = 32;
constexpr int32_t kTestMovieHeight = 16;
constexpr int32_t kTestMovieFrames = 20;
constexpr int32_t kTestMovieFramesPerSecond = 10;

struct TestMovieColour
{
    uint8_t r, g, b;
};

inline TestMovieColour GetTestMovieColour(int32_t frame)
{
    return TestMovieColour{uint8_t(frame * 13), uint8_t(255 - frame * 11), uint8_t(frame * 29 + 7)};
}
