// Rush slips ("催菜單").
//
// PrintKPFire routes the lines a waiter hurries to the printers of their
// kitchen ports (the dispatcher form's grid fgKPort is the work list), draws
// one red rush slip per port, prints red strips for ports that print strips
// only, and puts the rush mark "*>" in front of each hurried line's remark.
//
// Line numbers from outside are whole numbers bound to the queries; a list
// holding anything else is refused before anything is read or printed.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qdx {

// fmQDXPrintSlip.PrintKPFire. `psRNo`: RNo numbers separated by commas.
void PrintKPFire(const QString& psRNo);

// The whole numbers of a comma list; nullopt when the list is empty or an
// element is not a whole number.
std::optional<QList<qint64>> rnoList(const QString& psRNo);

} // namespace qdx
