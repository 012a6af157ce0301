// Parse trees of shader texts against the dumps committed in golden/.
//
// A golden file is a list of cases:
//   === <case name> [full]
//   <shader text>
//   ---
//   <messages, then the tree ("null" when the parse fails)>
// "full" lists every field of pass states, not only those that differ from
// the defaults. Texts are parsed for an OpenGL ES 3 device ("gles3 ").
// Running the suite with TAVIX_UPDATE_GOLDEN=1 rewrites the expected parts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ParseTreeDump.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "ShaderParserTestSupport.h"
#include "BuildPaths.h"

namespace
{
struct GoldenCase
{
    std::string header;
    std::string text;
    std::string expected;
};

std::vector<GoldenCase> ReadGoldenFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<GoldenCase> cases;
    std::string line;
    bool inText = false;
    while (std::getline(file, line))
    {
        if (line.rfind("=== ", 0) == 0)
        {
            cases.push_back(GoldenCase{line.substr(4), "", ""});
            inText = true;
        }
        else if (cases.empty())
            continue;
        else if (inText && line == "---")
            inText = false;
        else
            (inText ? cases.back().text : cases.back().expected) += line + "\n";
    }
    return cases;
}

void WriteGoldenFile(const std::string& path, const std::vector<GoldenCase>& cases)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < cases.size(); ++i)
        file << (i != 0 ? "\n" : "") << "=== " << cases[i].header << "\n" << cases[i].text << "---\n" << cases[i].expected;
}

class ShaderParserGoldenTest : public ShaderParserTest
{
protected:
    void SetUp() override
    {
        ShaderParserTest::SetUp();
        m_SavedTypes = GetGraphicsCaps().gles.shaderProgramTypes;
        GetGraphicsCaps().gles.shaderProgramTypes = "gles3 ";
    }
    void TearDown() override
    {
        GetGraphicsCaps().gles.shaderProgramTypes = m_SavedTypes;
        ShaderParserTest::TearDown();
    }

    std::string Render(const GoldenCase& c)
    {
        errors.Clear();
        const bool full = c.header.find("[full]") != std::string::npos;
        const auto tree = Parse(c.text, 11);
        return DumpShaderErrors(errors) + DumpParseTree(tree.get(), full);
    }

    void CheckGoldenFile(const char* name)
    {
        const std::string path = std::string(TAVIX_PARSER_GOLDEN_DIR) + "/" + name;
        std::vector<GoldenCase> cases = ReadGoldenFile(path);
        ASSERT_FALSE(cases.empty()) << path;
        const char* update = std::getenv("TAVIX_UPDATE_GOLDEN");
        for (GoldenCase& c : cases)
        {
            // A blank line separates cases in the file.
            while (c.expected.size() > 1 && c.expected.compare(c.expected.size() - 2, 2, "\n\n") == 0)
                c.expected.pop_back();
            const std::string actual = Render(c);
            if (update != nullptr && std::string(update) == "1")
                c.expected = actual;
            else
                EXPECT_EQ(actual, c.expected) << name << ": " << c.header;
        }
        if (update != nullptr && std::string(update) == "1")
            WriteGoldenFile(path, cases);
    }

private:
    std::string m_SavedTypes;
};

TEST_F(ShaderParserGoldenTest, EdgeCases)
{
    CheckGoldenFile("edge-cases.txt");
}

TEST_F(ShaderParserGoldenTest, CompiledShader)
{
    CheckGoldenFile("compiled.txt");
}
}
