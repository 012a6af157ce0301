/*
 * Converts between graph text and records, in both directions for linked graphs and by reading
 * alone for assemblies. Both parsers run through ForEachKitLine, which checks the header and hands
 * each further line to a lambda that adds to the output records. Small helpers read and write
 * identifiers, colours, sources and inputs, so a change to what one writes needs the same change
 * in its reader. Parsing stops at the first bad line and leaves the records read so far in place,
 * so callers must heed the returned bool.
 */
#include "Runtime/Platform/Substance/SubstanceKitGraph.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{
// Reads eight hex digits in channel order: "ff8000ff" gives 255, 128, 0, 255.
bool ParseKitColor(const std::string& text, uint8_t (&color)[4])
{
    if (text.size() != 8)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    // The end pointer must be at the terminator; "ff80zz00" stops after four characters and is
    // refused.
    if (end != text.c_str() + 8)
        return false;
    for (int i = 0; i < 4; ++i)
        color[i] = uint8_t(value >> (24 - 8 * i));
    return true;
}

// Pads each channel to two digits, since ParseKitColor insists on eight. The ninth char is the
// terminator.
std::string KitColorText(const uint8_t (&color)[4])
{
    char text[9];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x", color[0], color[1], color[2], color[3]);
    return text;
}

bool ParseKitIdentifier(std::istringstream& line, uint32_t& identifier)
{
    // Read wider than 32 bits so that a negative or too large number is seen and refused, not
    // wrapped: 4294967295 passes and 4294967296 does not. Zero is refused because the linker uses
    // it for "no identifier wanted".
    long long value = -1;
    if (!(line >> value) || value <= 0 || value > 0xffffffffll)
        return false;
    identifier = uint32_t(value);
    return true;
}

// "<pattern> <arguments>" after an output's identifier.
bool ParseKitSource(std::istringstream& line, SubstanceKitSource& source)
{
    std::string pattern, first, second;
    if (!(line >> pattern))
        return false;
    if (pattern == "solid")
    {
        source.pattern = kSubstancePatternSolid;
        return line >> first && ParseKitColor(first, source.colors[0]);
    }
    if (pattern == "gradient")
    {
        source.pattern = kSubstancePatternGradient;
        return line >> first >> second && ParseKitColor(first, source.colors[0]) &&
               ParseKitColor(second, source.colors[1]);
    }
    if (pattern == "checker")
    {
        source.pattern = kSubstancePatternChecker;
        long cell = 0;
        // The renderer divides by the cell size, so zero must not get through.
        if (!(line >> cell >> first >> second) || cell < 1 || cell > 65536)
            return false;
        source.cell = uint32_t(cell);
        return ParseKitColor(first, source.colors[0]) && ParseKitColor(second, source.colors[1]);
    }
    if (pattern == "noise")
    {
        source.pattern = kSubstancePatternNoise;
        return true;
    }
    return false;
}

// Writes what ParseKitSource reads, with the arguments in the same order. An unlisted pattern is
// written as solid, as the renderer also treats it.
std::string KitSourceText(const SubstanceKitSource& source)
{
    switch (source.pattern)
    {
    case kSubstancePatternGradient:
        return "gradient " + KitColorText(source.colors[0]) + " " + KitColorText(source.colors[1]);
    case kSubstancePatternChecker:
        return "checker " + std::to_string(source.cell) + " " + KitColorText(source.colors[0]) + " " +
               KitColorText(source.colors[1]);
    case kSubstancePatternNoise:
        return "noise";
    default:
        return "solid " + KitColorText(source.colors[0]);
    }
}

