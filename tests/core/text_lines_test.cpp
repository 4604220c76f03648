// The lines of settings and INI files as every reader takes them, and the
// plain programs' INI look-up on a file saved with a byte-order mark.
#include "core/lean/ini_lines.h"
#include "core/lean/text_lines.h"

#include <gtest/gtest.h>

#include <string>

using namespace qdx;

namespace {

// The lines as "text|end" with the end's CR and LF written as r and n.
std::string linesOf(std::string_view text) {
    std::string out;
    forEachTextLine(text, [&](const TextLine& l) {
        out += std::string(l.text) + "|";
        for (char c : l.end) out += c == '\r' ? 'r' : 'n';
        out += ";";
    });
    return out;
}

TEST(TextLines, EndsAndAByteOrderMarkInFront) {
    struct Row {
        const char* what;
        std::string text;
        const char* lines;
    };
    const Row rows[] = {
        {"CR LF, LF and a lone CR", "a\r\nb\nc\rd", "a|rn;b|n;c|r;d|;"},
        {"a mark in front is skipped", "\xEF\xBB\xBF[PORTS]\r\nCOM1=x\r\n", "[PORTS]|rn;COM1=x|rn;"},
        {"a mark further on is text", "a\n\xEF\xBB\xBF" "b\n", "a|n;\xEF\xBB\xBF" "b|n;"},
        {"blank lines count, an end at the end adds none", "\r\n\r\na\r", "|rn;|rn;a|r;"},
        {"only a mark", "\xEF\xBB\xBF", ""},
        {"a lone CR between CR LF lines", "a\r\nb\rc\n", "a|rn;b|r;c|n;"},
    };
    for (const Row& row : rows) EXPECT_EQ(linesOf(row.text), row.lines) << row.what;
}

// The plain programs read ports.ini and QDX6.ini for certain behind a mark,
// as the Qt program's readers do.
TEST(IniLookup, AByteOrderMarkInFrontHidesNoSection) {
    const IniLookup port = lookupIniValue("\xEF\xBB\xBF[PORTS]\rCOM1=/tmp/com1.bin\r", IniForm::Ports, "PORTS", "COM1");
    EXPECT_EQ(port.result, IniLookup::Result::Found);
    EXPECT_EQ(port.value, "/tmp/com1.bin");
    const IniLookup wait = lookupIniValue("\xEF\xBB\xBF[PORT]\r\nWaitSeconds=5\r\n", IniForm::Settings, "PORT", "WaitSeconds");
    EXPECT_EQ(wait.result, IniLookup::Result::Found);
    EXPECT_EQ(wait.value, "5");
}

} // namespace
