/*
 * Checks the free ESC/POS command builders byte for byte. Each case either gives the hex the
 * builder must return or a null hex, which means the builder must throw QdxError with ErrOverflow.
 * The cases sit on argument edges: values one past a byte, negative values, arguments a mode
 * ignores, and values the builder brings into range. A changed range check therefore shows up as a
 * named failing case. A second test pins the values on either side of several one-byte limits.
 */
#include "devices/escpos_commands.h"

#include "core/cp950.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qdx;

namespace {

// build is a lambda so that a throwing builder throws inside the test's try block, not while the
// static table is being initialised, which would happen before any test runs.
struct BuilderCase {
    const char* name;
    std::function<QByteArray()> build;
    const char* hex;   // null: the arguments are refused
};

// The arguments go straight into the bytes where they fit: cut 66 0 writes 0x42 then 0x00. Modes
// 0, 1, 48 and 49 write only the mode byte and ignore n, even an n of 300. Mode 65 needs n to fit
// in a byte, so 256 is refused. Key codes, scales and nH are refused at 256. A barcode's data is
// counted in CP950 bytes before its length byte, so 128 two-byte characters are 256 bytes and are
// refused, the same as 256 digits. Page mode writes millimetres times eight as two bytes, low
// first: 80 becomes 640 (80 02) and 58 becomes 464 (D0 01). 8192 would give 65536, which does not
// fit, so it is refused. ProcessIdNumCmd writes a blank and then three digits: 7 becomes "007",
// and 1234 keeps "234".
const BuilderCase kCases[] = {
    {"top logo set", [] { return TopLogoSetCmd(32, 33, u'0', u'1'); },
     "1C 28 45 06 00 3E 02 20 21 30 31 1C 28 45 0C 00 40 02 30 31 40 31 41 31 42 31 43 31 1C 28 45 04 00 41 02 30 30"},
    {"top logo off", [] { return TopLogoOffCmd(); }, "1C 28 45 06 00 3C 02 30 43 4C 52 1C 28 45 04 00 41 02 30 30"},
    {"logo clear", [] { return LogoClearCmd(u'A'); }, "1C 28 45 06 00 3C 02 41 43 4C 52"},
    {"logo clear, double-byte character", [] { return LogoClearCmd(QChar(0x4E2D)); }, nullptr},
    {"top logo", [] { return TopLogoCmd(48, 49, u'2', u'3'); }, "1C 28 45 06 00 3E 02 30 31 32 33"},
    {"top logo, key code 256", [] { return TopLogoCmd(256, 49, u'2', u'3'); }, nullptr},
    {"logo ext", [] { return LogoExtCmd(u'a', u'b', u'c', u'd', u'e'); }, "1C 28 45 0C 00 40 02 30 61 40 62 41 63 42 64 43 65"},
    {"logo enable", [] { return LogoEnableCmd(u'1', u'0'); }, "1C 28 45 04 00 41 02 31 30"},
    {"auto status 255", [] { return AutoStatusCmd(255); }, "1D 61 FF"},
    {"auto status -1", [] { return AutoStatusCmd(-1); }, nullptr},
    {"cut 66 0", [] { return CutCmd(66, 0); }, "1D 56 42 00"},
    {"cut 1 ignores n", [] { return CutCmd(1, 7); }, "1D 56 01"},
    {"cut 0", [] { return CutCmd(0, 0); }, "1D 56 00"},
    {"cut 48 ignores an n out of range", [] { return CutCmd(48, 300); }, "1D 56 30"},
    {"cut 49", [] { return CutValCmd(49, 5); }, "1D 56 31"},
    {"cut 65 with n 256", [] { return CutCmd(65, 256); }, nullptr},
    {"cut mode 256", [] { return CutCmd(256, 0); }, nullptr},
    {"panel keys", [] { return PanelKeysCmd(1); }, "1B 63 35 01"},
    {"page NV graphics and cut", [] { return PageNVGraphicsCutCmd(48, 48, 1, 1, 0, 0, 0); },
     "1D 24 18 00 1B 24 00 00 1D 28 4C 06 00 30 45 30 30 01 01 1D 56 31"},
    {"page NV graphics", [] { return PageNVGraphicsCmd(0, 2, 32, 32, 1, 1, 6, 0, 0); },
     "1D 24 1E 00 1B 24 18 00 1D 28 4C 06 00 30 45 20 20 01 01"},
    {"join", [] { return JoinBytes(QByteArray::fromHex("1B"), QByteArray::fromHex("400A")); }, "1B 40 0A"},
    {"join empty", [] { return JoinBytes(QByteArray(), QByteArray()); }, ""},
    {"page position", [] { return PagePosCmd(0, 2, 6, 0, 0); }, "1D 24 1E 00 1B 24 18 00"},
    {"page position, line gap limited to 24", [] { return PagePosCmd(1, 0, 30, 0, 0); }, "1D 24 60 00 1B 24 00 00"},
    {"page position, negative line gap counts 0", [] { return PagePosCmd(0, 0, -5, 0, 0); }, "1D 24 18 00 1B 24 00 00"},
    {"page position, offset moves y to line 4", [] { return PagePosCmd(0, 1, 0, 0, -30); }, "1D 24 5A 00 1B 24 0C 00"},
    {"page position, two-byte y", [] { return PagePosCmd(10, 3, 24, 4, 0); }, "1D 24 10 02 1B 24 30 00"},
    {"page position, y still negative on line 4", [] { return PagePosCmd(0, 0, 0, 0, -500); }, nullptr},
    {"page position, negative column", [] { return PagePosCmd(0, -1, 0, 0, 0); }, nullptr},
    {"NV delete range, inside", [] { return NVDeleteRangeCmd(40, 41); }, "1D 28 4C 04 00 30 42 28 29"},
    {"NV delete range, first below 32", [] { return NVDeleteRangeCmd(20, 40); }, "1D 28 4C 04 00 30 42 20 28"},
    {"NV delete range, second below 32", [] { return NVDeleteRangeCmd(40, 10); }, "1D 28 4C 04 00 30 42 20 0A"},
    {"NV delete range, first above 126", [] { return NVDeleteRangeCmd(200, 40); }, "1D 28 4C 04 00 30 42 7E 28"},
    {"NV delete range, second above 126", [] { return NVDeleteRangeCmd(40, 127); }, "1D 28 4C 04 00 30 42 7E 7F"},
    {"NV delete range, second past a byte", [] { return NVDeleteRangeCmd(40, 300); }, nullptr},
    {"printer id", [] { return PrinterIdCmd(u'1'); }, "1D 49 31"},
    {"NV delete", [] { return NVDeleteCmd(32, 33); }, "1D 28 4C 04 00 30 42 20 21"},
    {"NV graphics", [] { return NVGraphicsCmd(32, 32, 1, 1); }, "1D 28 4C 06 00 30 45 20 20 01 01"},
    {"NV graphics, scale 256", [] { return NVGraphicsCmd(32, 32, 256, 1); }, nullptr},
    {"vertical position", [] { return VerticalPosCmd(1, 2); }, "1D 24 01 02"},
    {"horizontal position", [] { return HorizontalPosCmd(3, 4); }, "1B 24 03 04"},
    {"horizontal position, nH 256", [] { return HorizontalPosCmd(3, 256); }, nullptr},
    {"auto status all on", [] { return AutoStatusAllCmd(1); }, "1D 61 0F"},
    {"auto status all off", [] { return AutoStatusAllCmd(0); }, "1D 61 00"},
    {"auto status all 18", [] { return AutoStatusAllCmd(18); }, nullptr},
    {"barcode", [] { return BarcodeCmd(2, 1, 80, 2, 73, QStringLiteral("12345")); },
     "1D 48 02 1D 66 01 1D 68 50 1D 77 02 1D 6B 49 05 31 32 33 34 35"},
    {"barcode, empty data", [] { return BarcodeCmd(0, 0, 162, 3, 73, QString()); }, "1D 48 00 1D 66 00 1D 68 A2 1D 77 03 1D 6B 49 00"},
    {"barcode, 256 bytes", [] { return BarcodeCmd(2, 1, 80, 2, 73, QString(256, u'1')); }, nullptr},
    {"barcode, 128 Big5 characters are 256 bytes", [] { return BarcodeCmd(2, 1, 80, 2, 73, QString(128, QChar(0x4E2D))); }, nullptr},
    {"cancel", [] { return CancelByte(); }, "18"},
    {"clear buffers", [] { return ClearBuffersCmd(); }, "10 14 08 01 03 14 01 06 02 08"},
    {"real-time request", [] { return RealTimeRequestCmd(1); }, "10 05 01"},
    {"real-time status", [] { return RealTimeStatusCmd(4); }, "10 04 04"},
    {"init", [] { return InitCmd(); }, "1B 40"},
    {"page cell 30B", [] { return PageCell30BCmd(1, 1); }, "1B 24 00 00 1D 24 40 00"},
    {"page cell 26", [] { return PageCell26Cmd(2, 3); }, "1B 24 18 00 1D 24 34 00"},
    {"page cell 30", [] { return PageCell30Cmd(1, 1); }, "1B 24 00 00 1D 24 10 00"},
    {"page cell 30, line 0 gives a negative y", [] { return PageCell30Cmd(0, 1); }, nullptr},
    {"page cell 26, column 0", [] { return PageCell26Cmd(1, 0); }, nullptr},
    {"page mode", [] { return PageModeCmd(80, 100, 0); }, "1B 40 1B 4C 1D 50 00 CB 1B 57 00 00 00 00 80 02 20 03 1B 54 00"},
    {"page mode 2", [] { return PageModeCmd2(58, 10, 3); }, "1B 40 1B 4C 1D 50 00 CB 1B 57 00 00 00 00 D0 01 50 00 1B 54 03"},
    {"page mode, width past two bytes", [] { return PageModeCmd(8192, 10, 0); }, nullptr},
    {"page text, first form", [] { return PageTextCmd(2, 1, 1, 1, 1, 1, 1, QStringLiteral("B")); },
     "1D 24 3C 00 1B 24 00 00 1D 21 11 1B 21 B9 1C 21 8C 42"},
    {"page text, width 2 takes the second form", [] { return PageTextCmd(1, 2, 0, 1, 0, 2, 0, QStringLiteral("A")); },
     "1D 24 1E 00 1B 24 0C 00 1B 45 01 1B 2D 00 1D 21 20 41"},
    {"page text, Big5 text", [] { return PageTextCmd(1, 1, 0, 0, 0, 0, 0, QStringLiteral("中")); },
     "1D 24 1E 00 1B 24 00 00 1D 21 00 1B 21 00 1C 21 00 A4 A4"},
    {"page text, column 0", [] { return PageTextCmd(1, 0, 0, 0, 0, 0, 0, QStringLiteral("A")); }, nullptr},
    {"page text, size past a byte", [] { return PageTextCmd(1, 1, 0, 0, 8, 16, 0, QStringLiteral("A")); }, nullptr},
    {"process id", [] { return ProcessIdCmd(65, 66, 67, 68); }, "1D 28 48 06 00 30 30 41 42 43 44"},
    {"process id number 7", [] { return ProcessIdNumCmd(7); }, "1D 28 48 06 00 30 30 20 30 30 37"},
    {"process id number 5", [] { return ProcessIdNumCmd(5); }, "1D 28 48 06 00 30 30 20 30 30 35"},
    {"process id number 1234 keeps the last three digits", [] { return ProcessIdNumCmd(1234); }, "1D 28 48 06 00 30 30 20 32 33 34"},
};

} // namespace

