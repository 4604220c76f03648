// The QR slips and tickets on the layout kit's sample shop (SQLite and
// PostgreSQL): spooler jobs and ports captured by name, the kit's CUPS raw
// queue as the receipt printer CPrinter, dumps of the printing control, a
// fixed clock and business day.
#pragma once

#include "common/buffers.h"
#include "common/format_settings.h"
#include "common/globals.h"
#include "common/sure_form.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "devices/qr_code.h"
#include "platform/settings_store.h"
#include "support/golden.h"
#include "support/layout_kit.h"
#include "support/test_channels.h"

namespace qdxtest {

class TicketTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        kit().loadSettings();
        qdx::OPDateNoBy = QStringLiteral("20261214");
        qdx::CurOPDate = QStringLiteral("2026/12/14");
        qdx::CurStoreID = QStringLiteral("S01");
        ui_ = std::make_unique<RecordingUi>();
    }
    void TearDown() override {
        ui_.reset();
        LayoutTest::TearDown();
    }
    static void setting(const char* section, const char* key, const QString& value) {
        qdx::SaveSetting(QStringLiteral("QDX6"), QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    void param(const char* id, const QString& value) { kit().setParam(QString::fromLatin1(id), value); }
    QByteArray sent(const QString& name) { return kit().portBytes(name); }
    QStringList boxes() const { return ui_->boxes(); }
    // The last message of the suite's message window.
    static QString sureMessage() { return qdx::frmSure().message(); }
    QString logText() { return kit().logText(); }
    QString errText() { return kit().errText(); }
    // The kit's queue as the receipt printer.
    QString useQueueAsCPrinter() {
        const QString q = kit().printerQueue();
        setting("KP", "CPrinter", q);
        return q;
    }
    std::unique_ptr<RecordingUi> ui_;
};

inline QByteArray crlf() { return QByteArrayLiteral("\r\n"); }

} // namespace qdxtest
