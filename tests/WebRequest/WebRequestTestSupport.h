#pragma once
// Downloads driven as the player loop drives them: each step runs the
// per-frame update of the cached downloads and the preload manager's
// integration, until the download is done or a deadline passes.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/WebRequest/WWW.h"
#include "tests/WebRequest/TestHttpServer.h"

// True when the download became done within the seconds.
bool RunUntilDone(WWW& download, double seconds = 20.0);
std::vector<uint8_t> DataOf(WWW& download);
// A request's header by name, ignoring case; "" when it was not sent.
std::string HeaderOf(const TestHttpRequest& request, const std::string& name);
