/*
 * Opens a movie from a URL or from memory, lists its tracks and turns the first video track into
 * timed BGRA samples. Both ways of opening meet in Open, which sets the limits on formats and
 * protocols and then reads the tracks. StartVideo must succeed before CopyNextVideoSample gives
 * anything; from then on each call pulls packets through the decoder until ConvertFrame yields a
 * sample. All FFmpeg objects live in State, and the destructor frees them whatever stage the
 * opening reached.
 */
#include "Runtime/Platform/AVFoundation/MediaContainer.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Platform/AVFoundation/FFmpegLibraries.h"

namespace
{
// Loaded by the container's opening, before any other call.
const FFmpegFunctions& FF() { return *LoadFFmpegLibraries(); }

const char* const kNoFFmpeg = "FFmpeg's libraries cannot be loaded.";

// Containers that hold their media themselves (no playlist, concatenation,
// image sequence or other demuxer that opens further files or addresses).
const char* const kAllowedFormats = "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,avi,wav,ogg,flac,mp3,aac,mpegts,mpeg,"
                                    "flv,ivf,h264,hevc,m4v,y4m";
// Applied twice: to the size the container declares, in ReadTracks, and to the size of each
// decoded frame, in ConvertFrame.
constexpr int32_t kMaxFrameSide = 8192;
constexpr int kMemoryIOBytes = 16384;

// A view of the caller's bytes, not a copy. position stays within 0 to size, so the subtraction in
// ReadMemory cannot wrap round.
struct MemorySource
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

// libavformat's read callback. It may return less than was asked for, and the end is AVERROR_EOF,
// not 0. With requests of 16384 bytes, a movie of 40000 bytes gives 16384, 16384, 7232 and then
// the end.
int ReadMemory(void* opaque, uint8_t* buffer, int size)
{
    MemorySource& source = *static_cast<MemorySource*>(opaque);
    const size_t left = source.size - source.position;
    const size_t count = std::min(left, size_t(std::max(size, 0)));
    if (count == 0)
        return AVERROR_EOF;
    std::memcpy(buffer, source.data + source.position, count);
    source.position += count;
    return int(count);
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence)
{
    MemorySource& source = *static_cast<MemorySource*>(opaque);
    // AVSEEK_SIZE is a question, not a move: it returns the total size and leaves the position
    // alone.
    if ((whence & AVSEEK_SIZE) != 0)
        return int64_t(source.size);
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE)
    {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = int64_t(source.position); break;
        case SEEK_END: base = int64_t(source.size); break;
        default: return AVERROR(EINVAL);
    }
    const int64_t target = base + offset;
    // A target equal to the size is allowed, and the next read then reports the end. In 1000
    // bytes, SEEK_END with -100 goes to 900, while +1 is refused and the position stays where it
    // was.
    if (target < 0 || target > int64_t(source.size))
        return AVERROR(EINVAL);
    source.position = size_t(target);
    return target;
}

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    FF().av_strerror(code, text, sizeof(text));
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
}

// Outside the unnamed namespace because the class names this global template as its friend, which
// is what lets it reach the private constructor.
template<class T>
T* ConstructMediaObject()
{
    return TAVIX_NEW(T, kMemDefault)();
}

struct MediaContainer::State
{
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    MemorySource memory{nullptr, 0, 0};
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // Frame buffers handed out before: one that only the pool still holds
    // takes the next frame (no allocation per frame).
    CVPixelBufferPool pool;
    int videoStream = -1;
    bool draining = false;
    bool ended = false;
};

const char* GetMediaProtocolsForURL(const std::string& url, std::string& location)
{
    if (StartsWith(url, "file://"))
    {
        location = url.substr(7);
        return location.empty() ? nullptr : "file";
    }
    if (StartsWith(url, "http://") || StartsWith(url, "https://"))
    {
        location = url;
        return "http,https,tcp,tls";
    }
    // A plain path; anything naming another scheme ("name:...") is refused.
    if (url.empty() || url.find("://") != std::string::npos || (url[0] != '/' && url.find(':') != std::string::npos))
        return nullptr;
    location = url;
    return "file";
}

