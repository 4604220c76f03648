// The ESC/POS guest checks as one stream engine. A check read by
// readGuestCheck (layout row VSPDC) and one row of the stream policy table
// give the ordered pieces of the check; a transport (the passthrough of a
// printing-control document, a RAW job) sends them without knowing the
// layout.
//
//   row      | cols | line end | head              | number / staff lines    | items wrap    | total            | foot barcodes | end
//   ---------+------+----------+-------------------+-------------------------+---------------+------------------+---------------+-------------------
//   VSPDC    | 39   | LF       | QUNO: by kind     | 單號, 收款, 印單, 會員   | whole + amount| big 總金額       | QUNO, 39 table| FS S 0 0, ESC d 5
//   QunoS    | 32   | LF       | logo + company    | station line            | cut at 24     | 總共: ... 合計:  | QUNO, 32 table| empty line
//   BarCode  | 39   | LF       | QUNO: big company | title, 單號+label, staff| whole + amount| 消費額 first, big| none          | FS S 0 0, ESC d 5
//   58mm     | 32   | CR LF    | as QunoS          | as QunoS                | as QunoS      | as QunoS         | none          | ESC d 4, ESC i 01
//
// Editions (CustApp) of the BarCode row: GAX jumps to the big total, RAFU
// adds the points to the member line, WUK and 霓磬… show free remarks, ROZU
// and UZ print the free-item total, KEW the voucher lines.
#pragma once

#include "devices/paper_profile.h"
#include "slips/checks/check_content.h"
#include "slips/checks/check_pieces.h"

#include <QDateTime>
#include <QString>

namespace qdx {

struct EscPosCheckPolicy {
    enum class Head { EditionBarcode, Logo, BigCompany };
    enum class Numbers { NumberAndStaff, Station, TitleAndStaff };
    enum class Items { WholeThenAmount, CutAtWidth };
    enum class Totals { Consumption, ConsumptionFirst };
    enum class Total { Big, OneLine, BigWithBlankLines };
    enum class Foot { None, Columns39, Columns32 };
    enum class Footer { Plain, Spacing, EmptyLine };
    enum class End { FeedFive, None, FeedFourCut };

    QString name;
    QString procedure;           // the error text
    bool stepMarker = false;     // the step marker follows the error text
    int columns = 39;            // rules and the one-line total
    LineEnd lineEnd = LineEnd::Lf;
    CheckPiece::Way ownWay = CheckPiece::D;   // way of the commands the layout builds itself
    bool charSpacing = true;     // FS S 1 1 and ESC SP 1 after the check row
    Head head = Head::EditionBarcode;
    Numbers numbers = Numbers::NumberAndStaff;
    QString columnHead;
    Items items = Items::WholeThenAmount;
    int itemWidth = 30;          // text bytes before the amount
    bool mergeAsLines = false;   // the merged-table mark and its feed as lines
    int freeRowWidth = 32;       // free rows: text bytes before " " + "招待" in 5
    int freeListWidth = 32;      // free list: text bytes
    int freeListMark = 5;        // mark width; 8 joins the text with no blank
    bool countLine = true;       // chkCountItem
    Totals totals = Totals::Consumption;
    Total total = Total::Big;
    Foot foot = Foot::Columns39;
    bool breakdownOneLine = false;
    bool memberBlock = true;     // BatchKey
    Footer footer = Footer::Plain;
    End end = End::FeedFive;
    bool editions = false;       // GAX, RAFU, remark mode, ROZU/UZ, KEW
};

// The row of a layout; QdxError (InvalidArgument) for an unknown name.
const EscPosCheckPolicy& escPosCheckPolicy(const QString& name);

// What a check reads besides its content: settings as loaded, the edition
// barcode parameter, the per-user switches, the reprint mark and the time.
struct EscPosCheckSettings {
    CheckEdition edition;   // the rules of CustApp's edition
    QString corpName, hideTimeMark, opDate, posId, amtFmt, deductCaption, custCheckType, batchKey, slipRemark;
    QString barcode;             // QunoBarCode
    bool countItems = false, noDiscountNote = false, freeRemarkSwitch = false;
    QString rePrintFlag;
    QDateTime now;
};
EscPosCheckSettings loadEscPosCheckSettings(const EscPosCheckPolicy& policy);

// The opening pieces sent before the check row is read (ESC @, ESC a 0).
CheckPieces escPosCheckOpening(const EscPosCheckPolicy& policy);
// The rest of the check. `notes` receives a line for each barcode left out.
CheckPieces buildEscPosCheck(const GuestCheck& check, const EscPosCheckPolicy& policy, const EscPosCheckSettings& settings,
                             QStringList* notes = nullptr);

// The station line of the 32-column check: POS id, the check number from
// its seventh character without "-", and FileDate as YYYYMMDD-HHMM.
QString stationLine(const QString& posId, const QString& checkNo, const QString& fileDate);

} // namespace qdx
