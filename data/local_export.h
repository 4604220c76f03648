// The store's master data exported to a folder for a station to work from:
// one SQL-literal CSV file per table ("TBLAREA.TXT" ...) and QDXINI.TXT, a
// copy of DAT/IDPARAM.INI without its passwords.
#pragma once

#include <QString>

namespace qdx {

// True when every table with rows was written. On False `errText` holds the
// reason: "下載目錄不存在.." for a missing folder, else one line per table
// file not written ("\r\n<TABLE>-轉出錯誤"); on True it is left as it was.
// A table without rows removes its older file from the folder.
bool SaveLocalData(const QString& folder, QString& errText);

// The lines of an IDPARAM.INI (CP950) with nothing secret: every value
// that is a connection string (GCNT, MenuDBConnStr, ADOCntStr ...) loses its
// password items, and a line whose key, or a section whose name, is named
// like a secret parameter (DBPWD, HiB2BPwd, isSecretParamId) is left out.
// Lines are taken as the INI reader takes them (core/lean/text_lines.h:
// a lone CR ends one too, a byte-order mark in front is skipped and kept in
// front of the copy). Every other byte stays as it was; lines end in CR LF.
QByteArray iniWithoutPasswords(const QByteArray& ini);

} // namespace qdx
