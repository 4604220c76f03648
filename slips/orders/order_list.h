// The dispatcher form's order list: the whole order of a table printed as a
// reprint on the order printer of the sibling server program, or on the
// order slip's own printer when that program names none.
#pragma once

#include <QString>

namespace qdx {

// `orderPID` is the order id (table name, "-", table sequence); it is not
// changed. Everything it does is in the log.
void PrintOrderList(QString& orderPID);

} // namespace qdx
