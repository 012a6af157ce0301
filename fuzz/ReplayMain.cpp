// Replays fuzz inputs without libFuzzer: every file named on the command
// line, or found in a directory named there, goes through the target once.
// The ordinary test build runs each target over its seed corpus this way.

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
bool RunFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}
}

int main(int argc, char** argv)
{
    int count = 0;
    LLVMFuzzerTestOneInput(nullptr, 0);
    for (int i = 1; i < argc; ++i)
    {
        struct stat st;
        if (stat(argv[i], &st) != 0)
        {
            std::fprintf(stderr, "replay: cannot open %s\n", argv[i]);
            return 1;
        }
        if (S_ISDIR(st.st_mode))
        {
            DIR* dir = opendir(argv[i]);
            while (dirent* entry = readdir(dir))
            {
                std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                if (RunFile(std::string(argv[i]) + "/" + name))
                    ++count;
            }
            closedir(dir);
        }
        else if (RunFile(argv[i]))
            ++count;
    }
    std::printf("replay: %d inputs\n", count);
    return 0;
}
