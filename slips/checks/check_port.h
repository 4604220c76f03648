// The guest checks written straight to a printer port or a file as one
// ESC/POS stream, 39 columns, lines ending in CR LF (a few in LF alone). One
// engine writes all three; a row of the port policy table says what differs:
//
//   row | port test | title              | heads        | number line        | set parts  | count   | totals  | edition rules
//   ----+-----------+--------------------+--------------+--------------------+------------+---------+---------+--------------
//   STD | box       | [帳單] T-S reversed | none         | 帳單號: (HideTime)  | S2 S3 SX   | running | Chinese | W4, OMEK, KEW
//   INV | none      | [帳單] T            | InvHead0-3   | big short number   | S2 SX      | query   | Chinese | none
//   ENG | none      | none               | centred in 40| C/K No: ... [*]    | S2 SX      | query   | English | none
//
// The target is a port word (through ports.ini) or a file path, opened
// through makePortOrFileChannel; every piece is one write. The check-head
// values (HeadServID, HeadUserID, HeadPayLabel, HeadOrderPID) of the print
// form are set as the check is read.
#pragma once

#include "slips/checks/check_reader.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qdx {

class Channel;
class EscPosWriter;
class OrderPrintForm;

struct PortCheckPolicy {
    enum class Title { Reversed, Plain, None };
    enum class Heads { None, Lines, Centred };
    enum class Number { BillNo, Big, CheckNo };

    QString name;
    QString procedure;          // the error text
    bool portTest = true;       // PortReady, and the box when it fails
    bool english = false;       // labels, payment label, totals block
    Title title = Title::Reversed;
    Heads heads = Heads::None;
    Number number = Number::BillNo;
    bool guestsOnTimeLine = true;
    bool mergeLine = true;      // " .併單桌:" line when the order changes
    bool s3SetPart = true;      // "S3" lines are set parts
    bool countRunning = true;   // the item count from the printed lines; else from a query
    QString countSuffix;        // "份>" or "個>"
    bool prepaid = true;        // "NI" lines sum into the prepaid collection
    bool deductByRows = false;  // grouped deductions: the remark rows' own amounts
    bool cutLongText = false;   // long item texts: cut at 30 with the amount, rest below
    bool dropOriginalPrice = false;   // the caption "原價" is dropped like "例" and "小"
    bool editions = true;       // W4, OMEK, KEW
    QString serviceCaption = QStringLiteral(": ");   // in front of the service charge
    bool handFill = false;      // footer ".小菜另計": lines filled in by hand in place of the total
    bool amtFmtBreakdown = true;     // payments breakdown in AmtFmt (else "#,##0", cash only when > 0)
    bool movementWithOrder = true;   // card movement also for CustCheckType V; "VIP: " with the order; traded points
};

// The row of a layout ("STD", "INV", "ENG"); QdxError for another name.
const PortCheckPolicy& portCheckPolicy(const QString& name);

// Everything a port check draws, read before its first line: the check
// row and its item lines, and what the layout's rows and the switches ask
// for besides. A value a layout does not ask for stays empty.
struct PortCheckData {
    QString checkNo;                        // as the caller gave it
    CheckRecord check;
    std::optional<QString> payDescription;  // of the payment type, when the code table has one
    bool grouped = false;                   // PrintCheckSort
    QList<CheckLine> lines;
    // Per line: the remarks behind a negative grouped line (empty otherwise).
    QList<QList<LineRemark>> remarks;
    std::optional<CheckOrder> firstOrder;   // the check's first order, read when it has no lines
    QString heads[4];                       // InvHead0 to InvHead3, upper case
    QList<CheckLine> freeLines;             // grouped: the free list
    double countedQuantity = 0;             // rows that count by query
    std::optional<MemberRecord> member;     // the member, for the balance of a stored-value card
    QString payCaptions[4];                 // captions of pay types 1 to 4, for the breakdown
    // The member card's movement on this check.
    bool movementFound = false;
    QString movementKind, movementRemark;
    double movementBefore = 0, movementAfter = 0;
    double voucherCount = 0;                // "贈百元券" lines
    QStringList voucherNumbers;
};

// Reads check `checkNo` for a layout row; nullopt when the check has no
// row. QdxError when a query fails.
std::optional<PortCheckData> readPortCheck(const PortCheckPolicy& policy, const QString& checkNo);

// Draws a read check: from the title to the cut.
void drawPortCheck(EscPosWriter& w, const PortCheckPolicy& policy, const PortCheckData& data, const QString& rePrintFlag,
                   OrderPrintForm* form = nullptr);

// Writes check `checkNo` into an open channel: ESC @ (then the wait of
// Delay 0.5), ESC a 0, and the check when it exists. False for a missing
// check; QdxError when a query or a write fails.
bool writePortCheck(Channel& channel, const PortCheckPolicy& policy, const QString& checkNo, const QString& rePrintFlag,
                    OrderPrintForm* form = nullptr);

// The whole call: port test (when the row has one), open, write, finish (a
// port mapped to a CUPS queue prints its job only then). A failure part way
// closes the channel (such a job is cancelled, nothing of it prints), and it
// and a failed finish are the layout's error record and False.
bool printPortCheck(OrderPrintForm& form, const PortCheckPolicy& policy, const QString& target, const QString& checkNo,
                    const QString& rePrintFlag);

bool TM_LPTCheck(const QString& port, const QString& checkNo, const QString& changeMsg = QString(), const QString& rePrintFlag = QString(),
                 const QString& qrCodeType = QString());
bool TM_LPTCheckINV(const QString& port, const QString& checkNo, const QString& changeMsg = QString(), const QString& rePrintFlag = QString());
bool TM_LPTCheckENG(const QString& port, const QString& checkNo, const QString& changeMsg = QString(), const QString& rePrintFlag = QString());

// The check-number text of the invoice-style and English checks: from the
// seventh character on, a leading "-" or "P?" dropped.
QString shortCheckNumber(const QString& checkNo);
} // namespace qdx