MediaContainer* MediaContainer::OpenURL(const std::string& url, std::string& error)
{
    std::string location;
    const char* protocols = GetMediaProtocolsForURL(url, location);
    if (protocols == nullptr)
    {
        error = "The URL's scheme is not supported.";
        return nullptr;
    }
    // Checked after the scheme, so a refused URL does not cost a load of the libraries, and before
    // the container exists, since FF() dereferences the table without a check.
    if (LoadFFmpegLibraries() == nullptr)
    {
        error = kNoFFmpeg;
        return nullptr;
    }
    MediaContainer* container = ConstructMediaObject<MediaContainer>();
    container->m_State = TAVIX_NEW(State, kMemDefault)();
    // A plain path goes to the file protocol by its own name.
    const std::string target = std::strcmp(protocols, "file") == 0 ? "file:" + location : location;
    if (!container->Open(target.c_str(), protocols, error))
    {
        Destroy(container);
        return nullptr;
    }
    return container;
}

MediaContainer* MediaContainer::OpenMemory(const uint8_t* data, size_t size, std::string& error)
{
    if (LoadFFmpegLibraries() == nullptr)
    {
        error = kNoFFmpeg;
        return nullptr;
    }
    MediaContainer* container = ConstructMediaObject<MediaContainer>();
    State* state = container->m_State = TAVIX_NEW(State, kMemDefault)();
    state->memory = MemorySource{data, size, 0};
    uint8_t* buffer = static_cast<uint8_t*>(FF().av_malloc(kMemoryIOBytes));
    // The I/O context keeps the address of state->memory, which stays valid because State is on
    // the heap and lives as long as the container.
    state->io = FF().avio_alloc_context(buffer, kMemoryIOBytes, 0, &state->memory, &ReadMemory, nullptr, &SeekMemory);
    if (state->io == nullptr || !container->Open(nullptr, "", error))
    {
        // Without an I/O context nothing else owns the buffer. Once the context exists, the
        // destructor frees the buffer through it.
        if (state->io == nullptr)
            FF().av_free(buffer);
        Destroy(container);
        return nullptr;
    }
    return container;
}

bool MediaContainer::Open(const char* url, const char* protocols, std::string& error)
{
    State& state = *m_State;
    state.format = FF().avformat_alloc_context();
    if (state.format == nullptr)
    {
        error = "Out of memory.";
        return false;
    }
    if (state.io != nullptr)
    {
        // With the custom I/O flag, closing the format context leaves pb alone, so the container
        // remains the owner of state.io.
        state.format->pb = state.io;
        state.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    AVDictionary* options = nullptr;
    FF().av_dict_set(&options, "format_whitelist", kAllowedFormats, 0);
    if (protocols[0] != '\0')
        FF().av_dict_set(&options, "protocol_whitelist", protocols, 0);
    // libavformat counts this in microseconds: protocols that know the option give up on a stalled
    // read or write after 10 seconds.
    FF().av_dict_set(&options, "rw_timeout", "10000000", 0);
    const int opened = FF().avformat_open_input(&state.format, url != nullptr ? url : "", nullptr, &options);
    // avformat_open_input takes out the options it used and leaves the others in the dictionary,
    // so it is freed on success and on failure alike.
    FF().av_dict_free(&options);
    if (opened < 0)
    {
        // avformat_open_input frees the context it failed on.
        state.format = nullptr;
        error = ErrorText(opened);
        return false;
    }
    if (FF().avformat_find_stream_info(state.format, nullptr) < 0)
    {
        error = "The container's streams cannot be read.";
        return false;
    }
    ReadTracks();
    return true;
}

void MediaContainer::ReadTracks()
{
    AVFormatContext* format = m_State->format;
    // Streams of other types are listed too, so a track's ID is its stream index plus 1 and
    // StartVideo can get the index back by subtracting 1.
    for (unsigned i = 0; i < format->nb_streams; ++i)
    {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        MediaTrackInfo track;
        track.trackID = int32_t(i) + 1;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO)
        {
            track.type = kMediaTrackVideo;
            track.width = parameters->width;
            track.height = parameters->height;
        }
        else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO)
            track.type = kMediaTrackAudio;
        // Tells that a decoder for the codec exists and, for video, that the declared size is
        // within limits. Opening the decoder can still fail in StartVideo.
        track.decodable = track.type != kMediaTrackOther &&
                          FF().avcodec_find_decoder(parameters->codec_id) != nullptr &&
                          (track.type != kMediaTrackVideo ||
                           (track.width > 0 && track.height > 0 && track.width <= kMaxFrameSide &&
                            track.height <= kMaxFrameSide));
        m_Tracks.push_back(track);
    }
    // The duration counts in AV_TIME_BASE units, millionths of a second: 2500000 is 2.5 seconds.
    // When it is unknown, m_Duration stays invalid.
    if (format->duration != AV_NOPTS_VALUE && format->duration >= 0)
        m_Duration = CMTimeMake(format->duration, AV_TIME_BASE);
}