// "<id> <name> <type>", then optionally four values.
bool ParseKitInput(std::istringstream& line, SubstanceKitInput& input, bool valuesRequired)
{
    // Fails on a missing name or a type outside 0..255. The name is one word, so it cannot contain
    // spaces.
    long type = -1;
    if (!ParseKitIdentifier(line, input.identifier) || !(line >> input.name >> type) || type < 0 || type > 255)
        return false;
    input.type = uint32_t(type);
    float values[4];
    // The four values come together or not at all. If the first cannot be read, the record keeps
    // its zeros and the stream stays failed, so nothing further can be read from that line. Linked
    // graphs need the values because their constant flag follows them.
    if (line >> values[0])
    {
        if (!(line >> values[1] >> values[2] >> values[3]))
            return false;
        for (int i = 0; i < 4; ++i)
            input.values[i] = values[i];
    }
    else if (valuesRequired)
        return false;
    return true;
}

std::string KitFloatText(float value)
{
    char text[32];
    // Nine significant digits are enough to bring a 32-bit float back unchanged, so values survive
    // the trip through the linked text.
    std::snprintf(text, sizeof(text), "%.9g", double(value));
    return text;
}

bool IsKitBlankLine(const std::string& text)
{
    // Lines that start with # are comments. Counting \r as blank lets empty lines of text with
    // Windows line ends pass. The npos test must come first, as it is not a valid index.
    return text.find_first_not_of(" \t\r") == std::string::npos || text[text.find_first_not_of(" \t\r")] == '#';
}

// Each line of a kit text after its header "<header> 1" (blank lines
// skipped) goes to handle(first word, rest of the line); false when the
// header is missing or handle refuses a line.
template<class Handle>
bool ForEachKitLine(const void* bytes, size_t size, const char* header, Handle handle)
{
    if (bytes == nullptr || size == 0)
        return false;
    // Copies exactly size bytes, so the input needs no terminator.
    std::istringstream text(std::string(static_cast<const char*>(bytes), size));
    std::string lineText;
    bool headerSeen = false;
    while (std::getline(text, lineText))
    {
        if (IsKitBlankLine(lineText))
            continue;
        std::istringstream line(lineText);
        std::string word;
        line >> word;
        if (!headerSeen)
        {
            int version = 0;
            // The first line that is not blank must be the header with version 1; handle sees no
            // line before that.
            if (word != header || !(line >> version) || version != 1)
                return false;
            headerSeen = true;
        }
        else if (!handle(word, line))
            return false;
    }
    // A header with nothing after it counts as success, so a caller that needs content has to
    // check for it.
    return headerSeen;
}
}

bool IsSubstanceKitIntegerType(uint32_t type)
{
    // Decides which union member of an input value is used. The engine asks here both when it
    // stores defaults and when it reads them, so the two must keep agreeing.
    return type == 4 || (type >= 8 && type <= 10);
}

bool ParseSubstanceKitAssembly(const void* bytes, size_t size, std::vector<SubstanceKitGraph>& graphs)
{
    graphs.clear();
    const bool read = ForEachKitLine(bytes, size, "graphs", [&](const std::string& word, std::istringstream& line) {
        if (word == "graph")
        {
            // A graph line opens a new record, and the input and output lines after it belong to
            // the last one opened. Before the first graph they are refused.
            graphs.emplace_back();
            // The explicit bool is needed: all returns of the lambda must have one type, and a
            // stream does not convert to bool by itself in a return.
            return bool(line >> graphs.back().name);
        }
        if (word == "input" && !graphs.empty())
        {
            graphs.back().inputs.emplace_back();
            return ParseKitInput(line, graphs.back().inputs.back(), false);
        }
        if (word == "output" && !graphs.empty())
        {
            graphs.back().sources.emplace_back();
            SubstanceKitSource& source = graphs.back().sources.back();
            return ParseKitIdentifier(line, source.identifier) && ParseKitSource(line, source);
        }
        return false;
    });
    // An assembly with a header but no graph is refused here.
    return read && !graphs.empty();
}

