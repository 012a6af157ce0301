#pragma once
// The codec slot: every format the layer opens (WAV, MPEG, headerless PCM,
// and the formats the audio code registers with System::registerCodec) is
// a codec that answers these calls. The layer confines a codec to the byte
// range it was given (the extended info's file offset and length), asks it
// once per sub-sound for its wave format, and reads the decoded PCM it gives.

#include "Runtime/Platform/FMOD/SoundLibraryTypes.h"

// One playable sound of a codec (or of one of its sub-sounds).
struct FMOD_CODEC_WAVEFORMAT
{
    char name[256];
    FMOD_SOUND_FORMAT format; // what read gives: PCM8 (signed), PCM16 or float
    int channels;             // 1 or 2
    int frequency;            // Hz
    unsigned int lengthbytes; // encoded bytes
    unsigned int lengthpcm;   // frames; output stops here even when the codec decodes more
    int blockalign;
    int loopstart;            // frames; loopstart >= loopend: the whole sound
    int loopend;              // included
    FMOD_MODE mode;
    unsigned int channelmask;
};

struct FMOD_CODEC_STATE;

// Reads from the codec's current position in its range; at the range's end
// it gives what was left and answers 22.
typedef FMOD_RESULT (*FMOD_CODEC_FILEREADCALLBACK)(FMOD_CODEC_STATE* state, void* buffer, unsigned int size,
                                                   unsigned int* read);
// position counts from the start of the range; past its end: 20.
typedef FMOD_RESULT (*FMOD_CODEC_FILESEEKCALLBACK)(FMOD_CODEC_STATE* state, unsigned int position);

struct FMOD_CODEC_STATE
{
    int numsubsounds;            // set by open: 0 for a single sound
    void* plugindata;            // the codec's own
    unsigned int filesize;       // bytes of the range
    FMOD_CODEC_FILEREADCALLBACK fileread;
    FMOD_CODEC_FILESEEKCALLBACK fileseek;
    void (*lockglobal)();        // the library's global mutex, for what codecs share between opens
    void (*unlockglobal)();
    void* source;                // the layer's own: the file
};

typedef FMOD_RESULT (*FMOD_CODEC_OPENCALLBACK)(FMOD_CODEC_STATE* state, FMOD_MODE mode,
                                               FMOD_CREATESOUNDEXINFO* exinfo);
typedef FMOD_RESULT (*FMOD_CODEC_CLOSECALLBACK)(FMOD_CODEC_STATE* state);
// Decoded PCM of the current sub-sound in the format its wave format names.
typedef FMOD_RESULT (*FMOD_CODEC_READCALLBACK)(FMOD_CODEC_STATE* state, void* buffer, unsigned int size,
                                               unsigned int* read);
// Makes subsound current and moves to position (in postype units).
typedef FMOD_RESULT (*FMOD_CODEC_SETPOSITIONCALLBACK)(FMOD_CODEC_STATE* state, int subsound, unsigned int position,
                                                      FMOD_TIMEUNIT postype);
// The sound of a sub-sound (or of the codec's only sound, index 0) exists:
// the codec may add its sync points.
typedef FMOD_RESULT (*FMOD_CODEC_SOUNDCREATECALLBACK)(FMOD_CODEC_STATE* state, int subsound, FMOD_SOUND* sound);
typedef FMOD_RESULT (*FMOD_CODEC_GETWAVEFORMATCALLBACK)(FMOD_CODEC_STATE* state, int index,
                                                        FMOD_CODEC_WAVEFORMAT* waveformat);
// Where reading is in the current sub-sound, in postype units; 37 for a unit
// the codec cannot tell.
typedef FMOD_RESULT (*FMOD_CODEC_GETPOSITIONCALLBACK)(FMOD_CODEC_STATE* state, unsigned int* position,
                                                      FMOD_TIMEUNIT postype);
// Drops what the codec's decoders hold buffered, as after a jump; reading
// goes on from the file's current place.
typedef FMOD_RESULT (*FMOD_CODEC_RESETCALLBACK)(FMOD_CODEC_STATE* state);
// Adds the bytes this open allocated to *bytes; a block several opens share
// is counted by one of them.
typedef FMOD_RESULT (*FMOD_CODEC_GETMEMORYUSEDCALLBACK)(FMOD_CODEC_STATE* state, unsigned int* bytes);

struct FMOD_CODEC_DESCRIPTION
{
    const char* name;
    unsigned int version;
    FMOD_SOUND_TYPE type; // what a suggested type names
    FMOD_CODEC_OPENCALLBACK open;
    FMOD_CODEC_CLOSECALLBACK close;
    FMOD_CODEC_READCALLBACK read;
    FMOD_CODEC_SETPOSITIONCALLBACK setposition;
    FMOD_CODEC_SOUNDCREATECALLBACK soundcreate; // may be null
    FMOD_CODEC_GETWAVEFORMATCALLBACK getwaveformat;
    FMOD_CODEC_GETPOSITIONCALLBACK getposition = nullptr;     // may be null
    FMOD_CODEC_RESETCALLBACK reset = nullptr;                 // may be null
    FMOD_CODEC_GETMEMORYUSEDCALLBACK getmemoryused = nullptr; // may be null
};
