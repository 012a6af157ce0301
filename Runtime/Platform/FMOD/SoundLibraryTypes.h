#pragma once
// Types, constants and callback signatures of the sound library layer
// (SoundLibrary.h). Values the audio code passes as numbers (result codes,
// mode bits, time units, delay types, memory types) are fixed; the rest are
// this layer's own.

#include <cstddef>
#include <cstdint>

namespace FMOD
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
}

// The C names of the library's objects, as callbacks receive them: each is
// the same pointer as its FMOD:: class (cast between them freely).
struct FMOD_SYSTEM;
struct FMOD_SOUND;
struct FMOD_CHANNEL;
struct FMOD_CHANNELGROUP;
struct FMOD_DSP;

// Result of every call: 0 success, codes up to 95 known to FMOD_ErrorString.
enum FMOD_RESULT : int
{
    FMOD_OK = 0,
    FMOD_ERR_CHANNEL_ALLOC = 10,   // every virtual voice is taken
    FMOD_ERR_FILE_BAD = 19,
    FMOD_ERR_FILE_COULDNOTSEEK = 20,
    FMOD_ERR_FILE_EOF = 22,
    FMOD_ERR_FILE_NOTFOUND = 23,
    FMOD_ERR_FORMAT = 25,          // unsupported file or data format
    FMOD_ERR_INITIALIZATION = 31,  // the System is not initialised
    FMOD_ERR_INITIALIZED = 32,     // allowed only before init
    FMOD_ERR_INTERNAL = 33,
    FMOD_ERR_INVALID_HANDLE = 36,  // an ended channel, a null object
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_INVALID_POSITION = 38,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_MEMORY_CANTPOINT = 44, // the caller's memory cannot be used in place
    FMOD_ERR_NOTREADY = 54,       // not opened or buffered yet: ask again later
    FMOD_ERR_OUTPUT_INIT = 60,     // the output device could not be opened
    FMOD_ERR_TOOMANYCHANNELS = 77,
    FMOD_ERR_UNSUPPORTED = 80,
};

// The library's text for a result: "Unknown error." above 95.
const char* FMOD_ErrorString(FMOD_RESULT result);

struct FMOD_VECTOR
{
    float x, y, z;
};

struct FMOD_GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// Open and channel mode bits.
typedef unsigned int FMOD_MODE;
enum : unsigned int
{
    FMOD_DEFAULT = 0x0,
    FMOD_LOOP_OFF = 0x1,
    FMOD_LOOP_NORMAL = 0x2,
    FMOD_2D = 0x8,
    FMOD_3D = 0x10,
    FMOD_HARDWARE = 0x20,              // asked of devices that decode; mixed in software here
    FMOD_SOFTWARE = 0x40,
    FMOD_CREATESTREAM = 0x80,
    FMOD_CREATESAMPLE = 0x100,
    FMOD_CREATECOMPRESSEDSAMPLE = 0x200,
    FMOD_OPENUSER = 0x400,
    FMOD_OPENMEMORY = 0x800,           // the data is copied at creation
    FMOD_OPENRAW = 0x1000,             // headerless PCM described by the extended info
    FMOD_ACCURATETIME = 0x4000,        // exact length and seeks for formats that do not state them
    FMOD_MPEGSEARCH = 0x8000,          // MPEG data may start after leading junk
    FMOD_LOWMEM = 0x8000000,           // names are not kept
    FMOD_NONBLOCKING = 0x10000,
    FMOD_IGNORETAGS = 0x2000000,       // skip tag parsing
    FMOD_OPENMEMORY_POINT = 0x10000000 // the data is used in place; the caller keeps it alive
};

typedef unsigned int FMOD_TIMEUNIT;
enum : unsigned int
{
    FMOD_TIMEUNIT_MS = 1,
    FMOD_TIMEUNIT_PCM = 2,
    FMOD_TIMEUNIT_PCMBYTES = 4,
    FMOD_TIMEUNIT_RAWBYTES = 8, // encoded bytes of the data
};

