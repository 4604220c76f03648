/*
 * Checks two form load events against a temporary home. The order print form takes its logo from
 * CheckLogoPath only when that file reads as an image. The dispatcher form is built once, loads
 * the order print form, and starts with a work grid holding just its heading row.
 */
#include "slips/orders/dispatcher_form.h"
#include "slips/orders/print_form.h"

#include "common/globals.h"
#include "core/grid.h"
#include "support/test_home.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

TEST(OrderPrintFormLoad, CheckLogoReplacesTheBuiltInLogoWhenItsFileExists) {
    TestHome home;
    // CheckLogoPath is a global, so it is saved here and restored at the end for later tests.
    const QString saved = CheckLogoPath;
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString file = home.dat() + QStringLiteral("/LOGO.PNG");
    ASSERT_TRUE(logo.save(file));

    CheckLogoPath = file;
    const OrderPrintForm withLogo;
    EXPECT_EQ(withLogo.imgLogo.size(), logo.size());
    EXPECT_EQ(withLogo.imgLogo.pixelColor(0, 0), QColor(Qt::red));

    // A missing file and a file that is not a picture both leave the logo null, while the rest of
    // the load still sets TopOffset to 100.
    for (const QString& other : {home.dat() + QStringLiteral("/NONE.PNG"), home.write(QStringLiteral("DAT/BAD.PNG"), "not a picture")}) {
        CheckLogoPath = other;
        const OrderPrintForm without;
        EXPECT_TRUE(without.imgLogo.isNull()) << other.toStdString();
        EXPECT_EQ(without.TopOffset, 100) << "the load event goes on";
    }
    CheckLogoPath = saved;
}

// The dispatcher form's load event brings up the order print form; its work
// grid takes (port, printer) rows under one heading row and is emptied by
// cutting it back to the heading.
TEST(DispatcherFormLoad, LoadsTheOrderPrintFormAndHoldsAnEmptyWorkList) {
    TestHome home;
    DispatcherForm& form = dispatcherForm();
    EXPECT_EQ(form.TopOffset, 100);
    EXPECT_EQ(form.LineWidth, 3680);
    EXPECT_EQ(form.PageFootY, 8000);
    EXPECT_EQ(defaultOrderPrintForm().PageFootY, 8000);
    EXPECT_EQ(&form, &dispatcherForm()) << "loaded once";

    Grid& list = form.fgKPort;
    ASSERT_EQ(list.FixedRowCount(), 1);
    ASSERT_EQ(list.RowCount(), list.FixedRowCount());
    list.AddRow(QStringLiteral("K1\tEPSON-1"));
    list.AddRow(QStringLiteral("K2\t"));
    EXPECT_EQ(list.FindRow(QStringLiteral("K2"), 0, 0), 2);
    // A key that is not found gives a row below 1, never a data row.
    EXPECT_LT(list.FindRow(QStringLiteral("K3"), 0, 0), 1);
    EXPECT_EQ(list.CellText(1, 1), QStringLiteral("EPSON-1"));
    EXPECT_EQ(list.CellText(2, 1), QString());
    list.SetRowCount(list.FixedRowCount());
    EXPECT_LT(list.FindRow(QStringLiteral("K1"), 0, 0), 1);
}