std::string WriteSubstanceKitLinkedGraph(const SubstanceKitLinkedGraph& graph)
{
    std::string text = "linked 1\n";
    for (const SubstanceKitGraph& instance : graph.instances)
    {
        // Instances go out in stored order, which the engine turns into input indices; reordering
        // them would renumber the inputs callers address.
        text += "instance " + instance.name + "\n";
        for (const SubstanceKitInput& input : instance.inputs)
        {
            text += "input " + std::to_string(input.identifier) + " " + input.name + " " +
                    std::to_string(input.type);
            // Always writes four values and then the constant flag, as the reader requires. A
            // default float "$time" with identifier 7 and type 0 becomes "input 7 $time 0 0 0 0 0
            // 0".
            for (float value : input.values)
                text += " " + KitFloatText(value);
            text += input.constant ? " 1\n" : " 0\n";
        }
        for (const SubstanceKitSource& source : instance.sources)
            text += "source " + std::to_string(source.identifier) + " " + KitSourceText(source) + "\n";
    }
    for (const SubstanceKitLinkedOutput& output : graph.outputs)
    {
        text += "output " + std::to_string(output.identifier) + " " + std::to_string(output.base) + " " +
                std::to_string(output.formatCode) + " " + std::to_string(output.mipSetting) + " " +
                std::to_string(output.shuffle.levelsUsed);
        for (const SubstanceLinkerChannel& channel : output.shuffle.channels)
            text += " " + std::to_string(channel.sourceIdentifier) + " " + std::to_string(channel.sourceChannel) +
                    " " + KitFloatText(channel.levelA) + " " + KitFloatText(channel.levelB);
        text += "\n";
    }
    return text;
}

bool ParseSubstanceKitLinkedGraph(const void* bytes, size_t size, SubstanceKitLinkedGraph& graph)
{
    // Starts from an empty graph, so nothing from an earlier parse remains.
    graph = SubstanceKitLinkedGraph();
    return ForEachKitLine(bytes, size, "linked", [&](const std::string& word, std::istringstream& line) {
        if (word == "instance")
        {
            graph.instances.emplace_back();
            line >> graph.instances.back().name;
        }
        else if (word == "input" && !graph.instances.empty())
        {
            SubstanceKitInput input;
            int constant = -1;
            // Parsed into a local record and added only when the whole line is good.
            if (!ParseKitInput(line, input, true) || !(line >> constant) || (constant != 0 && constant != 1))
                return false;
            input.constant = constant == 1;
            graph.instances.back().inputs.push_back(input);
        }
        else if (word == "source" && !graph.instances.empty())
        {
            SubstanceKitSource source;
            if (!ParseKitIdentifier(line, source.identifier) || !ParseKitSource(line, source))
                return false;
            graph.instances.back().sources.push_back(source);
        }
        else if (word == "output")
        {
            SubstanceKitLinkedOutput output;
            long format = -1, mips = -1, levels = -1;
            // Mip settings run from 0 to 32, the range the linker accepts, and the levels field is
            // 0 or 1. A format code other than 0 passes here and is turned down at compute.
            // Whether base and the channel sources exist is not checked either; compute looks them
            // up.
            if (!ParseKitIdentifier(line, output.identifier) || !ParseKitIdentifier(line, output.base) ||
                !(line >> format >> mips >> levels) || format < 0 || mips < 0 || mips > 32 || levels < 0 ||
                levels > 1)
                return false;
            output.formatCode = uint32_t(format);
            output.mipSetting = int32_t(mips);
            output.shuffle.levelsUsed = uint32_t(levels);
            for (SubstanceLinkerChannel& channel : output.shuffle.channels)
            {
                long sourceChannel = -1;
                // The source channel later indexes a four-entry colour array without another
                // check, so this range test keeps that read in bounds.
                if (!ParseKitIdentifier(line, channel.sourceIdentifier) || !(line >> sourceChannel) ||
                    sourceChannel < 0 || sourceChannel > 3 || !(line >> channel.levelA >> channel.levelB))
                    return false;
                channel.sourceChannel = uint32_t(sourceChannel);
            }
            graph.outputs.push_back(output);
        }
        else
            return false;
        return true;
    });
}