TEST(EscPosCommands, EveryBuilderGivesItsBytesOrRefusesItsArguments) {
    for (const BuilderCase& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.hex) {
            QByteArray got;
            ASSERT_NO_THROW(got = c.build());
            // Both sides go through hexPairs, so a mismatch prints as spaced hex on both sides.
            // The spaces are removed from the expected string before fromHex.
            EXPECT_EQ(hexPairs(got), hexPairs(QByteArray::fromHex(QByteArray(c.hex).replace(' ', ""))));
        } else {
            // A refusal counts only as a QdxError with ErrOverflow. Any other exception type
            // escapes this catch and fails the test. A builder that accepts the arguments is
            // reported together with the bytes it returned.
            try {
                const QByteArray got = c.build();
                ADD_FAILURE() << "accepted, gave " << hexPairs(got).toStdString();
            } catch (const QdxError& e) {
                EXPECT_EQ(e.number(), ErrOverflow);
            }
        }
    }
}

TEST(EscPosCommands, BoundaryPairsOfOneByteValues) {
    // The 16 bytes are four three-byte setting commands (HRI position, HRI font, height, width)
    // plus 1D 6B 49 and the length byte. With 255 digits the length still fits in one byte.
    EXPECT_EQ(BarcodeCmd(2, 1, 80, 2, 73, QString(255, u'1')).size(), 16 + 255);
    EXPECT_THROW(BarcodeCmd(2, 1, 80, 2, 73, QString(256, u'1')), QdxError);
    // 17 is the largest value accepted; 18 is refused, as in the table above.
    EXPECT_EQ(AutoStatusAllCmd(17), QByteArray::fromHex("1D61FF"));
    // 8191 mm times eight is 65528, which still fits in two bytes. The third argument is limited
    // to 0–255, and a negative width is refused.
    EXPECT_NO_THROW(PageModeCmd(8191, 8191, 255));
    EXPECT_THROW(PageModeCmd(80, 100, 256), QdxError);
    EXPECT_THROW(PageModeCmd(-1, 100, 0), QdxError);
}
