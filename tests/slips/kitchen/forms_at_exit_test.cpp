// The forms of a qdxcall session at exit: a session that printed on the
// kitchen-slip form, the label form and the barcode screen and ends with all
// three loaded must exit cleanly with freed memory scribbled over
// (MALLOC_PERTURB_). Their printing controls once took themselves out of a
// table of documents that the exit handlers had already freed.
#include "support/kitchen_fixture.h"
#include "support/test_home.h"

using namespace qdxtest;

namespace {

class FormsAtExit : public KitchenQueueTest {
protected:
    void SetUp() override {
        KitchenQueueTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        addCode(QStringLiteral("KPTYPE"), QStringLiteral("HOT"), QStringLiteral("熱炒"));
        addOrder({});
        setRegistry(QStringLiteral("chkNoBell"), QStringLiteral("Y"));
    }
};

TEST_P(FormsAtExit, QdxcallExitsCleanlyWithTheKitchenAndLabelFormsLoaded) {
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"炒飯", 2}});
    QProcessEnvironment env = qdxcallEnvironment(QStringLiteral("測試店"));
    env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
    const QString t = QString::fromLatin1(kTime), p = printerName();
    // Each case is one session; the forms it loads stay loaded to the end.
    struct Case {
        const char* name;
        QString input;
        QStringList out;
    };
    const Case cases[] = {
        {"kitchen form", QStringLiteral("frmTMSlip.PrintKPort\tA1-1\t%1\tK1\t%2\tY\tN\n").arg(t, p),
         {QStringLiteral("True"), QStringLiteral("KPortSlipNo=1")}},
        {"label form", QStringLiteral("frmL90.PrintKPort\tA1-1\t%1\tK1\t%2\t\tWINP35\n").arg(t, p),
         {QStringLiteral("True"), QStringLiteral("KPortSlipNo=2")}},
        {"barcode screen", QStringLiteral("frmBarcodeScreen.ShowBarcode\t25\tCS5\t85\t231201-0012\n"), {QStringLiteral("False")}},
        {"all three",
         QStringLiteral("frmTMSlip.PrintKPort\tA1-1\t%1\tK1\t%2\tY\tN\n"
                        "frmL90.PrintKPort\tA1-1\t%1\tK1\t%2\t\tWINP35\n"
                        "frmBarcodeScreen.ShowBarcode\t25\tCS5\t85\t231201-0012\n")
             .arg(t, p),
         {QStringLiteral("True"), QStringLiteral("KPortSlipNo=3"), QStringLiteral("True"), QStringLiteral("KPortSlipNo=4"),
          QStringLiteral("False")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = capture().jobs().size();
        const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, c.input.toUtf8());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.out).split(QLatin1Char('\n')).mid(0, c.out.size()), c.out)
            << r.out.toStdString() << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("qdxcall:")) << r.err.toStdString();
        const int jobs = int(c.out.count(QStringLiteral("True")));
        if (jobs) EXPECT_TRUE(capture().waitForJobs(int(before) + jobs));
    }
}

QDX_SCHEMA_DB_BACKENDS(FormsAtExit);

} // namespace