bool MediaContainer::IsPlayable() const
{
    return std::any_of(m_Tracks.begin(), m_Tracks.end(), [](const MediaTrackInfo& track) { return track.decodable; });
}

const MediaTrackInfo* MediaContainer::GetFirstVideoTrack() const
{
    for (const MediaTrackInfo& track : m_Tracks)
        if (track.type == kMediaTrackVideo)
            return &track;
    return nullptr;
}

bool MediaContainer::StartVideo(std::string& error)
{
    State& state = *m_State;
    const MediaTrackInfo* track = GetFirstVideoTrack();
    if (track == nullptr || !track->decodable)
    {
        error = track == nullptr ? "The movie has no video track." : "The video track cannot be decoded.";
        return false;
    }
    // A repeated call replaces the decoder but does not move the container's read position; packet
    // and frame are kept and used again.
    if (state.decoder != nullptr)
        FF().avcodec_free_context(&state.decoder);
    state.videoStream = track->trackID - 1;
    const AVStream* stream = state.format->streams[state.videoStream];
    const AVCodec* codec = FF().avcodec_find_decoder(stream->codecpar->codec_id);
    state.decoder = FF().avcodec_alloc_context3(codec);
    if (state.decoder == nullptr || FF().avcodec_parameters_to_context(state.decoder, stream->codecpar) < 0 ||
        FF().avcodec_open2(state.decoder, codec, nullptr) < 0)
    {
        error = "The video decoder cannot be opened.";
        // This also sets the pointer to null, so CopyNextVideoSample returns null after a failed
        // start.
        FF().avcodec_free_context(&state.decoder);
        return false;
    }
    if (state.packet == nullptr)
        state.packet = FF().av_packet_alloc();
    if (state.frame == nullptr)
        state.frame = FF().av_frame_alloc();
    state.draining = false;
    state.ended = false;
    return state.packet != nullptr && state.frame != nullptr;
}

