/*
 * Builds the label printer's byte streams and sends them to a port: ESC/POS product labels with a
 * barcode for three stocks, ESC/POS text labels (L90P35) and Argox PPLA records (ARGP35). Each
 * stream comes from one writer function, so the same code fills a plain buffer (with noPause, for
 * the byte builders) or an open channel (with labelPause, for printing). Product labels open,
 * write and close their own port through productLabelJob. Text labels write to a number opened
 * earlier by openport, through onFileNo. Failures are caught by trapped under a "frmL90_…" error
 * name and turned into a False result.
 */
#include "slips/kitchen/label_streams.h"

#include "common/fixed_width.h"
#include "common/globals.h"
#include "common/port_routines.h"
#include "core/clock.h"
#include "core/cp950.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "devices/channel_factory.h"
#include "devices/escpos_writer.h"
#include "devices/line_stream.h"
#include "devices/port_files.h"
#include "platform/cups_raw_channel.h"
#include "platform/file_channel.h"
#include "platform/port_channel.h"
#include "slips/kitchen/label_form.h"

namespace qdx {
namespace {

// The barcode systems of GS k (data ended by NUL).
constexpr int kCode39 = 4;
// Chosen by writeBL50X55 for item codes longer than 11 characters; shorter codes use kCode39.
constexpr int kCodabar = 6;
// Product labels are cut after every this many labels.
constexpr int kLabelsPerCut = 10;

const PaperProfile& labelProfile() { return PaperProfile::label(); }

// Lengths below are measured on these CP950 bytes, so a Chinese character counts two and an ASCII
// one counts one.
Cp950Bytes big5(const QString& s) { return toCp950(s); }

// Counts labels and cuts after every tenth; the rest is cut at the end.
class CutEveryTen {
public:
    // Holds a reference to the writer, so it must not outlive it.
    explicit CutEveryTen(EscPosWriter& w) : w_(w) {}
    void labelDone() {
        // With 23 labels the cuts fall after labels 10 and 20; finish() cuts once more for the
        // last 3.
        if (++count_ == kLabelsPerCut) {
            w_.cut();
            count_ = 0;
        }
    }
    void finish() {
        // With 20 labels the count is already back to 0 here, so no extra cut follows the one
        // after label 20; with 0 labels nothing is cut.
        if (count_ > 0) w_.cut();
    }

private:
    EscPosWriter& w_;
    int count_ = 0;
};

void writeBL40x25(EscPosWriter& w, const ProductLabelArgs& a, const LabelPause& pause) {
    w.init();
    pause(0.1);
    QString line1 = a.itemName, line2;
    if (big5(a.itemName).size() > 24) {
        line1 = a.itemName.left(12);
        line2 = a.itemName.mid(12) + QStringLiteral(" $") + a.price;
    } else {
        line2 = QString(16, u' ') + QStringLiteral(" $") + a.price;
    }
    const Cp950Bytes b1 = big5(line1), b2 = big5(line2), code = big5(a.itemCode);
    w.bold(true);
    int labels = 0;
    for (int i = 1; i <= a.count; ++i) {
        w.line(b1).line(b2);
        w.barcodeHeight(90).barcodeWidth(2).hriPosition(0).barcode(kCode39, code);
        w.labelFeed();
        ++labels;
    }
    w.bold(false);
    // This stock gets a single cut at the end of the whole run, and only if at least one label was
    // written.
    if (labels > 0) w.cut();
}

void writeBL35X25(EscPosWriter& w, const ProductLabelArgs& a, const LabelPause& pause) {
    w.init().lineSpacing(0).init();
    pause(0.5);
    const QString name = a.itemName.left(14);
    const QString part1 = name.left(9), part2 = name.mid(9);
    const bool shortName = name.size() <= 9;
    const Cp950Bytes b1 = big5(QStringLiteral("<") + part1 + (shortName ? QStringLiteral(">") : QString()));
    const Cp950Bytes b2 = big5(shortName ? QString(10, u' ') + QStringLiteral("$") + a.price
                                         : part2 + QString(qMax(0, 10 - 2 * int(part2.size())), u' ') + QStringLiteral("> $") + a.price);
    const Cp950Bytes code = big5(a.itemCode);
    CutEveryTen cuts(w);
    for (int i = 1; i <= a.count; ++i) {
        w.line(b1).line(b2);
        w.barcodeHeight(90).barcodeWidth(2).hriPosition(2).barcode(kCode39, code);
        w.labelFeed();
        cuts.labelDone();
    }
    cuts.finish();
}

// A free line of BL_50X55: six blanks and the text, or an empty line.
Cp950Bytes indented(const QString& text) {
    // An empty text still produces a line, so the date line and the barcode stay at the same
    // height on every label.
    return text.isEmpty() ? Cp950Bytes() : big5(QString(6, u' ') + text);
}

void writeBL50X55(EscPosWriter& w, const ProductLabelArgs& a, const LabelPause& pause) {
    w.init();
    pause(0.1);
    QString name = a.itemName;
    if (name.size() > 11) name = AlignLeft(name, 22);
    QString line1 = name, line2;
    const bool twoLines = name.size() > 7;
    if (twoLines) {
        line1 = name.left(7);
        line2 = name.mid(7);
    }
    const Cp950Bytes shop = big5(QStringLiteral(" _< ") + a.shopName + QStringLiteral(" >_"));
    const Cp950Bytes b1 = big5(line1);
    // With two lines, the rest of the name is aligned to 8, followed by "$" and the price aligned
    // to 7; with one line, "$" and the price aligned to 15.
    const Cp950Bytes priceLine = big5(twoLines ? AlignLeft(line2, 8) + QStringLiteral("$") + AlignRight(a.price, 7)
                                               : QStringLiteral("$") + AlignRight(a.price, 15));
    const Cp950Bytes ingredients = big5(QStringLiteral("成份: ") + a.line1);
    const Cp950Bytes free2 = indented(a.line2), free3 = indented(a.line3);
    const Cp950Bytes dates = big5(a.prodDate + QStringLiteral("~") + a.endDate);
    const Cp950Bytes code = big5(a.itemCode);
    const int system = a.itemCode.size() > 11 ? kCodabar : kCode39;
    CutEveryTen cuts(w);
    for (int i = 1; i <= a.count; ++i) {
        w.line(shop);
        w.printMode(0x30).kanjiMode(0x0C);
        w.line(b1).line(priceLine);
        w.printMode(0).kanjiMode(0).bold(true);
        w.line(ingredients).line(free2).line(free3).line(dates);
        w.barcodeHeight(99).barcodeWidth(2).hriPosition(2).hriFont(0x31).barcode(system, code).newLine();
        w.bold(false).labelFeed();
        cuts.labelDone();
    }
    cuts.finish();
}

// The name on a text label: the caption after "-", cut to 14 characters
// when longer than 36 bytes.
QString textLabelName(const TextLabelArgs& a) {
    QString name = a.itemName;
    if (!a.priceCap.isEmpty()) name += QLatin1Char('-') + a.priceCap;
    // "Latte" with the caption "L" becomes "Latte-L". Only a result over 36 bytes is cut to its
    // first 14 characters.
    if (big5(name).size() > 36) name = name.left(14);
    return name;
}

QString labelCounter(const TextLabelArgs& a, int index) {
    // The counter runs across calls: with printCount 4, index 2 and totalCount 10 it reads "6/10".
    return QString::number(a.printCount + index) + QLatin1Char('/') + QString::number(a.totalCount);
}

// L90P35 pauses after these labels of a run, ten seconds each.
bool pausesAfter(int runLabel) { return runLabel == 30 || runLabel == 60 || runLabel == 90; }

// Used by the byte builders, so tests get the same bytes as a print without waiting.
void noPause(double) {}

} // namespace

void labelPause(double seconds) {
    Delay(seconds);
    DoEvents();
}

void writeProductLabels(EscPosWriter& w, ProductLabelKind kind, const ProductLabelArgs& a, const LabelPause& pause) {
    switch (kind) {
    case ProductLabelKind::BL40x25: return writeBL40x25(w, a, pause);
    case ProductLabelKind::BL35X25: return writeBL35X25(w, a, pause);
    case ProductLabelKind::BL50X55: return writeBL50X55(w, a, pause);
    }
}

QByteArray productLabelBytes(ProductLabelKind kind, const ProductLabelArgs& a) {
    QByteArray out;
    EscPosWriter w(out, labelProfile());
    // Runs the same writer as the print, so the buffer matches a print byte for byte.
    writeProductLabels(w, kind, a, noPause);
    return out;
}

void writeL90P35(EscPosWriter& w, const TextLabelArgs& a, const LabelPause& pause) {
    w.init();
    // This call is not routed through the pause hook, so l90p35Bytes runs it as well.
    DoEvents();
    w.lineSpacing(0);
    pause(0.5);
    const QString tail = a.tblName.isEmpty() ? QStringLiteral(" 單號.") : a.tblName + QLatin1Char('-');
    const Cp950Bytes name = big5(textLabelName(a));
    const Cp950Bytes twoBlanks = Cp950Bytes::ascii("  ");
    // The name is split at its 18th byte, as the label printer's line takes it.
    const bool split = name.size() > 18;
    const Cp950Bytes name1 = twoBlanks + (split ? Cp950Bytes::fromRaw(name.raw().left(18)) : name);
    // When the name is not split, this line is only the two blanks, so every label has the same
    // number of lines.
    const Cp950Bytes name2 = twoBlanks + (split ? Cp950Bytes::fromRaw(name.raw().mid(18)) : Cp950Bytes());
    const Cp950Bytes remark = twoBlanks + big5(a.remark);
    const Cp950Bytes price = big5(QStringLiteral("$") + AlignRight(a.price, 19));
    // When no SlipRemark1 is set, the footer falls back to "[table]"; either way it is
    // right-aligned to 20.
    const Cp950Bytes footer = big5(AlignRight(a.slipRemark.isEmpty() ? QStringLiteral("[") + a.tblName + QStringLiteral("]") : a.slipRemark, 20));
    for (int i = 1; i <= a.count; ++i) {
        w.line(a.checkNo.isEmpty() ? big5(tail) : big5(tail + a.checkNo + QStringLiteral("  數.") + labelCounter(a, i)));
        w.rule(20);
        w.line(name1).line(name2).line(remark);
        // KPLabelNoPrice drops only the price line; the other lines are unchanged.
        if (!a.noPrice) w.line(price);
        w.line(footer);
        w.labelFeed();
        if (pausesAfter(a.printCount + i))
            for (int s = 0; s < 10; ++s) pause(1.0);
    }
}

QByteArray l90p35Bytes(const TextLabelArgs& a) {
    QByteArray out;
    EscPosWriter w(out, labelProfile());
    writeL90P35(w, a, noPause);
    return out;
}

QByteArray argoxLabelJob(const TextLabelArgs& a, int index) {
    // One record: its fixed 15-character prefix (rotation, font, width,
    // height, size, row, column), the text, CR. The text takes the ESC/POS
    // text path too: a CR or STX in a name would end the record or start a
    // command of the label printer.
    QByteArray job;
    auto record = [&job](const char* prefix, const QString& text) {
        job.append(prefix).append(escPosText(text).raw()).append('\r');
    };
    job.append("\x02KI<0\r").append("\x02L\r").append("D11\r");
    // The record prefixes are used exactly as given; each fixes where and how its text is placed
    // on the label.
    record("120000000850115", labelCounter(a, index));
    record("120000000850010", QStringLiteral("[") + a.now.toString(QStringLiteral("HH:mm")) + QStringLiteral("]"));
    // The check number record is left out when checkNo is empty; every other record is always
    // written.
    if (!a.checkNo.isEmpty()) record("1;0005000850070", a.checkNo);
    record("120000000780010", QString(22, u'-'));
    const QString name = textLabelName(a);
    // The name goes on two records: 9 characters, then all the rest.
    record("1;0005000680010", name.left(9));
    record("1;0005000530010", name.mid(9));
    // The remark is aligned to 13 first; its first 4 characters follow "口味:" and the rest goes on
    // the next record.
    const QString remark = AlignLeft(a.remark, 13);
    record("1;0005000380010", QStringLiteral("口味:") + remark.left(4));
    record("1;0005000250010", remark.mid(4));
    record("122200000400095", a.price);
    record("1;0005000100010", a.slipRemark);
    job.append("PE\r").append("H15\r").append("E\r");
    return job;
}

QByteArray argp35Bytes(const TextLabelArgs& a) {
    QByteArray out;
    // Matches what ARGP35 sends: one complete job per label, one after another.
    for (int i = 1; i <= a.count; ++i) out.append(argoxLabelJob(a, i));
    return out;
}

std::unique_ptr<Channel> makeLabelPortChannel(const QString& port) {
    // A name that normalisePortName accepts becomes a port channel; anything else is opened as a
    // plain file path.
    if (normalisePortName(port)) return makePortChannel(port);
    return std::make_unique<FileChannel>(port);
}

namespace {

// PortReady with its box; a port mapped to a CUPS queue is ready while the
// queue takes jobs.
bool labelPortReady(const QString& port) {
    // A CUPS queue is checked through CUPS, and the box is shown here when it is not usable; every
    // other port goes to checkPortReady.
    if (const auto target = resolvePort(port); target && target->kind == PortTarget::Kind::CupsQueue) {
        if (cupsDestinationUsable(target->path)) return true;
        MsgBox(QStringLiteral("連接埠無法使用:") + port, vbOKOnly);
        return false;
    }
    return checkPortReady(port);
}

} // namespace

bool openport(const QString& port, int& fileNo) {
    if (!labelPortReady(port)) return false;
    return trapped(QStringLiteral("frmL90_OpenPort"), [&] {
        std::unique_ptr<Channel> ch = makeLabelPortChannel(port);
        // An open that fails throws inside the trap, so the error is recorded under
        // "frmL90_OpenPort" and False comes back without taking a number.
        if (!ch->open()) ch->throwLastError();
        // The port file table takes ownership of the channel; the number stays valid until
        // ClosePortFile.
        fileNo = adoptPortFile(std::move(ch));
        return true;
    }, false);
}

namespace {

ProductLabelArgs productArgs(int count, const QString& itemName, const QString& price, const QString& itemCode) {
    ProductLabelArgs a;
    a.count = count;
    a.itemName = itemName;
    a.price = price;
    a.itemCode = itemCode;
    return a;
}

// Stands for a number that is not open: the first write fails with error
// 52, as writing to a closed file number does.
class NotOpenChannel : public Channel {
public:
    explicit NotOpenChannel(int fileNo) : fileNo_(fileNo) {}
    bool open() override { return false; }
    bool write(QByteArrayView) override {
        return fail(QdxError(ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (file number %1 is not open)").arg(fileNo_)));
    }
    void close() override {}
    bool isOpen() const override { return false; }
    QString name() const override { return QString::number(fileNo_); }

private:
    int fileNo_;
};

// Runs a write on an open number; a failure is shown under `errorName` and
// closes the port, so nothing more reaches it (a CUPS job is cancelled).
bool onFileNo(const QString& errorName, int fileNo, const std::function<void(EscPosWriter&)>& body) {
    // Lives only for this call; ch may point to it but is not used after the call returns.
    NotOpenChannel notOpen(fileNo);
    Channel* ch = portFile(fileNo);
    // A number missing from the table, or already closed, goes through the same failing write and
    // error record as a real write error.
    if (!ch || !ch->isOpen()) ch = &notOpen;
    const bool ok = trapped(errorName, [&] {
        EscPosWriter w(*ch, labelProfile());
        body(w);
        return true;
    }, false);
    // Closing stops any more bytes from reaching the port, but the number stays in the table.
    if (!ok) ch->close();
    return ok;
}

// Opens the port, writes the job and closes it; see BL_40x25.
bool productLabelJob(ProductLabelKind kind, const QString& errorName, const ProductLabelArgs& a, const QString& port) {
    // The readiness box comes before the trap, so a port that is not ready shows only the box and
    // no error record.
    if (!labelPortReady(port)) return false;
    return trapped(errorName, [&] {
        const std::unique_ptr<Channel> ch = makeLabelPortChannel(port);
        return writeWholeJob(*ch, [&] {
            EscPosWriter w(*ch, labelProfile());
            writeProductLabels(w, kind, a, labelPause);
            return true;
        });
    }, false);
}

TextLabelArgs textArgs(const TextLabelCall& c) {
    TextLabelArgs a;
    a.count = c.count;
    a.itemName = c.itemName;
    a.price = c.price;
    a.priceCap = c.priceCap;
    a.remark = c.remark;
    a.checkNo = c.checkNo;
    a.totalCount = c.totalCount;
    a.printCount = c.printCount;
    a.tblName = c.tblName;
    // Read again at every call, so a changed footer shows on the next line.
    LabelForm& form = labelForm();
    // As a side effect this stores the footer on the form, and the next call reads it again.
    form.SlipRemark1 = labelSlipRemark();
    a.slipRemark = form.SlipRemark1;
    a.noPrice = flagOnAnyCase(form.KPLabelNoPrice);
    // Read once per call, so every ARGP35 label of one call shows the same time.
    a.now = Now();
    return a;
}

} // namespace

void CutLabel(int fileNo) {
    // The result is dropped; a failure shows only as the error record.
    onFileNo(QStringLiteral("frmL90_CutLabel"), fileNo, [](EscPosWriter& w) { w.cut(); });
}

// The control code is ignored.
void OpenDrawer(const QString& controlCode) { (void)controlCode; }

bool BL_40x25(int count, const QString& itemName, const QString& price, const QString& itemCode, const QString& printer) {
    return productLabelJob(ProductLabelKind::BL40x25, QStringLiteral("frmL90_BL_40x25"),
                           productArgs(count, itemName, price, itemCode), printer);
}

bool BL_35X25(int count, const QString& itemName, const QString& price, const QString& itemCode, const QString& port) {
    return productLabelJob(ProductLabelKind::BL35X25, QStringLiteral("frmL90_BL_35X25"),
                           productArgs(count, itemName, price, itemCode), port);
}

bool BL_50X55(int count, const QString& itemName, const QString& price, const QString& itemCode, const QString& line1,
              const QString& line2, const QString& line3, const QString& prodDate, const QString& endDate,
              const QString& port) {
    ProductLabelArgs a = productArgs(count, itemName, price, itemCode);
    a.line1 = line1;
    a.line2 = line2;
    a.line3 = line3;
    a.prodDate = prodDate;
    a.endDate = endDate;
    // Taken from the global ShopName at each call.
    a.shopName = ShopName;
    return productLabelJob(ProductLabelKind::BL50X55, QStringLiteral("frmL90_BL_50X55"), a, port);
}

bool L90P35(const TextLabelCall& c) {
    // The arguments are built inside the trapped body, at the moment of writing.
    return onFileNo(QStringLiteral("frmL90_L90P35"), c.fileNo, [&](EscPosWriter& w) { writeL90P35(w, textArgs(c), labelPause); });
}

bool ARGP35(const TextLabelCall& c) {
    return onFileNo(QStringLiteral("frmL90_ARGP35"), c.fileNo, [&](EscPosWriter& w) {
        const TextLabelArgs a = textArgs(c);
        // The jobs are sent raw and back to back, with none of the pauses L90P35 makes.
        for (int i = 1; i <= a.count; ++i) w.raw(argoxLabelJob(a, i));
    });
}

} // namespace qdx
