// Short messages through the shop's SMS gateway. The gateway is reached
// through SmsGateway (connect, send, close); which one is in use is the
// per-user setting QDX6 / SMS / Gateway:
//   - empty (the default): none installed, nothing is sent;
//   - the path of a helper program, started for each message without a
//     shell as
//         HELPER host port account text1 text2
//     with the account password as one line on its standard input (never
//     on its command line). Exit 0 = sent; 10 = the gateway host could not
//     be reached; any other = the send failed, the first line of its
//     standard output being the gateway's error text. The helper runs in
//     a process group of its own; one still running after 30 seconds is
//     stopped with every program of its group and counts as a failed send.
//
// The account settings live in the parameter table (HiB2BIP, HiB2BPort,
// HiB2BHNNo, HiB2BPwd, HiB2BOff), read on every call. The password goes to
// the gateway only: no log line, box or error record shows it.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace qdx {

// SendMsg's result when the connection itself failed (the helper program
// connects only when it sends).
inline constexpr int kSmsNotConnected = 10;
inline constexpr int kSmsHelperTimeoutMs = 30000;

class SmsGateway {
public:
    virtual ~SmsGateway() = default;
    // 0 = connected.
    virtual int StartCon(const QString& host, const QString& port, const QString& account, const QString& password) = 0;
    // 0 = accepted; otherwise `errorText` says why.
    virtual int SendMsg(const QString& text1, const QString& text2, QString& errorText) = 0;
    virtual void EndCon() = 0;
};

using SmsGatewayFactory = std::function<std::unique_ptr<SmsGateway>()>;

// The gateway of the setting; null when none is installed (no setting, or
// the named program is not an executable file).
std::unique_ptr<SmsGateway> createSmsGateway();
// Replaces how gateways are made (tests); an empty factory restores the
// setting's gateway.
void setSmsGatewayFactory(SmsGatewayFactory factory);
// The helper-program gateway for one program file.
std::unique_ptr<SmsGateway> makeHelperSmsGateway(const QString& program, int timeoutMs = kSmsHelperTimeoutMs);

// Sends one message; True when the gateway accepted it. Otherwise
// `message` gets the reason ("簡訊服務已被停用", "未安裝簡訊傳送元件(S2ACOM.dll)",
// "無法與簡訊服務主機取得連線", "傳送訊息失敗:" and the gateway's text).
bool ZudurSMSG(const QString& text1, const QString& text2, QString& message);

} // namespace qdx
