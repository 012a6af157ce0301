// Movies opened through FFmpeg: what the container holds, its frames as
// BGRA samples with their time stamps, and the sources that are refused
// (other schemes, formats that name other files, damaged bytes).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Platform/AVFoundation/MediaContainer.h"
#include "tests/Video/MovieColours.h"
#include "BuildPaths.h"

namespace
{
std::string MoviePath(const char* name) { return std::string(TAVIX_TEST_MOVIES) + "/" + name; }

// Reads the whole file through stream iterators. A file that cannot be opened gives an empty
// vector and no error, so a caller that needs the bytes has to check the size.
std::vector<uint8_t> ReadMovieBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// path is returned. Binary mode keeps the newlines as given, and a second call with the same name
// replaces the file.
std::string WriteTempFile(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// times and colours run in parallel: entry i of both belongs to the i-th frame decoded.
struct DecodedFrames
{
    std::vector<double> times;
    std::vector<TestMovieColour> colours;  // the first pixel's
    bool flat = true;                      // every pixel of each frame equal
};

// Starts the video and takes samples until none is left. When StartVideo fails the result is empty
// and flat is still true, so flat means something only together with a check of the frame count.
DecodedFrames DecodeAll(MediaContainer& container)
{
    DecodedFrames frames;
    std::string error;
    if (!container.StartVideo(error))
        return frames;
    while (CMSampleBufferRef sample = container.CopyNextVideoSample())
    {
        // The image belongs to the sample and is not released on its own; it must not be used
        // after the sample's release at the end of the loop.
        CVPixelBufferRef image = CMSampleBufferGetImageBuffer(sample);
        const uint8_t* pixels = CVPixelBufferGetBaseAddress(image);
        frames.times.push_back(CMTimeGetSeconds(CMSampleBufferGetPresentationTimeStamp(sample)));
        // Samples are BGRA, so byte 0 is blue and byte 2 is red; the indices run backwards to fill
        // r, g, b.
        frames.colours.push_back(TestMovieColour{pixels[2], pixels[1], pixels[0]});
        // The size comes from the row stride, not the width, so padding bytes at the end of a row,
        // if there are some, have to match the first pixel too.
        const size_t bytes = CVPixelBufferGetBytesPerRow(image) * size_t(CVPixelBufferGetHeight(image));
        for (size_t i = 0; i < bytes; i += 4)
            frames.flat = frames.flat && pixels[i] == pixels[0] && pixels[i + 1] == pixels[1] &&
                          pixels[i + 2] == pixels[2] && pixels[i + 3] == 255;
        CMSampleBufferRelease(sample);
    }
    return frames;
}
}

TEST(MediaContainer, TheTestMovieHoldsItsTracksDurationAndEveryFrameExactly)
{
    for (bool fromMemory : {false, true})
    {
        // OpenMemory is given only a pointer and a size, so the vector is declared ahead of the
        // container and stays alive until after Destroy.
        const std::vector<uint8_t> bytes = ReadMovieBytes(MoviePath("colours.mkv"));
        std::string error;
        MediaContainer* container = fromMemory ? MediaContainer::OpenMemory(bytes.data(), bytes.size(), error)
                                               : MediaContainer::OpenURL("file://" + MoviePath("colours.mkv"), error);
        ASSERT_NE(container, nullptr) << error;
        ASSERT_EQ(container->GetTracks().size(), 2u);
        const MediaTrackInfo* video = container->GetFirstVideoTrack();
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->trackID, 1);
        EXPECT_EQ(video->width, kTestMovieWidth);
        EXPECT_EQ(video->height, kTestMovieHeight);
        EXPECT_EQ(container->GetTracks()[1].type, kMediaTrackAudio);
        EXPECT_TRUE(container->IsPlayable());
        // 20 frames at 10 a second make 2.0 s. The audio lasts 1 s, so the duration depends on the
        // last picture having its own 0.1 s.
        EXPECT_NEAR(CMTimeGetSeconds(container->GetDuration()), 2.0, 0.001);

        const DecodedFrames frames = DecodeAll(*container);
        ASSERT_EQ(frames.times.size(), size_t(kTestMovieFrames)) << "from memory: " << fromMemory;
        EXPECT_TRUE(frames.flat);
        for (int32_t i = 0; i < kTestMovieFrames; ++i)
        {
            EXPECT_NEAR(frames.times[size_t(i)], i * 0.1, 1e-9) << i;
            // FFV1 is lossless, so the colours must match exactly. Frame 3 is r 39, g 255 - 33 =
            // 222, b 87 + 7 = 94; for frame 19 blue is 558, which wraps to 46 in a byte.
            const TestMovieColour expected = GetTestMovieColour(i);
            EXPECT_EQ(frames.colours[size_t(i)].r, expected.r) << i;
            EXPECT_EQ(frames.colours[size_t(i)].g, expected.g) << i;
            EXPECT_EQ(frames.colours[size_t(i)].b, expected.b) << i;
        }
        EXPECT_EQ(container->CopyNextVideoSample(), nullptr) << "the end stays the end";
        MediaContainer::Destroy(container);
    }
    // Checked after both passes: a sample or image still held by the container or by DecodeAll
    // would show up here.
    EXPECT_EQ(CVPixelBufferGetLiveCount(), 0);
}

