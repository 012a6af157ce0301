#include "Runtime/TextRendering/TextFormat.h"

#include <cmath>
#include <cstdlib>

#include "Runtime/Math/ColorString.h"

namespace
{
// Values are copied into a small buffer for the colour and number readers;
// longer values are not colours or numbers anyway.
const int32_t kMaxValueLength = 63;

uint16_t LowerAscii(uint16_t c)
{
    return c >= 'A' && c <= 'Z' ? uint16_t(c + ('a' - 'A')) : c;
}

// Whether text[at, end) starts with the lower-case ASCII name.
bool MatchName(const uint16_t* text, int32_t at, int32_t end, const char* name)
{
    for (; *name != '\0'; ++name, ++at)
        if (at >= end || LowerAscii(text[at]) != uint16_t(*name))
            return false;
    return true;
}

int32_t NameLength(const char* name)
{
    int32_t length = 0;
    while (name[length] != '\0')
        ++length;
    return length;
}

// Copies text[begin, end) as ASCII ('?' for anything else); false when it
// is too long for the buffer.
bool CopyValue(const uint16_t* text, int32_t begin, int32_t end, char (&buffer)[kMaxValueLength + 1])
{
    if (end - begin > kMaxValueLength)
        return false;
    int32_t n = 0;
    for (int32_t i = begin; i < end; ++i)
        buffer[n++] = text[i] < 128 ? char(text[i]) : '?';
    buffer[n] = '\0';
    return true;
}

// The leading decimal integer (optional sign); 0 without digits. Values past
// the int range stop at its ends.
int32_t ReadInteger(const uint16_t* text, int32_t begin, int32_t end)
{
    int32_t i = begin;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= int64_t(INT32_MAX) + 1)
            value = value * 10 + (text[i] - '0');
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// A finite floating-point number filling text[begin, end), else false.
bool ReadFloat(const uint16_t* text, int32_t begin, int32_t end, float& value)
{
    char buffer[kMaxValueLength + 1];
    if (begin >= end || !CopyValue(text, begin, end, buffer))
        return false;
    char* stop = nullptr;
    const float parsed = std::strtof(buffer, &stop);
    if (stop == buffer || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

ColorRGBA32 ReadColor(const uint16_t* text, int32_t begin, int32_t end)
{
    ColorRGBA32 color(255, 255, 255, 255);
    char buffer[kMaxValueLength + 1];
    if (CopyValue(text, begin, end, buffer) && !ParseColorString(buffer, color))
        color = ColorRGBA32(255, 255, 255, 255);
    return color;
}

struct TagName
{
    const char* name;
    uint32_t kind;
};
// x, y, width and height are the image's attribute names; as tags of their
// own they carry no kind and close nothing, which voids the markup.
const TagName kTagNames[] = {
    {"b", kFormatBold},       {"i", kFormatItalic},       {"color", kFormatColor}, {"size", kFormatSize},
    {"material", kFormatMaterial}, {"quad", kFormatImage}, {"x", 0},              {"y", 0},
    {"width", 0},             {"height", 0},
};

// The end of a value starting at `begin`: the next '>' or the end.
int32_t ValueEnd(const uint16_t* text, int32_t begin, int32_t length)
{
    int32_t i = begin;
    while (i < length && text[i] != '>')
        ++i;
    return i;
}

// Reads the image's attributes from `at` up to '>' (or the end of the text)
// into run; returns the position of the '>' (or the end).
int32_t ReadImageAttributes(const uint16_t* text, int32_t at, int32_t length, TextFormatRun& run)
{
    struct Attribute
    {
        const char* name;
        int32_t which;
    };
    static const Attribute kAttributes[] = {{"color", 0}, {"size", 1},  {"material", 2}, {"x", 3},
                                            {"y", 4},     {"width", 5}, {"height", 6}};
    int32_t i = at;
    while (i < length && text[i] != '>')
    {
        const Attribute* found = nullptr;
        for (const Attribute& attribute : kAttributes)
        {
            const int32_t n = NameLength(attribute.name);
            if (MatchName(text, i, length, attribute.name) && i + n < length && text[i + n] == '=')
            {
                found = &attribute;
                break;
            }
        }
        if (found == nullptr)
        {
            ++i;
            continue;
        }
        const int32_t begin = i + NameLength(found->name) + 1;
        int32_t end = begin;
        while (end < length && text[end] != ' ' && text[end] != '>')
            ++end;
        switch (found->which)
        {
        case 0:
            run.color = ReadColor(text, begin, end);
            run.flags |= kFormatColor;
            break;
        case 1:
            run.size = ReadInteger(text, begin, end);
            run.flags |= kFormatSize;
            break;
        case 2:
            run.material = ReadInteger(text, begin, end);
            run.flags |= kFormatMaterial;
            break;
        case 3: ReadFloat(text, begin, end, run.imageX); break;
        case 4: ReadFloat(text, begin, end, run.imageY); break;
        case 5: ReadFloat(text, begin, end, run.imageWidth); break;
        default: ReadFloat(text, begin, end, run.imageHeight); break;
        }
        i = end;
    }
    return i;
}

// Parses the tag at text[at] == '<'; true with the run filled and `next`
// the position after it when it is one.
bool ParseTag(const uint16_t* text, int32_t at, int32_t length, TextFormatRun& run, int32_t& next)
{
    if (at + 1 >= length)
        return false;
    const bool closing = text[at + 1] == '/';
    const int32_t nameAt = at + (closing ? 2 : 1);
    for (const TagName& tag : kTagNames)
    {
        if (!MatchName(text, nameAt, length, tag.name))
            continue;
        const int32_t after = nameAt + NameLength(tag.name);
        if (after >= length)
            continue;
        const uint16_t follow = text[after];
        const bool image = tag.kind == kFormatImage;
        if (!(follow == '>' || (!closing && (follow == '=' || (image && follow == ' ')))))
            continue;
        run = TextFormatRun();
        run.start = at;
        run.flags = tag.kind | (tag.kind == 0 || closing ? kFormatClosing : 0u);
        int32_t end = after;
        if (!closing && image)
            end = ReadImageAttributes(text, after, length, run);
        else if (follow == '=')
        {
            int32_t begin = after + 1;
            end = ValueEnd(text, begin, length);
            int32_t valueEnd = end;
            if (valueEnd - begin > 2 && (text[begin] == '\'' || text[begin] == '"') && text[valueEnd - 1] == text[begin])
            {
                ++begin;
                --valueEnd;
            }
            if (tag.kind == kFormatColor)
                run.color = ReadColor(text, begin, valueEnd);
            else if (tag.kind == kFormatSize)
                run.size = ReadInteger(text, begin, valueEnd);
            else if (tag.kind == kFormatMaterial)
                run.material = ReadInteger(text, begin, valueEnd);
        }
        // A tag without its '>' ends with the text.
        next = end < length ? end + 1 : length;
        run.length = next - at;
        return true;
    }
    return false;
}
}

void ParseRichText(const uint16_t* text, int32_t length, dynamic_array<TextFormatRun>& runs,
                   dynamic_array<uint32_t>& scratch)
{
    runs.clear();
    int32_t i = 0;
    while (i < length)
    {
        TextFormatRun run;
        int32_t next = 0;
        if (text[i] != '<' || !ParseTag(text, i, length, run, next))
        {
            ++i;
            continue;
        }
        runs.push_back(run);
        if (run.Kind() & kFormatImage)
        {
            // The image's own closing run: its format ends with the image.
            TextFormatRun close = run;
            close.length = 0;
            close.flags |= kFormatClosing;
            runs.push_back(close);
        }
        i = next;
    }
    // Each closing run must close the innermost open one, and none may stay open.
    scratch.clear();
    bool valid = true;
    for (const TextFormatRun& run : runs)
    {
        if (!run.IsClosing())
            scratch.push_back(run.Kind());
        else if (!scratch.empty() && scratch.back() == run.Kind())
            scratch.resize_uninitialized(scratch.size() - 1);
        else
        {
            valid = false;
            break;
        }
    }
    if (!valid || !scratch.empty())
        runs.clear();
}

void TextFormatStack::Apply(const TextFormatRun& run)
{
    if (run.IsClosing())
    {
        if (m_Entries.size() > 1)
            m_Entries.resize_uninitialized(m_Entries.size() - 1);
        return;
    }
    TextFormat format = m_Entries.back();
    format.style |= int32_t(run.flags & (kFormatBold | kFormatItalic));
    if (run.flags & kFormatColor)
        format.color = run.color;
    if (run.flags & kFormatSize)
        format.size = run.size;
    if (run.flags & kFormatMaterial)
        format.material = run.material;
    m_Entries.push_back(format);
}
