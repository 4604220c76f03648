/*
 * Turns a share name of the form \\HOST\NAME into a CUPS destination after checking both parts.
 * The queue name must match the queue pattern. A host that is this computer gives the bare queue
 * name. Any other host must match a host-name pattern and be listed in the ShareHosts setting, and
 * then gives an IPP address on port 631.
 */
#include "devices/printer_share.h"

#include "common/globals.h"
#include "platform/settings_store.h"

#include "common/processes.h"
#include <QRegularExpression>
#include <QUrl>

namespace qdx {

QString localShare(const QString& name) { return QStringLiteral("\\\\127.0.0.1\\") + name; }

namespace {

// An empty right side never matches, so an empty computer name or an empty setting entry accepts
// no host.
bool sameHost(const QString& a, const QString& b) { return !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

bool isThisComputer(const QString& host) {
    return host == QLatin1String("127.0.0.1") || sameHost(host, QStringLiteral("localhost")) || sameHost(host, ComputerName) ||
           sameHost(host, ReadComputerName());
}

bool allowedRemote(const QString& host) {
    const QStringList hosts = GetSetting(QStringLiteral("QDX6"), QStringLiteral("QRSlip"), QStringLiteral("ShareHosts"))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Entries are trimmed before comparing, so "PC1, PC2" allows PC2.
    for (const QString& h : hosts)
        if (sameHost(host, h.trimmed())) return true;
    return false;
}

} // namespace

std::optional<QString> shareDestination(const QString& share, QString* why) {
    const auto refuse = [why](const QString& reason) -> std::optional<QString> {
        if (why) *why = reason;
        return std::nullopt;
    };
    static const QRegularExpression form(QStringLiteral("^\\\\\\\\([^\\\\]+)\\\\([^\\\\]+)$"));
    const QRegularExpressionMatch m = form.match(share);
    // Example: "\\PC1\Receipt" gives host PC1 and name Receipt. "\\PC1\a\b" and "PC1\Receipt" do
    // not match.
    if (!m.hasMatch()) return refuse(QStringLiteral("not a share name: ") + share);
    const QString host = m.captured(1);
    const QString name = m.captured(2);
    // CUPS queue names: printable characters other than blank, "/", "#" and quotes.
    static const QRegularExpression queueName(QStringLiteral("^[^\\s/#'\"\\x00-\\x1F\\x7F]{1,127}$"));
    if (!queueName.match(name).hasMatch()) return refuse(QStringLiteral("not a printer name: ") + name);
    // The name is checked before the host, so a bad name is refused even for this computer.
    if (isThisComputer(host)) return name;
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]{0,252}$"));
    if (!hostName.match(host).hasMatch() || !allowedRemote(host)) return refuse(QStringLiteral("host not allowed: ") + host);
    return QStringLiteral("ipp://") + host + QStringLiteral(":631/printers/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace qdx
