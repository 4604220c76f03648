/*
 * Sends one short message through a replaceable gateway. ZudurSMSG reads the account from the
 * parameter table and gets a gateway from createSmsGateway: a test factory when one is set,
 * otherwise the helper program named in the per-user setting. It then calls StartCon, SendMsg and
 * EndCon in that order and turns each outcome into a reason text. HelperSmsGateway runs the helper
 * once per SendMsg, passes the password through a pipe on standard input and reads the error text
 * back from a temporary file that served as standard output.
 */
#include "data/sms_gateway.h"

#include "common/processes.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "data/params.h"
#include "platform/settings_store.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace qdx {
namespace {

// Function-local static, empty until setSmsGatewayFactory stores one; createSmsGateway tests it
// before it looks at the setting.
SmsGatewayFactory& factoryOverride() {
    static SmsGatewayFactory f;
    return f;
}

// The helper program connects and sends in one run, so StartCon only keeps
// the account for SendMsg.
class HelperSmsGateway : public SmsGateway {
public:
    HelperSmsGateway(QString program, int timeoutMs) : program_(std::move(program)), timeoutMs_(timeoutMs) {}
    ~HelperSmsGateway() override { EndCon(); }

    // Always returns 0 after keeping the values, since nothing is reached until SendMsg.
    int StartCon(const QString& host, const QString& port, const QString& account, const QString& password) override {
        host_ = host;
        port_ = port;
        account_ = account;
        password_ = password;
        return 0;
    }

    int SendMsg(const QString& text1, const QString& text2, QString& errorText) override {
        errorText.clear();
        int pass[2];
        // O_CLOEXEC marks both ends close-on-exec; the read end is handed to startProgram as the
        // helper's standard input, and the write end stays here for the password.
        if (::pipe2(pass, O_CLOEXEC) != 0) return -1;
        // The helper's standard output goes to this file so that its first line can be read back
        // after it exits; the file is removed when out leaves scope.
        QTemporaryFile out;
        if (!out.open()) {
            ::close(pass[0]);
            ::close(pass[1]);
            return -1;
        }
        const StartedProgram p = startProgram({program_, host_, port_, account_, text1, text2}, QString(), QStringList(),
                                              ProgramStdio{pass[0], out.handle()}, true);
        ::close(pass[0]);
        if (!p.started()) {
            ::close(pass[1]);
            errorText = QStringLiteral("cannot start ") + program_;
            return -1;
        }
        // One short line fits the pipe; a helper that never reads it is not
        // waited for here.
        const QByteArray line = password_.toUtf8() + '\n';
        // While writing, SIGPIPE is ignored so that a helper which has already exited makes write
        // fail instead of ending this process; the earlier handler is restored right after.
        struct sigaction quiet{}, old{};
        quiet.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &quiet, &old);
        [[maybe_unused]] const ssize_t w = ::write(pass[1], line.constData(), static_cast<size_t>(line.size()));
        ::sigaction(SIGPIPE, &old, nullptr);
        ::close(pass[1]);

        int code = -1;
        // Waits at most timeoutMs_ (30000 by default) for the exit code.
        const int waited = waitProgram(p.pid, timeoutMs_, &code);
        if (waited != kWaitEnded) {
            // Whatever the helper started goes too, so nothing sends a
            // message after it was reported as failed.
            endProgramGroup(p.pid);
            errorText = QStringLiteral("gateway helper timed out");
            return -1;
        }
        if (code == 0) return 0;
        if (code == kSmsNotConnected) return kSmsNotConnected;
        out.seek(0);
        // Only the first line, at most 4096 bytes, becomes the error text: a helper that prints
        // "quota exceeded" and exits 3 yields 3 with that text.
        errorText = QString::fromUtf8(out.readLine(4096)).trimmed();
        return code;
    }

