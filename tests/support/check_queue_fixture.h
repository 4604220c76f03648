// The guest-check fixture with a real CUPS raw queue in front of a capture
// printer of the test's own, the queue set to receive drawn checks as PDF,
// an empty print form, and printing-control dumps written into a folder of
// the test's own. Each test program names its queue prefix.
#pragma once

#include "support/capture_printer.h"
#include "support/check_fixture.h"

#include "slips/orders/print_form.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace qdxtest {

class CheckQueueFixture : public GuestCheckFixture {
protected:
    explicit CheckQueueFixture(const char* queuePrefix);

    void SetUp() override;
    void TearDown() override;

    // Runs a print with standard error captured into stderr_; gives its result.
    bool run(const std::function<bool()>& call);
    // The dumps written so far, oldest first.
    QStringList dumps() const;
    // What the capture printer holds once the queue is idle.
    QList<QByteArray> jobsAfterIdle();

    QTemporaryDir trace_;
    CapturePrinter printer_;
    std::unique_ptr<CupsQueue> queue_;
    std::unique_ptr<qdx::OrderPrintForm> form_;
    QString stderr_;

private:
    QString queuePrefix_;
};

} // namespace qdxtest
