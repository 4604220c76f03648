// The order-line rules as one table of cases: lines in, printed rows, item
// count, quantity total and rounded total out, per layout and edition.
#include "slips/orders/order_lines.h"

#include <gtest/gtest.h>

using namespace qdx;

namespace {

// Builds an OrderLine from C strings. The defaults give a plain line of quantity 1, price 100 and
// amount 100, with no type, caption, remark or DelMark.
OrderLine L(const char* name, const char* type = "", double qty = 1, double price = 100, double amt = 100,
            const char* cap = "", const char* remark = "", const char* del = "") {
    return OrderLine{QString::fromUtf8(name), QString::fromUtf8(type), qty, price, amt,
                     QString::fromUtf8(cap), QString::fromUtf8(remark), QString::fromUtf8(del)};
}

// One table row: layout, custApp and noAmt feed orderLinePolicy; amtFmt and calAmtMode feed
// buildOrderRows; count, qty and total are the expected itemCount, qtyTotal and total.
struct Case {
    const char* name;
    OrderLayout layout;
    const char* custApp;
    const char* noAmt;
    QList<OrderLine> lines;
    QStringList texts;     // "RULE" for a rule row; a remark row as "  remark:<text>"
    int count;
    double qty;
    double total;
    const char* amtFmt = "#,##0";
    const char* calAmtMode = "1";
};

// Flattens rows to strings: a rule row becomes "RULE", and a non-empty remark follows its row as a
// separate entry, matching the texts column.
QStringList printed(const OrderRows& r) {
    QStringList out;
    for (const OrderRow& row : r.rows) {
        if (row.kind == OrderRow::Rule) {
            out << QStringLiteral("RULE");
            continue;
        }
        out << row.text;
        if (!row.remark.isEmpty()) out << QStringLiteral("  remark:") + row.remark;
    }
    return out;
}

QStringList S(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* s : l) out << QString::fromUtf8(s);
    return out;
}

} // namespace