    void EndCon() override {
        // The characters are overwritten with zeros before clear, so the old buffer no longer
        // holds the password; the destructor calls this too.
        password_.fill(u'\0');
        password_.clear();
    }

private:
    QString program_;
    int timeoutMs_;
    QString host_, port_, account_, password_;
};

// The parameter's value, or fallback when getParamValue leaves it empty: an empty HiB2BPort gives
// "8000".
QString param(const QString& key, const QString& fallback = QString()) {
    QString value = fallback;
    getParamValue(key, value);
    return value.isEmpty() ? fallback : value;
}

} // namespace

std::unique_ptr<SmsGateway> makeHelperSmsGateway(const QString& program, int timeoutMs) {
    return std::make_unique<HelperSmsGateway>(program, timeoutMs);
}

void setSmsGatewayFactory(SmsGatewayFactory factory) { factoryOverride() = std::move(factory); }

std::unique_ptr<SmsGateway> createSmsGateway() {
    if (factoryOverride()) return factoryOverride()();
    const QString program = GetSetting(QStringLiteral("QDX6"), QStringLiteral("SMS"), QStringLiteral("Gateway"));
    const QFileInfo fi(program);
    // An empty setting, a missing file or one without execute permission all yield null, which
    // ZudurSMSG reports as no component installed.
    if (program.isEmpty() || !fi.isFile() || !fi.isExecutable()) return nullptr;
    return makeHelperSmsGateway(fi.absoluteFilePath());
}

bool ZudurSMSG(const QString& text1, const QString& text2, QString& message) {
    QString host, port, account, password;
    bool off = false;
    // When reading the parameters fails, trapped returns false and the function returns false with
    // message untouched.
    const bool read = trapped(QStringLiteral("ZudurSMSG"), [&] {
        host = param(QStringLiteral("HiB2BIP"));
        port = param(QStringLiteral("HiB2BPort"), QStringLiteral("8000"));
        account = param(QStringLiteral("HiB2BHNNo"));
        password = param(QStringLiteral("HiB2BPwd"));
        off = flagOnAnyCase(param(QStringLiteral("HiB2BOff")));
        return true;
    }, false);
    if (!read) return false;
    if (off) {
        message = QStringLiteral("簡訊服務已被停用");
        return false;
    }
    std::unique_ptr<SmsGateway> gateway;
    try {
        gateway = createSmsGateway();
    } catch (const std::exception&) {
        // A gateway that cannot be made counts as none installed.
        gateway.reset();
    }
    if (!gateway) {
        message = QStringLiteral("未安裝簡訊傳送元件(S2ACOM.dll)");
        return false;
    }
    const QString notConnected = QStringLiteral("無法與簡訊服務主機取得連線");
    bool sent = false;
    try {
        // Any nonzero StartCon result, or an exception from StartCon, gives the not-connected
        // text.
        if (gateway->StartCon(host, port, account, password) != 0) {
            message = notConnected;
        } else {
            QString errorText;
            int result = -1;
            try {
                // result starts at -1, so a throwing SendMsg falls into the general failure text
                // with an empty gateway text.
                result = gateway->SendMsg(text1, text2, errorText);
            } catch (const std::exception&) {
                // A send that throws is a failed send without an error text.
                errorText.clear();
            }
            if (result == 0) {
                sent = true;
            } else if (result == kSmsNotConnected) {
                message = notConnected;
            } else {
                // The failure text is stored in MsgText as well as in message.
                MsgText = QStringLiteral("傳送訊息失敗:") + errorText;
                message = MsgText;
            }
        }
    } catch (const std::exception&) {
        // A connection that throws is a connection not made.
        message = notConnected;
    }
    try {
        // Once a gateway exists, EndCon runs whatever StartCon or SendMsg returned.
        gateway->EndCon();
    } catch (const std::exception&) {
        // The message has gone or failed already; closing cannot change that.
    }
    password.fill(u'\0');
    return sent;
}

} // namespace qdx
