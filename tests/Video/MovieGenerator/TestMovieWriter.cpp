/*
 * Builds one Matroska file from pictures and sound computed on the spot, with an encoder and a
 * stream for each. Both encoders are opened and their parameters copied to the streams before the
 * header is written, since the header describes the tracks. Pictures and then sample blocks go
 * through WritePackets, which encodes, converts the time stamps and hands the packets to the
 * muxer. A null frame at the end of each stream drains its encoder, and the trailer has to come
 * after the last packet and before the file is closed. A failed step that is checked prints its
 * reason and ends with 1.
 */
#include "tests/Video/MovieGenerator/TestMovieWriter.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "tests/Video/MovieColours.h"

namespace
{
// Returns the exit code, so that a caller can report and leave in one statement.
int Fail(const char* what)
{
    std::fprintf(stderr, "movie generator: %s\n", what);
    return 1;
}

// Sends one frame and writes the packets the encoder has ready, which may be none or several. The
// loop ends when the encoder wants more input or is drained. A null frame starts the draining,
// after which the encoder takes no more frames.
bool WritePackets(AVFormatContext* output, AVCodecContext* encoder, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(encoder, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(encoder, packet) == 0)
    {
        // Each picture lasts one frame (the container's duration ends with it).
        if (encoder->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration == 0)
            packet->duration = 1;
        // Goes from encoder ticks to the stream's time base, which the muxer may have changed
        // while writing the header. With a millisecond base, picture 3 at 1/10 s becomes 300 and
        // its duration 1 becomes 100, so the duration must be set before this.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one can
        // be filled again on the next round.
        if (av_interleaved_write_frame(output, packet) < 0)
        {
            av_packet_free(&packet);
            return false;
        }
    }
    av_packet_free(&packet);
    return true;
}
}

int WriteTestMovie(const char* path, bool video, int32_t frames, int32_t width, int32_t height)
{
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "matroska", path) < 0)
        return Fail("no Matroska muxer");

    AVCodecContext* videoEncoder = nullptr;
    AVStream* videoStream = nullptr;
    if (video)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
        if (codec == nullptr)
            return Fail("no FFV1 encoder");
        // The video stream is made before the audio stream, which puts it first in the file; the
        // tests look for the audio at index 1.
        videoStream = avformat_new_stream(output, nullptr);
        videoEncoder = avcodec_alloc_context3(codec);
        videoEncoder->width = width;
        videoEncoder->height = height;
        videoEncoder->pix_fmt = AV_PIX_FMT_0RGB32;
        videoEncoder->time_base = AVRational{1, kTestMovieFramesPerSecond};
        videoEncoder->framerate = AVRational{kTestMovieFramesPerSecond, 1};
        // Matroska keeps the codec's setup data in the track header and not in the packets. The
        // flag works only when set before the encoder is opened.
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            videoEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(videoEncoder, codec, nullptr) < 0)
            return Fail("FFV1 encoder refused the settings");
        // Copied after opening, because the encoder creates its setup data then.
        avcodec_parameters_from_context(videoStream->codecpar, videoEncoder);
        videoStream->time_base = videoEncoder->time_base;
    }

    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (audioCodec == nullptr)
        return Fail("no PCM encoder");
    AVStream* audioStream = avformat_new_stream(output, nullptr);
    AVCodecContext* audioEncoder = avcodec_alloc_context3(audioCodec);
    audioEncoder->sample_fmt = AV_SAMPLE_FMT_S16;
    audioEncoder->sample_rate = 8000;
    av_channel_layout_default(&audioEncoder->ch_layout, 1);
    audioEncoder->time_base = AVRational{1, 8000};
    if (avcodec_open2(audioEncoder, audioCodec, nullptr) < 0)
        return Fail("PCM encoder refused the settings");
    avcodec_parameters_from_context(audioStream->codecpar, audioEncoder);
    audioStream->time_base = audioEncoder->time_base;

    if (avio_open(&output->pb, path, AVIO_FLAG_WRITE) < 0 || avformat_write_header(output, nullptr) < 0)
        return Fail("cannot write the output");

    if (video)
    {
        AVFrame* frame = av_frame_alloc();
        frame->format = videoEncoder->pix_fmt;
        frame->width = width;
        frame->height = height;
        av_frame_get_buffer(frame, 0);
        for (int32_t i = 0; i < frames; ++i)
        {
            // The encoder may still hold the buffer of the picture before; this gives the frame a
            // buffer of its own in that case, so drawing does not change a picture already sent.
            av_frame_make_writable(frame);
            const TestMovieColour colour = GetTestMovieColour(i);
            for (int32_t y = 0; y < height; ++y)
            {
                // Rows are linesize bytes apart, which alignment can make more than width * 4.
                uint8_t* row = frame->data[0] + y * frame->linesize[0];
                // 0RGB32 in memory on a little-endian machine: B, G, R, 0.
                for (int32_t x = 0; x < width; ++x)
                {
                    row[x * 4 + 0] = colour.b;
                    row[x * 4 + 1] = colour.g;
                    row[x * 4 + 2] = colour.r;
                    row[x * 4 + 3] = 0;
                }
            }
            frame->pts = i;
            if (!WritePackets(output, videoEncoder, videoStream, frame))
                return Fail("video encoding failed");
        }
        if (!WritePackets(output, videoEncoder, videoStream, nullptr))
            return Fail("video flush failed");
        av_frame_free(&frame);
    }

    // Audio: 1 s in blocks of 800 samples.
    AVFrame* samples = av_frame_alloc();
    samples->format = AV_SAMPLE_FMT_S16;
    samples->nb_samples = 800;
    av_channel_layout_copy(&samples->ch_layout, &audioEncoder->ch_layout);
    samples->sample_rate = 8000;
    av_frame_get_buffer(samples, 0);
    for (int32_t block = 0; block < 10; ++block)
    {
        av_frame_make_writable(samples);
        int16_t* data = reinterpret_cast<int16_t*>(samples->data[0]);
        // The sign changes every 20 samples: 0 to 19 are 1000, 20 to 39 are -1000, a 200 Hz wave
        // at 8000 samples a second. Counting from block * 800 carries the wave on across blocks.
        for (int32_t i = 0; i < 800; ++i)
            data[i] = int16_t(((block * 800 + i) / 20) % 2 == 0 ? 1000 : -1000);
        // The time base is 1/8000 s, so a time stamp is the index of the block's first sample.
        samples->pts = block * 800;
        if (!WritePackets(output, audioEncoder, audioStream, samples))
            return Fail("audio encoding failed");
    }
    WritePackets(output, audioEncoder, audioStream, nullptr);
    av_frame_free(&samples);

    // Also writes out the packets the muxer still holds back for interleaving.
    av_write_trailer(output);
    avio_closep(&output->pb);
    // Without video this pointer is still null, which the call accepts.
    avcodec_free_context(&videoEncoder);
    avcodec_free_context(&audioEncoder);
    avformat_free_context(output);
    return 0;
}
