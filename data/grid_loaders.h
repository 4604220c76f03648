// Grids filled from queries, record sets and CSV files, rows added and marked
// deleted with a row state that tells a later save what changed, grids saved
// as tab-separated or CSV text, and the status line of the print forms.
//
// Every loader that takes a statement also takes bound values ("?"
// placeholders): values from outside never go into the statement text.
// Loaders switch the grid's redrawing off while they add rows and back on on
// every way out. Failures are trapped, written to the error file and shown;
// the operation then answers False.
#pragma once

#include "core/grid.h"
#include "data/recordset.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace qdx {

// Column value classes as the grid keeps them (ColumnType).
enum FieldTypeNo : int {
    FieldDate = 7, FieldNumeric = 131, FieldDbDate = 133, FieldTimeStamp = 135, FieldText = 200, FieldOther = 12,
};
// The type number of a record-set column: 7 for a date, 135 for a date and
// time, 200 for text, 131 for a number. SQLite hands dates over as text, so
// a text column whose first value reads as a date or date and time counts
// as one.
int fieldTypeNo(const RecordSet& rs, int column);

// Where a status text goes: the Qt status panel in a window, a log in tests.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void setCaption(const QString& text) = 0;
    virtual void setFloodPercent(int percent) = 0;
    // Lets the window system repaint; the beep; the pause after the text.
    virtual void processEvents() {}
    virtual void beep();
    virtual void delay(double seconds);
};

void DispElaMsg(StatusSink& panel, const QString& text, int beeps = 2);

bool FGLoad(Grid& grid, const QString& sql, int* count = nullptr);
bool FGLoad(Grid& grid, const QString& sql, const QVariantList& values, int* count = nullptr);
bool LoadFG(Grid& grid, const QString& sql, bool append = false);
bool LoadFG(Grid& grid, const QString& sql, const QVariantList& values, bool append = false);
bool FGList(Grid& grid, const QString& sql, int* count = nullptr);
bool FGList(Grid& grid, const QString& sql, const QVariantList& values, int* count = nullptr);
bool FGLoadRST(Grid& grid, RecordSet& rs, int* count = nullptr);
bool FGLoadRow(Grid& grid, const QString& sql, int* count = nullptr);
bool FGLoadRow(Grid& grid, const QString& sql, const QVariantList& values, int* count = nullptr);
bool LoadFGRow(Grid& grid, const QString& sql, int* count = nullptr);
bool LoadFGRow(Grid& grid, const QString& sql, const QVariantList& values, int* count = nullptr);
// Lines of a CP950 comma-separated file as rows (quotes are not read).
bool LoadFG_CSV(const QString& path, Grid& grid, int& count);

void FGAddItem(Grid& grid, int seqColumn);
void FGDelItem(Grid& grid, int seqColumn);

// Both write CP950 with CR LF, never over an existing file, through a
// temporary file beside the target: a failed write leaves nothing behind.
bool SaveFG2File(Grid& grid, const QString& path);
bool SaveFG2CSV(Grid& grid, const QString& path);

} // namespace qdx
