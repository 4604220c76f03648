// The code picker over the shared connection, on SQLite and PostgreSQL: the
// statement runs with its values bound and a NULL shows as an empty cell.
#include "common/dialog_host.h"
#include "common/msg_form.h"
#include "common/sure_form.h"
#include "core/ui.h"
#include "data/connection.h"
#include "support/test_database.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdx;
using qdxtest::TestDatabase;

namespace {

// Each backend name gets its own fixture: a fresh test database, the shared connection opened on
// it, and a pick_codes table of three rows.
class CodePickerDb : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        db_ = std::make_unique<TestDatabase>(GetParam());
        if (!db_->available()) GTEST_SKIP() << qPrintable(db_->whyNot());
        setDialogHost(makeHeadlessDialogHost());
        // ConnectADO fills the shared DBConn that requireConnection and the pickers below use.
        ASSERT_TRUE(ConnectADO(db_->connString(), DBConn));
        DbConnection& c = requireConnection();
        c.execute(QStringLiteral("CREATE TABLE pick_codes (Code VARCHAR(10), Dscp VARCHAR(40))"));
        // P02's empty QVariant is inserted as a bound NULL; it is the row whose description must
        // read back as an empty cell.
        for (const auto& [code, dscp] : {std::pair{QStringLiteral("P01"), QVariant(QStringLiteral("現金"))},
                                         std::pair{QStringLiteral("P02"), QVariant()},
                                         std::pair{QStringLiteral("X01"), QVariant(QStringLiteral("其他"))}})
            c.execute(QStringLiteral("INSERT INTO pick_codes (Code, Dscp) VALUES (?, ?)"), {code, dscp});
    }
    // Closing and resetting DBConn lets the next backend's SetUp connect afresh; clearing
    // QDX_ANSWER and the scripted answers keeps this test's pick from reaching later tests.
    void TearDown() override {
        if (DBConn) DBConn->close();
        DBConn.reset();
        qunsetenv("QDX_ANSWER");
        resetScriptedAnswers();
    }
    qdxtest::TestHome home_;
    std::unique_ptr<TestDatabase> db_;
};

TEST_P(CodePickerDb, PicksARowOfABoundQuery) {
    // The expectations below take the scripted answer 2 to land on P02, the second matched row.
    qputenv("QDX_ANSWER", "2");
    resetScriptedAnswers();
    CodeForm f;
    // desc starts as "keep" so an empty result shows the NULL overwrote it.
    QString code, desc = QStringLiteral("keep");
    const QString sql = QStringLiteral("SELECT Code, Dscp FROM pick_codes WHERE Code LIKE ? ORDER BY Code");
    // The bound pattern P% matches P01 and P02 only, so X01 never reaches the grid.
    ASSERT_TRUE(f.ShowPick(sql, {QStringLiteral("P%")}, code, &desc));
    EXPECT_EQ(f.fgCode().RowCount(), 3) << "heading row and the two P codes";
    EXPECT_EQ(code, QStringLiteral("P02"));
    EXPECT_EQ(desc, QString()) << "NULL description";

    // Bound as a value, this text matches no code, so there is nothing to pick and ShowPick
    // returns false.
    EXPECT_FALSE(f.ShowPick(sql, {QStringLiteral("' OR 1=1 --")}, code, &desc)) << "a value is only ever a value";
}

// Dates and amounts read as the same text on every database, as the rest of
// the database layer reads them: the picker and the confirmation list show
// "2024-01-02 10:30:00" and "120", not a driver's own form.
TEST_P(CodePickerDb, ValuesShowAsTheDatabaseLayerReadsThem) {
    DbConnection& c = requireConnection();
    c.execute(QStringLiteral("CREATE TABLE pick_values (Code VARCHAR(10), Stamp TIMESTAMP, Amt NUMERIC(10,2), Rate NUMERIC(10,2))"));
    c.execute(QStringLiteral("INSERT INTO pick_values (Code, Stamp, Amt, Rate) VALUES ('A', '2024-01-02 10:30:00', 120, 0.5)"));
    const QString sql = QStringLiteral("SELECT Code, Stamp, Amt, Rate FROM pick_values WHERE Code = ?");
    Grid g;
    g.SetColumnCount(4);
    g.SetRowCount(1);
    // Row 0 stays the heading, so the loaded row lands at row 1.
    g.SetFixedRowCount(1);
    ASSERT_TRUE(CodeForm::FGLoad_NoRedraw(g, sql, {QStringLiteral("A")}));
    EXPECT_EQ(g.CellText(1, 1), QStringLiteral("2024-01-02 10:30:00"));
    // The NUMERIC(10,2) value reads as 120, with no trailing decimals.
    EXPECT_EQ(g.CellText(1, 2), QStringLiteral("120"));
    EXPECT_EQ(g.CellText(1, 3), QStringLiteral("0.5"));

    RowSet rs;
    QString error;
    ASSERT_TRUE(fetchRows(sql, {QStringLiteral("A")}, rs, error)) << qPrintable(error);
    SureForm f;
    // PickRST lays the row out as a list, one field per row in column 1: Stamp at row 1, Amt at
    // row 2.
    f.PickRST(rs);
    EXPECT_EQ(f.fgList().CellText(1, 1), QStringLiteral("2024-01-02 10:30:00"));
    EXPECT_EQ(f.fgList().CellText(2, 1), QStringLiteral("120"));
}

INSTANTIATE_TEST_SUITE_P(Backends, CodePickerDb, ::testing::ValuesIn(qdxtest::backendNames()));

} // namespace