enum FMOD_SOUND_FORMAT : int
{
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM8 = 1,     // signed 8-bit
    FMOD_SOUND_FORMAT_PCM16 = 2,    // signed 16-bit, native order
    FMOD_SOUND_FORMAT_PCMFLOAT = 5, // 32-bit float
    FMOD_SOUND_FORMAT_IMAADPCM = 7,
    FMOD_SOUND_FORMAT_MPEG = 11,
    FMOD_SOUND_FORMAT_VORBIS = 15,
};

// What a codec reads; createSound's suggested type tries that codec only.
typedef int FMOD_SOUND_TYPE;
enum : int
{
    FMOD_SOUND_TYPE_UNKNOWN = 0, // try every codec
    FMOD_SOUND_TYPE_FSB = 8,     // sample banks (a codec the audio code registers)
    FMOD_SOUND_TYPE_IT = 10,
    FMOD_SOUND_TYPE_MOD = 12,
    FMOD_SOUND_TYPE_MPEG = 13,
    FMOD_SOUND_TYPE_OGGVORBIS = 14,
    FMOD_SOUND_TYPE_RAW = 16,
    FMOD_SOUND_TYPE_S3M = 17,
    FMOD_SOUND_TYPE_USER = 19,
    FMOD_SOUND_TYPE_WAV = 20,
    FMOD_SOUND_TYPE_XM = 21,
    FMOD_SOUND_TYPE_VORBIS = 28, // Vorbis samples of banks (driven by the bank codec)
};

// Sound::getOpenState.
enum FMOD_OPENSTATE : int
{
    FMOD_OPENSTATE_READY = 0,
    FMOD_OPENSTATE_LOADING = 1,
    FMOD_OPENSTATE_ERROR = 2,
};

// A point in a sound (Sound::addSyncPoint, getSyncPoint); owned by the sound.
struct FMOD_SYNCPOINT;

enum FMOD_OUTPUTTYPE : int
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0, // the device output when it lists a device, else no sound
    FMOD_OUTPUTTYPE_NOSOUND = 1,    // mixed in real time and discarded
    FMOD_OUTPUTTYPE_WAVWRITER = 2,  // mixed in real time into a WAV file (init's extra driver data names it)
    FMOD_OUTPUTTYPE_SDL2 = 3,       // the audio device through SDL2
    FMOD_OUTPUTTYPE_PULL = 4,       // no thread: the caller pulls frames (System::pull)
};

enum FMOD_SPEAKERMODE : int
{
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_PROLOGIC = 7,
};

enum FMOD_DSP_RESAMPLER : int
{
    FMOD_DSP_RESAMPLER_NOINTERP = 0,
    FMOD_DSP_RESAMPLER_LINEAR = 1,
    FMOD_DSP_RESAMPLER_CUBIC = 2,
    FMOD_DSP_RESAMPLER_SPLINE = 3,
};

enum FMOD_DELAYTYPE : int
{
    FMOD_DELAYTYPE_END_MS = 0, // not supported (37)
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3,
};

typedef int FMOD_CHANNELINDEX;
enum : int
{
    FMOD_CHANNEL_FREE = -1,
};

typedef unsigned int FMOD_INITFLAGS;
enum : unsigned int
{
    FMOD_INIT_NORMAL = 0,
};

typedef unsigned int FMOD_CAPS;
enum : unsigned int
{
    FMOD_CAPS_NONE = 0,
};

typedef int FMOD_DSP_TYPE;

// Memory callbacks are told what a block is for.
typedef unsigned int FMOD_MEMORY_TYPE;
enum : unsigned int
{
    FMOD_MEMORY_NORMAL = 0x0,
    FMOD_MEMORY_STREAM_FILE = 0x1,
    FMOD_MEMORY_STREAM_DECODE = 0x2,
    FMOD_MEMORY_SAMPLEDATA = 0x4,
    FMOD_MEMORY_DSP_BUFFER = 0x8, // mixing buffers
};

