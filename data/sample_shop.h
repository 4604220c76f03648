// A small sample shop for the README's demo and for tests: parameters and
// codes, two floors of tables and a take-away area, a menu of six items, two
// kitchen ports, a customer, and one open business day on the clock's date:
// four orders with their lines at fixed times (A02-1 settled with check 0001
// and its invoice; A01-1, B01-1 and 外帶-1 still open).
#pragma once

namespace qdx {

class DbConnection;

// Fills an empty database (raises QdxError when orders or tables exist
// already, so a real shop's data is never mixed with the sample).
void loadSampleShop(DbConnection& conn);
// The same shop without its orders, checks and invoices (for tests that
// write orders of their own); refuses a database that is not empty alike.
void loadSampleMasterData(DbConnection& conn);

// qdxcall LoadSample, on the shared connection.
bool LoadSample();

} // namespace qdx
