// Response header lines (outside input: whatever a server sends) through the
// connection's header callback, then the transport's parse and format: the
// first byte picks the delegate (bit 0: redirects handled by hand, bit 1:
// credentials in its URL); the rest is split after each line feed and at
// each 0x01 byte (dropped), the pieces handed over one by one. Every header
// text a response reports must parse into a map whose formatted text parses
// into the same map and formats the same again.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/WebRequest/HeaderMap.h"
#include "Runtime/WebRequest/WWWConnection.h"

namespace
{
std::vector<std::string> s_HttpHeaderTexts;

void CheckHttpHeaderText(const std::string& text)
{
    HeaderMap parsed;
    ParseResponseHeaders(parsed, text.data(), text.size());
    for (const HeaderMap::value_type& entry : parsed)
        if (entry.first.find_first_of("\r\n:") != std::string::npos ||
            entry.second.find_first_of("\r\n") != std::string::npos)
            abort();
    const std::string formatted = FormatResponseHeaders(parsed);
    HeaderMap again;
    ParseResponseHeaders(again, formatted.data(), formatted.size());
    if (again.size() != parsed.size() || FormatResponseHeaders(again) != formatted)
        abort();
    HeaderMap::const_iterator a = parsed.begin();
    for (HeaderMap::const_iterator b = again.begin(); b != again.end(); ++a, ++b)
        if (a->first != b->first || a->second != b->second)
            abort();
}

const WWWConnectionCallbacks kHeaderFuzzCallbacks = {
    [](WWWTransport*, int64_t, uint64_t, const char* text) { s_HttpHeaderTexts.push_back(text != nullptr ? text : ""); },
    [](WWWTransport*, int64_t, const char*) {},
    [](WWWTransport*, const void*, uint64_t, uint64_t) {},
    [](WWWTransport*, uint64_t) {},
    [](WWWTransport*) {},
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (InitializeMemory(), SetWWWConnectionCallbacksForTests(&kHeaderFuzzCallbacks), true);
    (void)s_Ready;
    if (size == 0)
        return 0;
    const bool manualRedirect = (data[0] & 1) != 0;
    const bool credentials = (data[0] & 2) != 0;
    std::vector<std::string> lines(1);
    for (size_t i = 1; i < size; ++i)
    {
        const char c = static_cast<char>(data[i]);
        if (c == '\x01')
        {
            lines.emplace_back();
            continue;
        }
        lines.back() += c;
        if (c == '\n')
            lines.emplace_back();
    }
    if (lines.back().empty())
        lines.pop_back();
    s_HttpHeaderTexts.clear();
    const size_t taken = FeedWWWConnectionHeaderLines(lines, manualRedirect, credentials);
    if (taken > lines.size())
        abort();
    for (const std::string& text : s_HttpHeaderTexts)
        CheckHttpHeaderText(text);
    // The raw input as one header text, too.
    CheckHttpHeaderText(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