enum FMOD_CHANNEL_CALLBACKTYPE : int
{
    FMOD_CHANNEL_CALLBACKTYPE_END = 0, // the channel ended or was stopped
};

enum FMOD_SYSTEM_CALLBACKTYPE : int
{
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type, const char* source);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type, const char* source);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* ptr, FMOD_MEMORY_TYPE type, const char* source);

typedef FMOD_RESULT (*FMOD_CHANNEL_CALLBACK)(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* commanddata1,
                                             void* commanddata2);
typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commanddata1,
                                            void* commanddata2);
// Attenuation 0..1 of a 3D channel; called on the mixer thread.
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD_CHANNEL* channel, float distance);

typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD_SOUND* sound, void* data, unsigned int datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD_SOUND* sound, int subsound, unsigned int position,
                                                    FMOD_TIMEUNIT postype);
typedef FMOD_RESULT (*FMOD_SOUND_NONBLOCKCALLBACK)(FMOD_SOUND* sound, FMOD_RESULT result);
typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned int* filesize, void** handle,
                                              void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned int sizebytes,
                                              unsigned int* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned int pos, void* userdata);

// What createSound needs beyond the name and mode: 216 bytes, cbsize set to
// that size, every field not used zero.
struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;
    unsigned int length;       // bytes of data (memory), or of the file range
    unsigned int fileoffset;
    int numchannels;           // raw and user data
    int defaultfrequency;      // raw and user data, Hz
    FMOD_SOUND_FORMAT format;  // raw and user data
    unsigned int decodebuffersize;
    int initialsubsound;
    int numsubsounds;
    FMOD_SOUND_TYPE suggestedsoundtype;
    void* userdata;            // the sound's user data from the start
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    FMOD_SOUND_NONBLOCKCALLBACK nonblockcallback;
    FMOD_FILE_OPENCALLBACK useropen;
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
    unsigned int initialseekposition;
    FMOD_TIMEUNIT initialseekpostype;
    int maxpolyphony;
    int* inclusionlist;        // sample banks: the indices to open, numsubsounds of them
    unsigned char reserved[88];
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 216, "the extended info is 216 bytes");

// A channel's reverb send: 16 bytes, then the unit it connects to.
struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;          // millibels
    unsigned int Flags;
    int Reserved;
    FMOD::DSP* ConnectionPoint;
};

// Every unit callback receives its unit's state.
struct FMOD_DSP_STATE
{
    FMOD_DSP* instance;
    void* plugindata; // the unit's own, set by its create callback
};

typedef FMOD_RESULT (*FMOD_DSP_CREATECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RESETCALLBACK)(FMOD_DSP_STATE* state);
// Interleaved float blocks of length frames; both channel counts are 2 here.
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer,
                                             unsigned int length, int inchannels, int outchannels);
typedef FMOD_RESULT (*FMOD_DSP_SETPOSITIONCALLBACK)(FMOD_DSP_STATE* state, unsigned int position);
typedef FMOD_RESULT (*FMOD_DSP_SETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float value);
typedef FMOD_RESULT (*FMOD_DSP_GETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float* value, char* valuestr);

struct FMOD_DSP_PARAMETERDESC
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};
static_assert(sizeof(FMOD_DSP_PARAMETERDESC) == 56, "a parameter description is 56 bytes");

// A unit made by createDSP; the description is copied, its user data becomes
// the unit's.
struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    unsigned int version;
    int channels; // 0: the mixer's (stereo)
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_RESETCALLBACK reset;
    FMOD_DSP_READCALLBACK read;
    FMOD_DSP_SETPOSITIONCALLBACK setposition;
    int numparameters;
    FMOD_DSP_PARAMETERDESC* paramdesc;
    FMOD_DSP_SETPARAMCALLBACK setparameter;
    FMOD_DSP_GETPARAMCALLBACK getparameter;
    void* userdata;
};
