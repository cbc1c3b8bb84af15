#include "tool/main/ExportToCFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

/** Compiles the exported source with the system's C compiler under a strict standard and returns the bytes
    its array holds; empty when it did not compile or run. */
std::string CompileAndDump(const std::string& source, std::string& error)
{
    testsupport::TempFolder folder("cexport");
    folder.WriteFile("DefaultDataModel.h", "#include <stdint.h>\nextern const char g_jsonDefaultDataModel[];\n"
                                           "extern const uint32_t g_jsonDefaultDataModelSize;\n");
    folder.WriteFile("DefaultDataModel.c", source);
    folder.WriteFile("main.c", "#include <stdio.h>\n#include \"DefaultDataModel.h\"\n"
                               "int main(void) { fwrite(g_jsonDefaultDataModel, 1, g_jsonDefaultDataModelSize - 1, "
                               "stdout); return g_jsonDefaultDataModel[g_jsonDefaultDataModelSize - 1]; }\n");
    const std::string dir = folder.Path().string();
    const std::string build = "cc -std=c11 -Wall -Werror -o '" + dir + "/dump' '" + dir + "/main.c' '" + dir
                              + "/DefaultDataModel.c' 2> '" + dir + "/errors'";
    if (std::system(build.c_str()) != 0)
    {
        error = testsupport::TempFolder::ReadFile(folder / "errors");
        return {};
    }
    if (std::system(("'" + dir + "/dump' > '" + dir + "/out'").c_str()) != 0)
    {
        error = "the array does not end in a zero byte";
        return {};
    }
    return testsupport::TempFolder::ReadFile(folder / "out");
}
} // namespace

TEST(ExportToCFileTest, OneIndentedLiteralPerTokenClosingLinesKeepTheInnerIndent)
{
    EXPECT_EQ(ExportToCFile::FormatSource(R"({"a":[1,2],"b":{"c":"x,}"}})"),
              Lines({ "#include \"DefaultDataModel.h\"", "", "const char g_jsonDefaultDataModel[] =", R"(        "{")",
                      R"(          "\"a\":[")", R"(            "1,")", R"(            "2]")", R"(          ",")",
                      R"(          "\"b\":{")", R"(            "\"c\":\"x,}\"}")", R"(          "}")", ";", "",
                      "const uint32_t g_jsonDefaultDataModelSize = sizeof(g_jsonDefaultDataModel);" }));
}

TEST(ExportToCFileTest, TheCompiledArrayHoldsExactlyTheDocumentsBytes)
{
    if (std::system("cc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no C compiler";

    // Escapes as JSON writes them, quotes and brackets inside strings, a trigraph, bytes beyond ASCII, and a
    // real document.
    std::ifstream file(DOCUMENT_FILE, std::ios::binary);
    std::stringstream document;
    document << file.rdbuf();
    const std::string cases[] = {
        R"({"name":"Stage \"A\"","note":"line\r\nnext","path":"C:\\show\\x","odd":"??= ]}[{,","tab":"\t\u0001"})",
        "{\"name\":\"Bühne ✓\",\"list\":[[],{},[1,[2,[3]]]],\"raw\":\"a\x01"
        "b\x7f\"}",
        document.str(),
    };
    for (const auto& json : cases)
    {
        ASSERT_FALSE(json.empty());
        std::string error;
        EXPECT_EQ(CompileAndDump(ExportToCFile::FormatSource(json), error), json) << error;
    }
}
