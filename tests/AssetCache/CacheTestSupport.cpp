/*
 * Holds the storage for the fixture's static library path, which its captureless library query
 * reads.
 */
#include "tests/AssetCache/CacheTestSupport.h"

std::string CacheTest::s_Library;
