// The item list slip ("出菜單") of one kitchen port: every line of the
// port and order time, the table name in front of each item, the counts
// "總項次" and "總數" and the bell on every slip. Numbered from its own
// series ("I" + port, "LI" for a long port); a marked round is a reprint.
#pragma once

#include <QString>

namespace qdx {

struct ItemListArgs {
    QString orderPID;
    QString orderTime;
    QString kport;
    QString printer;
    QString printList;  // "Y": print; else number and title only
    bool preview = false;
};

// frmTMSlip.PrintListItem. True once the lines were selected (printed,
// previewed or not asked to print); False on an early end, a failing
// query or job. Sets the form's KPortSlipNo and ListTitle.
bool PrintListItem(const ItemListArgs& args);

} // namespace qdx
