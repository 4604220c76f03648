// Paper profiles: what a receipt layout may rely on for one kind of paper
// and channel, as data. Each profile is a row of a table that names its
// parent and gives only what differs from it; a profile is looked up once
// and then answers from its resolved values.
//
// Layouts ask the profile (columns at a character size, the column ruling
// of their family, the width of a drawn rule in twips, the line end, the
// cut, what the printer supports), never a paper or printer name.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>

namespace qdx {

// Character sizes of the ESC ! / FS ! pair.
enum class CharSize { Normal, DoubleWidth, DoubleHeight, Double };

enum class LineEnd { CrLf, Lf };

// How a slip is cut at its end.
enum class CutForm {
    None,           // nothing is sent (the driver or the operator cuts)
    EscI,           // ESC i followed by the byte 01, as these printers take it
    PartialGsV,     // GS V 1
    FullGsV,        // GS V 0
    LabelEscI,      // ESC i alone (label printers)
};

// The column width a layout family rules its text lines at.
enum class Ruling {
    Paper,          // the full line at normal size (kitchen slips, item strips, packing slip, QR slips)
    Check,          // guest checks and the order slip on a port
    MealList,       // the meal lists of the kitchen
};

// Lengths drawn on the printing control, in twips.
enum class DrawnLine {
    Rule,           // rules and tables of the drawn slips and checks
    EditionRule,    // the wider rule some customer editions draw
    KitchenRule,    // rules of the kitchen list slip
    CheckItemTable, // the item table of the drawn guest check
    CheckTotals,    // the totals table of the drawn guest check
};

enum class Feature {
    PartialCut,
    FullCut,
    RedPrint,
    DrawerPulse,
    Bell,           // a buzzer on the drawer socket, rung by a pulse
    QrCode,
    Barcode,
    StoredLogo,
    DoubleByteText, // Big5 text in the printer's double-byte mode
};

class PaperProfile {
public:
    // The profile of that name; QdxError (InvalidArgument) for an unknown name.
    static const PaperProfile& byName(QStringView name);
    // 80-mm paper on a port, a file or a RAW job (lines end in CR LF).
    static const PaperProfile& paper80() { return byName(u"80mm"); }
    // 58-mm paper on a port, a file or a RAW job.
    static const PaperProfile& paper58() { return byName(u"58mm"); }
    // Label stock on an ESC/POS label printer (lines end in CR LF, ESC i cuts).
    static const PaperProfile& label() { return byName(u"label"); }
    // The roll a printer prints drawn documents on, by the word of its
    // setting QDX6/PRINTERS/<name>: "ESCPOS" 80 mm, "ESCPOS58" 58 mm
    // (letter case and blanks around it do not count); nullptr for another word.
    static const PaperProfile* forPrinterSetting(QStringView word);
    // Every profile name, parents first.
    static QStringList names();

    const QString& name() const { return name_; }
    const QString& parentName() const { return parent_; }
    int paperMm() const { return paperMm_; }
    // Width of the printed raster from the printer's left print edge, in
    // dots (8 a millimetre); 0 when the profile names none.
    int rasterDots() const { return rasterDots_; }
    // Length of one label cut from this paper when it is a roll, in mm.
    int labelMm() const { return labelMm_; }
    // Single-byte columns of one line at a character size.
    int columns(CharSize size = CharSize::Normal) const { return columns_[static_cast<size_t>(size)]; }
    int ruledColumns(Ruling r) const { return ruled_[static_cast<size_t>(r)]; }
    // 0 when the profile names no such length.
    int lineTwips(DrawnLine l) const { return twips_[static_cast<size_t>(l)]; }
    LineEnd lineEnd() const { return lineEnd_; }
    QByteArrayView lineEndBytes() const { return lineEnd_ == LineEnd::CrLf ? QByteArrayView("\r\n", 2) : QByteArrayView("\n", 1); }
    CutForm cutForm() const { return cut_; }
    // The code page of the text bytes ("CP950").
    const QString& codePage() const { return codePage_; }
    bool supports(Feature f) const { return (features_ >> static_cast<unsigned>(f)) & 1u; }

private:
    friend struct ProfileTable;
    QString name_;
    QString parent_;
    int paperMm_ = 0;
    int rasterDots_ = 0;
    int labelMm_ = 0;
    std::array<int, 4> columns_{};
    std::array<int, 3> ruled_{};
    std::array<int, 5> twips_{};
    LineEnd lineEnd_ = LineEnd::CrLf;
    CutForm cut_ = CutForm::None;
    QString codePage_;
    unsigned features_ = 0;
};

} // namespace qdx
