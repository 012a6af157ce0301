// Writes the video tests' movies (TestMovieWriter.h):
//   tavix_test_movie_generator <output.mkv> [-no-video]
#include <cstring>

#include "tests/Video/MovieColours.h"
#include "tests/Video/MovieGenerator/TestMovieWriter.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const bool video = !(argc > 2 && std::strcmp(argv[2], "-no-video") == 0);
    return WriteTestMovie(argv[1], video, kTestMovieFrames, kTestMovieWidth, kTestMovieHeight);
}
