// The tagged slip file: CP950 lines with layout tags on lines of their own.
#pragma once

#include "core/cp950.h"

#include <QList>
#include <QString>

namespace qdx {

// How a slip run ended; the program's exit code.
enum class SlipOutcome : int {
    Printed = 0,
    SlipMissing = 1,
    PrinterUnavailable = 2,
    PrintFailed = 3,
    BakFailed = 4,
};

enum class SlipTag { None, Left, Center, Right, Bold, White, X2, Reset };

// The lines of a slip file. A line ends at CR LF, CR or a lone LF; a last
// line without an end still counts, an end at the very end adds no line.
// Throws QdxError when the file cannot be read.
QList<Cp950Bytes> readSlipLines(const QString& path);

// The tag a line stands for (after trimming blanks, in capitals), or None.
SlipTag slipTagOf(const Cp950Bytes& line);

// A line of exactly 34 "-" once trimmed.
bool isSlipRule(const Cp950Bytes& line);

} // namespace qdx
