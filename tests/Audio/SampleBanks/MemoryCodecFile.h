#pragma once
// A codec state over a bank held in memory: the file reads and seeks the
// bank codec makes, the global lock it takes around headers shared between
// opens, and, when asked, where it read and sought (tests of read patterns;
// benchmarks and fuzzing leave it off, so reading allocates nothing). The
// state points at its owner: not copied or moved.

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/Platform/FMOD/SoundLibrary.h"

struct MemoryCodecFile
{
    FMOD_CODEC_STATE state{};
    std::vector<unsigned char> bytes;
    unsigned int position = 0;
    bool record = false;
    std::vector<unsigned int> readsAt;
    std::vector<unsigned int> seeks;

    explicit MemoryCodecFile(std::vector<unsigned char> data, bool recordAccess = false)
        : bytes(std::move(data)), record(recordAccess)
    {
        state.filesize = static_cast<unsigned int>(bytes.size());
        state.source = this;
        state.fileread = [](FMOD_CODEC_STATE* s, void* buffer, unsigned int size, unsigned int* read) {
            MemoryCodecFile* file = static_cast<MemoryCodecFile*>(s->source);
            if (file->record)
                file->readsAt.push_back(file->position);
            const unsigned int left = static_cast<unsigned int>(file->bytes.size()) - file->position;
            *read = size < left ? size : left;
            if (*read > 0)
                memcpy(buffer, file->bytes.data() + file->position, *read);
            file->position += *read;
            return *read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
        };
        state.fileseek = [](FMOD_CODEC_STATE* s, unsigned int position) {
            MemoryCodecFile* file = static_cast<MemoryCodecFile*>(s->source);
            if (file->record)
                file->seeks.push_back(position);
            if (position > file->bytes.size())
                return FMOD_ERR_FILE_COULDNOTSEEK;
            file->position = position;
            return FMOD_OK;
        };
        state.lockglobal = [] { GlobalLock().lock(); };
        state.unlockglobal = [] { GlobalLock().unlock(); };
    }
    MemoryCodecFile(const MemoryCodecFile&) = delete;
    MemoryCodecFile& operator=(const MemoryCodecFile&) = delete;

    static std::mutex& GlobalLock()
    {
        static std::mutex lock;
        return lock;
    }
};