// Rows end in ';' with '|' between fields, and with noAmt "Y" the amount field is gone, as in
// cases 5, 9 and 18. Case 7 shows a name of dashes printing as a rule and names ending in "-." or
// ".." printing nothing. Case 3 shows a remark of up to 12 characters pointed at with " -> " and a
// longer one standing alone.
TEST(OrderLineRules, CaseTable) {
    // Worked totals: case 6 counts 1 item, since the -50 line is printed and summed but not
    // counted, giving 300-50 = 250. Case 12 truncates 123.5 to 123, case 13 rounds it to 124, and
    // case 14 keeps 123.5 because its format has a decimal. Case 15 sends -10.5 down to -11. In
    // case 20, quantity 7 is 2+3+1+1 from A, B, C and the discount, leaving out the 4 of the SN
    // line, and the total is 200+150+10-20 = 340.
    const Case cases[] = {
        {"1 set part with a short name takes its remark in brackets", OrderLayout::Slip80, "", "",
         {L("套餐", "S1", 1, 200, 200), L("Rice", "S2", 1, 0, 0, "", "less")},
         S({"套餐|1|200;", "－Rice[less]|1|0;"}), 2, 1, 200},
        {"2 set part of 7 characters with its prefix keeps the remark row", OrderLayout::Slip80, "", "",
         {L("Noodle", "SX", 1, 0, 0, "", "hot")}, S({"－Noodle|1|0;", "  remark: -> hot"}), 1, 1, 0},
        {"3 remark of 12 characters is pointed at, 13 stands alone", OrderLayout::Slip80, "", "",
         {L("A", "", 1, 10, 10, "", "123456789012"), L("B", "", 1, 10, 10, "", "1234567890123")},
         S({"A|1|10;", "  remark: -> 123456789012", "B|1|10;", "  remark:1234567890123"}), 2, 2, 20},
        {"4 free line only for DelMark F or f with Amt 0", OrderLayout::Slip80, "", "",
         {L("茶", "", 1, 50, 0, "", "", "f"), L("湯", "", 1, 50, 50, "", "", "F"), L("飯", "", 1, 50, 0, "", "", "X")},
         S({"茶|1|招待;", "湯|1|50;", "飯|1|0;"}), 3, 3, 50},
        {"5 free line without amounts", OrderLayout::Slip80, "", "Y", {L("茶", "", 2, 50, 0, "", "", "F")},
         S({"茶[招待]|2;"}), 1, 2, 0},
        {"6 negative price printed and summed, not counted", OrderLayout::Slip80, "", "",
         {L("牛排", "", 1, 300, 300), L("折扣", "", 1, -50, -50)}, S({"牛排|1|300;", "折扣|1|-50;"}), 1, 2, 250},
        {"7 rule row, hidden and unselected lines", OrderLayout::Slip80, "", "",
         {L("------", "", 1, 0, 99), L("秘密-.", "", 1, 10, 10), L("內部..", "", 1, 10, 10), L("湯", "", 1, 30, 30)},
         S({"RULE", "湯|1|30;"}), 1, 1, 30},
        {"8 captions: 例 and 小 dropped after ')', 時價 bracketed, others joined", OrderLayout::Slip80, "", "",
         {L("魚(大)", "", 1, 10, 10, "例"), L("魚", "", 1, 10, 10, "例"), L("蝦", "", 1, 0, 0, "時價"),
          L("蟹(活)", "", 1, 0, 0, "時價")},
         S({"魚(大)|1|10;", "魚-例|1|10;", "蝦|1|0;", "蟹(活)(時價)|1|0;"}), 4, 4, 20},
        {"9 edition WUK keeps 時價; without amounts the price is in the bracket", OrderLayout::Slip80, "WUK", "Y",
         {L("蝦", "", 2, 380, 760, "時價")}, S({"蝦(時價380)|2;"}), 1, 2, 760},
        {"10 edition VESKA numbers the printed rows", OrderLayout::Slip80, "VESKA", "",
         {L("A"), L("x-.", "", 1, 1, 1), L("------"), L("B", "S2", 1, 0, 0, "", "r"), L("C", "A1")},
         S({"01.A|1|100;", "RULE", "－02.B[r]|1|0;", " (03.C)|1|100;"}), 3, 3, 200},
        {"11 edition MORAV marks set parts with ～; options in brackets", OrderLayout::Slip80, "MORAV", "",
         {L("B", "S2", 1, 0, 0), L("辣", "T1", 1, 0, 0)}, S({"～B|1|0;", " (辣)|1|0;"}), 2, 1, 0},
        {"12 total 123.5 truncated under CalAmtMode 1", OrderLayout::Slip80, "", "", {L("A", "", 1, 123.5, 123.5)},
         S({"A|1|123.5;"}), 1, 1, 123},
        {"13 total 123.5 rounded half up under CalAmtMode 2", OrderLayout::Slip80, "", "", {L("A", "", 1, 123.5, 123.5)},
         S({"A|1|123.5;"}), 1, 1, 124, "#,##0", "2"},
        {"14 total 123.5 kept under another money format", OrderLayout::Slip80, "", "", {L("A", "", 1, 123.5, 123.5)},
         S({"A|1|123.5;"}), 1, 1, 123.5, "#,##0.0", "2"},
        {"15 negative total truncates downwards", OrderLayout::Slip80, "", "", {L("退", "", 1, -10.5, -10.5)},
         S({"退|1|-10.5;"}), 0, 1, -11},
        {"16 58 mm follows the same rules and editions", OrderLayout::Slip58, "MORAV", "", {L("Rice", "S2", 1, 0, 0, "", "less")},
         S({"～Rice[less]|1|0;"}), 1, 1, 0},
        {"17 VQ: ' -' set parts, 時價 joined after ')' and dropped otherwise, no numbers", OrderLayout::VQ, "VQ", "",
         {L("B", "S2", 1, 0, 0, "", "r"), L("蟹(活)", "", 1, 0, 0, "時價"), L("蝦", "", 1, 0, 0, "時價"), L("魚", "", 1, 5, 5, "中")},
         S({" -B[r]|1|0;", "蟹(活)-時價|1|0;", "蝦|1|0;", "魚-中|1|5;"}), 4, 4, 5},
        {"18 VQ ignores the other editions' deltas", OrderLayout::VQ, "WUK", "Y", {L("蝦", "", 1, 300, 300, "時價")},
         S({"蝦|1;"}), 1, 1, 300},
        {"19 QK counts every row and sums quantities of items and parts", OrderLayout::QK, "VESKA", "",
         {L("套餐", "S1", 1, 200, 200), L("湯", "S2", 1, 0, 0), L("飯", "SX", 1, 0, 0), L("辣", "T1", 1, 0, 0)},
         S({"套餐|1|200;", " -湯|1|0;", " -飯|1|0;", " (辣)|1|0;"}), 4, 2, 200},
        {"20 QK: <共5項, 數量:7> with a discount counted", OrderLayout::QK, "", "",
         {L("A", "", 2, 100, 200), L("B", "", 3, 50, 150), L("C", "A1", 1, 10, 10), L("套", "SN", 4, 0, 0),
          L("折", "", 1, -20, -20)},
         S({"A|2|200;", "B|3|150;", " (C)|1|10;", "套|4|0;", "折|1|-20;"}), 5, 7, 340},
    };
    for (const Case& c : cases) {
        // Tags every failure with the case name, so a mismatch reports which case it came from.
        SCOPED_TRACE(c.name);
        // The policy is built from layout, edition and the no-amount flag, then applied with the
        // money format and rounding mode.
        const OrderLinePolicy policy = orderLinePolicy(c.layout, QString::fromUtf8(c.custApp), QString::fromUtf8(c.noAmt));
        const OrderRows r = buildOrderRows(c.lines, policy, QString::fromUtf8(c.amtFmt), QString::fromUtf8(c.calAmtMode));
        EXPECT_EQ(printed(r), c.texts);
        EXPECT_EQ(r.itemCount, c.count);
        EXPECT_EQ(r.qtyTotal, c.qty);
        EXPECT_EQ(r.total, c.total);
    }
}

// The row name is what the English-name lookup uses: it carries the VQ part prefix " -" and the
// option brackets, but not the caption 例.
TEST(OrderLineRules, BuiltNameIsWhatTheEnglishNameLookUpGets) {
    const OrderRows r = buildOrderRows({L("Rice", "S2", 1, 0, 0), L("Tea", "", 1, 10, 10, "例"), L("Ice", "T1")},
                                       orderLinePolicy(OrderLayout::VQ, QStringLiteral("VQ"), QString()), QStringLiteral("#,##0"),
                                       QStringLiteral("1"));
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.rows.at(0).name, QStringLiteral(" -Rice"));
    EXPECT_EQ(r.rows.at(1).name, QStringLiteral("Tea")) << "the caption is not part of the looked-up name";
    EXPECT_EQ(r.rows.at(2).name, QStringLiteral(" (Ice)"));
}
