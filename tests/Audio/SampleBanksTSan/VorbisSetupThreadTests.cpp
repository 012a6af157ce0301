/*
 * Checks that Vorbis setups shared between banks survive use by several threads and that none is
 * left behind. Two banks are built in memory from the same sound, and four threads open, decode,
 * seek and close them through callbacks that read from a vector. Codec failures go to an atomic
 * counter that is checked after the threads are joined, when the setup count must be back at zero.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Audio/banks/SampleBank.h"
#include "Runtime/Audio/banks/VorbisSetups.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Audio/banks/writer/VorbisEncoder.h"

using namespace SampleBanks;

namespace
{
// One mutex serves all banks, because the setups are shared between them; the lock hooks take no
// argument, so they could not find a lock kept in a bank.
std::mutex g_Global;

struct MemoryBank
{
    FMOD_CODEC_STATE state{};
    // Borrowed: the vector must outlive the bank. The threads read the same vectors without a lock
    // because nothing writes to them.
    const std::vector<unsigned char>* bytes;
    unsigned int position = 0;

    explicit MemoryBank(const std::vector<unsigned char>* data) : bytes(data)
    {
        state.filesize = static_cast<unsigned int>(bytes->size());
        state.source = this;
        state.fileread = [](FMOD_CODEC_STATE* s, void* buffer, unsigned int size, unsigned int* read) {
            MemoryBank* bank = static_cast<MemoryBank*>(s->source);
            // With 10 bytes left, a request for 16 copies 10, reports 10 and answers EOF.
            const unsigned int left = static_cast<unsigned int>(bank->bytes->size()) - bank->position;
            *read = size < left ? size : left;
            memcpy(buffer, bank->bytes->data() + bank->position, *read);
            bank->position += *read;
            return *read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
        };
        state.fileseek = [](FMOD_CODEC_STATE* s, unsigned int position) {
            static_cast<MemoryBank*>(s->source)->position = position;
            return FMOD_OK;
        };
        state.lockglobal = [] { g_Global.lock(); };
        state.unlockglobal = [] { g_Global.unlock(); };
    }
};

std::vector<unsigned char> Bank(bool compact)
{
    std::vector<int16_t> pcm(2 * 22050);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(12000 * std::sin(i * 0.03));
    VorbisPackets packets;
    EXPECT_TRUE(EncodeVorbis(pcm.data(), 22050, 2, 44100, 0.4f, &packets));
    BankSample sample;
    EXPECT_TRUE(PackVorbisSample(packets, compact, &sample));
    BankOptions options;
    options.codec = 15;
    options.vorbisPacking = compact ? 1 : 0;
    std::vector<unsigned char> out;
    EXPECT_TRUE(WriteSampleBank(options, {sample}, &out));
    return out;
}
} // namespace

// Four threads open banks of one setup id (compact and full), decode and
// seek them and close them, so entries are made, shared, bound and freed
// while others use them.
TEST(VorbisSetupThreads, BanksOfOneSetupOpenAndCloseOnManyThreads)
{
    const std::vector<unsigned char> banks[2] = {Bank(true), Bank(false)};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<unsigned char> piece(4096);
            for (int round = 0; round < 12; ++round)
            {
                // In round 0 threads 0 and 2 take the compact bank, 1 and 3 the full one; each
                // thread then swaps every round.
                MemoryBank bank(&banks[(t + round) % 2]);
                FMOD_CODEC_DESCRIPTION* codec = SampleBankCodec();
                if (codec->open(&bank.state, FMOD_SOFTWARE, nullptr) != FMOD_OK)
                {
                    ++failures;
                    continue;
                }
                unsigned int got = 0, total = 0;
                while (codec->read(&bank.state, piece.data(), 4096, &got) == FMOD_OK && got)
                    total += got;
                // 22050 frames of two 16-bit channels are 88200 bytes. A piece that comes with a
                // result other than FMOD_OK ends the loop uncounted.
                if (total != 22050u * 4 || codec->setposition(&bank.state, 0, 11025, FMOD_TIMEUNIT_PCM) != FMOD_OK)
                    ++failures;
                codec->close(&bank.state);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, VorbisSetupCount());
}
