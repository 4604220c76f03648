/*
 * Stacks a print setup on the guest-check fixture. In order, it sets a trace folder named in
 * QDX_TRACE_DIR, a CUPS queue named from the prefix that prints to printer_, the PDF setting for
 * that queue, and an empty print form. TearDown undoes these in reverse before the base TearDown.
 */
#include "support/check_queue_fixture.h"

#include "platform/settings_store.h"
#include "support/test_home.h"

#include <QDir>

namespace qdxtest {

CheckQueueFixture::CheckQueueFixture(const char* queuePrefix) : queuePrefix_(QString::fromLatin1(queuePrefix)) {}

void CheckQueueFixture::SetUp() {
    GuestCheckFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The printing-control dumps that dumps() reads land in trace_, a folder of this test's own.
    qputenv("QDX_TRACE_DIR", trace_.path().toUtf8());
    queue_ = std::make_unique<CupsQueue>(queuePrefix_, printer_.uri());
    ASSERT_TRUE(queue_->ok());
    // A drawn check keeps going to this queue as PDF.
    qdx::SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), queue_->name(), QStringLiteral("PDF"));
    form_ = std::make_unique<qdx::OrderPrintForm>(QString());
}

void CheckQueueFixture::TearDown() {
    qunsetenv("QDX_TRACE_DIR");
    form_.reset();
    queue_.reset();
    GuestCheckFixture::TearDown();
}

bool CheckQueueFixture::run(const std::function<bool()>& call) {
    testing::internal::CaptureStderr();
    const bool ok = call();
    stderr_ = QString::fromStdString(testing::internal::GetCapturedStderr());
    return ok;
}

QStringList CheckQueueFixture::dumps() const {
    QStringList out;
    // Files are sorted by name, which dumps() relies on for oldest-first order.
    for (const QString& f : QDir(trace_.path()).entryList({QStringLiteral("printview-*.txt")}, QDir::Files, QDir::Name))
        out.append(QString::fromUtf8(readAll(trace_.path() + QLatin1Char('/') + f)));
    return out;
}

QList<QByteArray> CheckQueueFixture::jobsAfterIdle() {
    // A queue still busy after the default 20 s marks the test failed, but whatever arrived is
    // still returned.
    EXPECT_TRUE(queue_->waitIdle());
    return printer_.jobs();
}

} // namespace qdxtest