CMSampleBufferRef MediaContainer::CopyNextVideoSample()
{
    State& state = *m_State;
    if (state.decoder == nullptr || state.ended)
        return nullptr;
    // Frames are taken out before anything is put in: the decoder may hold several frames back for
    // reordering, or give more than one for a packet. Only when it answers EAGAIN is one more
    // packet read, and packets of other streams are passed over.
    for (;;)
    {
        const int received = FF().avcodec_receive_frame(state.decoder, state.frame);
        if (received == 0)
        {
            CMSampleBufferRef sample = ConvertFrame();
            FF().av_frame_unref(state.frame);
            if (sample != nullptr)
                return sample;
            // A frame that could not be converted is skipped; it does not end the movie.
            continue;
        }
        // Once draining, no more input will come, so every answer other than a frame ends the
        // loop.
        if (received != AVERROR(EAGAIN) || state.draining)
            break;
        // The decoder wants more: the next packet of the video stream, or the
        // end of the stream.
        const int read = FF().av_read_frame(state.format, state.packet);
        if (read < 0)
        {
            // Any read error counts as the end of the file. The null packet makes the decoder give
            // out the frames it still holds, which the next rounds collect until it reports its
            // end.
            state.draining = true;
            FF().avcodec_send_packet(state.decoder, nullptr);
            continue;
        }
        const bool video = state.packet->stream_index == state.videoStream;
        const int sent = video ? FF().avcodec_send_packet(state.decoder, state.packet) : 0;
        FF().av_packet_unref(state.packet);
        // A packet the decoder refuses ends the frames (a damaged file).
        if (sent < 0 && sent != AVERROR(EAGAIN))
            break;
    }
    state.ended = true;
    return nullptr;
}

CMSampleBufferRef MediaContainer::ConvertFrame()
{
    State& state = *m_State;
    AVFrame* frame = state.frame;
    // The size is checked again for each frame because the decoded picture may differ from what
    // the container declared, and may change within a stream.
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxFrameSide || frame->height > kMaxFrameSide)
        return nullptr;
    // The context is reused while size and pixel format stay the same and replaced when they
    // change. Source and target sizes are equal, so this only converts the pixel format.
    state.scaler = FF().sws_getCachedContext(state.scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                        frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                        nullptr);
    if (state.scaler == nullptr)
        return nullptr;
    CVPixelBufferRef image = state.pool.Take(frame->width, frame->height);
    if (image == nullptr)
        return nullptr;
    uint8_t* planes[4] = {CVPixelBufferGetBaseAddress(image), nullptr, nullptr, nullptr};
    const int strides[4] = {int(CVPixelBufferGetBytesPerRow(image)), 0, 0, 0};
    FF().sws_scale(state.scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);

    const AVStream* stream = state.format->streams[state.videoStream];
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = 0;
    // Damaged time stamps or time bases give time zero.
    int64_t value = 0;
    CMTime time = kCMTimeZero;
    // A time stamp counts in units of num/den seconds. With a time base of 1001/30000, a pts of 30
    // gives 30030/30000, or 1.001 seconds. If the product overflows, the time stays zero.
    if (stream->time_base.num > 0 && stream->time_base.den > 0 &&
        !__builtin_mul_overflow(pts, int64_t(stream->time_base.num), &value))
        time = CMTimeMake(value, stream->time_base.den);
    CMSampleBufferRef sample = CMSampleBufferCreateForImageBuffer(image, time);
    // Gives up the reference from the pool on this side, whether or not the sample was created.
    CVPixelBufferRelease(image);
    return sample;
}

MediaContainer::~MediaContainer()
{
    // FF() must not be called here unless the libraries are loaded; a container with a State was
    // made after that check. The free functions below accept null, so a half-opened container
    // passes through them too.
    if (m_State == nullptr)
        return;
    State& state = *m_State;
    state.pool.Release();
    FF().sws_freeContext(state.scaler);
    FF().av_frame_free(&state.frame);
    FF().av_packet_free(&state.packet);
    FF().avcodec_free_context(&state.decoder);
    FF().avformat_close_input(&state.format);
    // Comes after the format context is closed, because that context points to io. The buffer is
    // freed through io and not through the pointer first allocated, since libavformat may have
    // replaced it; avio_context_free does not free it.
    if (state.io != nullptr)
    {
        FF().av_freep(&state.io->buffer);
        FF().avio_context_free(&state.io);
    }
    TAVIX_DELETE(m_State, kMemDefault);
}

void MediaContainer::Destroy(MediaContainer* container)
{
    if (container != nullptr)
        TAVIX_DELETE(container, kMemDefault);
}