TEST(MediaContainer, AMovieWithoutVideoPlaysItsAudioButHasNoFrames)
{
    std::string error;
    MediaContainer* container = MediaContainer::OpenURL(MoviePath("colours_no_video.mkv"), error);
    ASSERT_NE(container, nullptr) << error;
    EXPECT_TRUE(container->IsPlayable());
    EXPECT_EQ(container->GetFirstVideoTrack(), nullptr);
    // The failed start must leave the container usable: the next sample call returns null and
    // Destroy still works.
    EXPECT_FALSE(container->StartVideo(error));
    EXPECT_EQ(error, "The movie has no video track.");
    EXPECT_EQ(container->CopyNextVideoSample(), nullptr);
    MediaContainer::Destroy(container);
}

TEST(MediaContainer, SourcesNamingOtherSchemesOrFilesAreRefused)
{
    const std::string movie = MoviePath("colours.mkv");
    // The playlist and the concat script name a movie that exists, so a refusal comes from their
    // format and not from a missing target.
    const std::string playlist = WriteTempFile("video_list.m3u8", "#EXTM3U\n#EXTINF:2,\nfile://" + movie + "\n");
    const std::string concat = WriteTempFile("video_concat.txt", "ffconcat version 1.0\nfile '" + movie + "'\n");
    const std::string text = WriteTempFile("video_text.txt", "This is not a movie.\n");
    // schemeRefused tells which step refuses: true when GetMediaProtocolsForURL already returns
    // null, false when the scheme passes and OpenURL fails on the content or the missing file.
    struct Case
    {
        std::string url;
        bool schemeRefused;
    };
    for (const Case& c : {Case{"concat:" + movie + "|" + movie, true}, Case{"subfile,,start,0,end,0,,:" + movie, true},
                          Case{"ftp://127.0.0.1/movie.mkv", true}, Case{"data:video/x-matroska;base64,AAAA", true},
                          Case{"", true}, Case{"file://", true}, Case{playlist, false}, Case{concat, false},
                          Case{text, false}, Case{movie + ".missing", false}})
    {
        std::string location;
        EXPECT_EQ(GetMediaProtocolsForURL(c.url, location) == nullptr, c.schemeRefused) << c.url;
        std::string error;
        MediaContainer* container = MediaContainer::OpenURL(c.url, error);
        EXPECT_EQ(container, nullptr) << c.url;
        EXPECT_FALSE(error.empty()) << c.url;
        MediaContainer::Destroy(container);
    }
    std::string location;
    EXPECT_STREQ(GetMediaProtocolsForURL("https://127.0.0.1:8080/movie.mkv", location), "http,https,tcp,tls");
    EXPECT_STREQ(GetMediaProtocolsForURL("file:///tmp/a.mkv", location), "file");
    EXPECT_EQ(location, "/tmp/a.mkv");
}

TEST(MediaContainer, DamagedBytesEndTheFramesEarlyAndNothingElse)
{
    const std::vector<uint8_t> bytes = ReadMovieBytes(MoviePath("colours.mkv"));
    // Keeps the sizes below valid: size() - 7 cannot wrap round and a prefix of 64 bytes exists.
    ASSERT_GT(bytes.size(), 100u);
    // Flips up to 16 bytes from a third of the way in: for size 64 those are bytes 21 to 36, for
    // size 0 none.
    for (size_t size : {bytes.size() / 2, bytes.size() - 7, size_t(64), size_t(0)})
    {
        std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
        // A run of flipped bytes inside what is left.
        for (size_t i = size / 3; i < size / 3 + 16 && i < size; ++i)
            damaged[i] ^= 0x5A;
        std::string error;
        MediaContainer* container = MediaContainer::OpenMemory(damaged.data(), damaged.size(), error);
        // Both outcomes are accepted: a refusal that carries a message, or a container that yields
        // at most the movie's 20 frames.
        if (container == nullptr)
        {
            EXPECT_FALSE(error.empty()) << size;
            continue;
        }
        const DecodedFrames frames = DecodeAll(*container);
        EXPECT_LE(frames.times.size(), size_t(kTestMovieFrames)) << size;
        MediaContainer::Destroy(container);
    }
    EXPECT_EQ(CVPixelBufferGetLiveCount(), 0);
}
