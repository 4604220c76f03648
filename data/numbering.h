// Document numbers: the next number of a series named by a number code (the
// kind of document: "O" order slips, "KL" kitchen lists, "TK" vouchers, a
// kitchen port) and an issuer key (as a rule the business day OPDateNoBy, so
// numbering starts again each day). Numbers are drawn on the database so
// that every station shares one sequence:
//   SQLite      the numbering table xxNO, inside one write transaction;
//   PostgreSQL  the database function getnonext(code, issuer);
//   SQL Server  the stored procedure getNoNext.
// A unique key on the series in xxNO keeps two stations from ever drawing
// the same number.
#pragma once

#include <QString>

namespace qdx {

// The next number of (code, issuer) into `number` and its text into `text`;
// False (number and text unchanged) after a log line or application-log row
// when no number could be drawn.
bool getXXNo(const QString& noCode, const QString& noBy, qint64& number, QString& text);
// The next order-slip number of the business day (series "O" of
// OPDateNoBy); 0 when none could be drawn, the failure ("點單自動跳號錯誤:"
// and the day) left in MsgText and written to the application log.
qint64 nextOrderSlipNumber();
// The server procedure road (SQL Server).
bool getNoNext(const QString& noCode, const QString& noBy, QString& text, qint64* number = nullptr);
// The table road: a number from xxNO; a new series starts at 1.
bool getNoMDB(const QString& noCode, const QString& noBy, qint64& number, QString* text = nullptr);
// The table road keyed also by NoType.
bool getNextNo(const QString& noType, const QString& noCode, const QString& noBy, qint64& number, QString* text = nullptr);

// Text of a number of the table road: 1 to 999 give the issuer key, "-" and
// three digits ("20240105-007"); from 1000 on the issuer key and at least
// four digits with no dash ("202401051000").
QString noText(const QString& noBy, qint64 number);

} // namespace qdx
