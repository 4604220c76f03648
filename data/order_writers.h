// The writers of whole order rows: ORDERH (order headers) and ORDERI (order
// lines). The ordering programs build the records; the print layouts only
// read the tables. Each runs on the connection its caller passes (as a rule
// DBConn), binds every value, stamps FileDate/UpdDate with the database's
// clock and takes a new row's RNo from the insert itself.
#pragma once

#include "data/order_records.h"

namespace qdx {

class DbConnection;

// Insert a row; True with the new RNo in slot 1. A number slot holding a
// text that is not a number refuses the record (False, error record, nothing
// written); an empty OPDate writes NULL (the business day is open).
bool ADD_ORDERH(OrderHRec& rec, DbConnection& conn);
bool ADD_ORDERI(OrderIRec& rec, DbConnection& conn);
// Rewrite every column of the row whose RNo is slot 1; FileDate is kept and
// UpdDate set to the database time. UPD_ORDERI leaves ServType as inserted.
bool UPD_ORDERH(const OrderHRec& rec, DbConnection& conn);
bool UPD_ORDERI(const OrderIRec& rec, DbConnection& conn);

} // namespace qdx
