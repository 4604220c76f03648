// Receipt rolls a drawn document can be printed on, named by the word of
// the per-printer setting QDX6/PRINTERS/<name> ("ESCPOS", "ESCPOS58"). The
// paper profiles (devices/paper_profile.cpp) fill the look-up; the printing
// control asks it for the paper of a printer that takes raw bytes.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace qdx {

struct RollPaper {
    QString profile;        // the paper profile's name ("80mm", "58mm")
    int paperMm = 0;        // width of the roll
    int printableDots = 0;  // raster width the printer prints, from its left print edge
    int dotsPerMm = 8;      // 203 dpi
    int labelMm = 0;        // length of one label cut from the roll
    double printableTwips() const { return printableDots * 1440.0 / (dotsPerMm * 25.4); }
    double labelTwips() const { return labelMm * 1440.0 / 25.4; }
};

using RollPaperLookup = std::optional<RollPaper> (*)(QStringView settingWord);

void setRollPaperLookup(RollPaperLookup lookup);
// The roll of a setting word (case and blanks around it do not count);
// nothing for a word that names no roll, or when no look-up is filled.
std::optional<RollPaper> rollPaperFor(QStringView settingWord);

} // namespace qdx
