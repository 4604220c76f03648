// Label-printer command streams of the label form frmL90: the ESC/POS
// product labels with barcodes (BL_40x25, BL_35X25, BL_50X55), the 35-mm
// ESC/POS text label L90P35 and the Argox PPLA job ARGP35, with the port
// primitives openport, CutLabel and OpenDrawer.
//
// Every stream is built by one writer function that takes an EscPosWriter
// and a pause hook: into a byte buffer with no pauses it is the pure
// builder (what tests compare byte for byte), on an open channel with the
// real pauses (Delay, then the window system runs) it is the print.
//
// A port is a port word (COM1, LPT2, mapped in ports.ini to a device, a
// file, socket://HOST:PORT or cups:QUEUE) or the path of a plain file;
// a plain file is emptied when opened, so a shorter job never leaves old
// bytes behind it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace qdx {

class Channel;
class EscPosWriter;

// Called at each wait of a stream with its length in seconds.
using LabelPause = std::function<void(double seconds)>;
// Delay for the seconds, then let the window system run.
void labelPause(double seconds);

enum class ProductLabelKind { BL40x25, BL35X25, BL50X55 };

struct ProductLabelArgs {
    int count = 0;
    QString itemName, price, itemCode;
    // BL_50X55 only.
    QString line1, line2, line3, prodDate, endDate;
    QString shopName;   // the store name on each BL_50X55 label
};

// Writes the whole job of one product label stock.
void writeProductLabels(EscPosWriter& w, ProductLabelKind kind, const ProductLabelArgs& a, const LabelPause& pause);
// The bytes of that job.
QByteArray productLabelBytes(ProductLabelKind kind, const ProductLabelArgs& a);

struct TextLabelArgs {
    int count = 0;
    QString itemName, price, priceCap, remark, checkNo;
    int totalCount = 0;
    int printCount = 0;   // labels of the run printed before this line
    QString tblName;
    QString slipRemark;   // the footer (SlipRemark1)
    bool noPrice = false; // KPLabelNoPrice "Y" (L90P35 only)
    QDateTime now;        // the time record of ARGP35
};

// L90P35: ESC/POS text labels, one per unit.
void writeL90P35(EscPosWriter& w, const TextLabelArgs& a, const LabelPause& pause);
QByteArray l90p35Bytes(const TextLabelArgs& a);
// ARGP35: the PPLA job of one label (index 1 to count).
QByteArray argoxLabelJob(const TextLabelArgs& a, int index);
// Every job of the line, in order.
QByteArray argp35Bytes(const TextLabelArgs& a);

// A channel, not yet opened, for a port word or a plain file path.
std::unique_ptr<Channel> makeLabelPortChannel(const QString& port);

// frmL90.openport: PortReady first (the box "連接埠無法使用:" + port and
// False, no number taken), then the port opened on a number of the port
// file table (close it with ClosePortFile). An open that fails shows the
// error record "frmL90_OpenPort" and gives False.
bool openport(const QString& port, int& fileNo);
// frmL90.CutLabel: ESC i on the open number; a number not open, or a write
// that fails, shows "frmL90_CutLabel".
void CutLabel(int fileNo);
// frmL90.OpenDrawer: does nothing.
void OpenDrawer(const QString& controlCode);

// The product labels: open the port, write the job, close it. False after
// the port box, or after an error record when the port cannot be opened or
// a write or the close fails (a CUPS job is then cancelled).
bool BL_40x25(int count, const QString& itemName, const QString& price, const QString& itemCode, const QString& printer);
bool BL_35X25(int count, const QString& itemName, const QString& price, const QString& itemCode, const QString& port);
bool BL_50X55(int count, const QString& itemName, const QString& price, const QString& itemCode, const QString& line1,
              const QString& line2, const QString& line3, const QString& prodDate, const QString& endDate,
              const QString& port);

// The text labels on an open number. SlipRemark1 is read again at each
// call. A write that fails shows the error record, closes the port (the
// number stays taken until the caller closes it) and gives False.
struct TextLabelCall {
    int count = 0;
    QString itemName, price, priceCap, remark;
    int fileNo = 0;
    QString checkNo;
    int totalCount = 0, printCount = 0;
    QString tblName;
};
bool L90P35(const TextLabelCall& c);
bool ARGP35(const TextLabelCall& c);

} // namespace qdx
