#pragma once
// FFmpeg's libraries (libavformat, libavcodec, libswscale, libavutil),
// opened on first use instead of linked into the program. Linked, they and
// the ~130 libraries they bring (codecs, network and disc-format libraries)
// are loaded, relocated and initialised at every start of the player, ~50 ms,
// and they lengthen every later symbol look-up (the graphics driver's
// among them), though most runs never open a movie or a camera. The first
// movie or camera frame now pays that once instead.
//
// The table holds one pointer of each function's own type, named as the
// function; the libraries' headers come with it.
//
// Threads: any; the first call loads (others wait for it).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#define TAVIX_FFMPEG_FUNCTIONS(X)                                                                                     \
    X(av_dict_free)                                                                                                    \
    X(av_dict_set)                                                                                                     \
    X(av_frame_alloc)                                                                                                  \
    X(av_frame_free)                                                                                                   \
    X(av_frame_unref)                                                                                                  \
    X(av_free)                                                                                                         \
    X(av_freep)                                                                                                        \
    X(av_log_set_level)                                                                                                \
    X(av_malloc)                                                                                                       \
    X(av_new_packet)                                                                                                   \
    X(av_packet_alloc)                                                                                                 \
    X(av_packet_free)                                                                                                  \
    X(av_packet_unref)                                                                                                 \
    X(av_read_frame)                                                                                                   \
    X(av_strerror)                                                                                                     \
    X(avcodec_alloc_context3)                                                                                          \
    X(avcodec_find_decoder)                                                                                            \
    X(avcodec_flush_buffers)                                                                                           \
    X(avcodec_free_context)                                                                                            \
    X(avcodec_open2)                                                                                                   \
    X(avcodec_parameters_to_context)                                                                                   \
    X(avcodec_receive_frame)                                                                                           \
    X(avcodec_send_packet)                                                                                             \
    X(avformat_alloc_context)                                                                                          \
    X(avformat_close_input)                                                                                            \
    X(avformat_find_stream_info)                                                                                       \
    X(avformat_open_input)                                                                                             \
    X(avio_alloc_context)                                                                                              \
    X(avio_context_free)                                                                                               \
    X(sws_freeContext)                                                                                                 \
    X(sws_getCachedContext)                                                                                            \
    X(sws_scale)

struct FFmpegFunctions
{
#define TAVIX_FFMPEG_POINTER(name) decltype(&::name) name;
    TAVIX_FFMPEG_FUNCTIONS(TAVIX_FFMPEG_POINTER)
#undef TAVIX_FFMPEG_POINTER
};

// The functions, with the libraries' own messages turned off; null when a
// library or one of its functions cannot be had (logged once).
const FFmpegFunctions* LoadFFmpegLibraries();
