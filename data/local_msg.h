// Message texts with placeholders from the local message database: an SQLite
// file beside the program (INI [PARAM] IDMSG, default "IDMSG.MDB") holding
// the table Msg (MsgID text key, MsgText the message, which may hold the
// placeholders "%%1", "%%2" and "%%3").
#pragma once

#include <QString>
#include <optional>

namespace qdx {

// Opens the message file and prepares the look-up; False (after a box
// "Error Open MSGDB:" and the path) when the file does not exist, False
// after an error record when it cannot be opened or read.
bool InitMsgDB();
// Closes the message file (tests, and a second InitMsgDB).
void CloseMsgDB();

// The message text with its placeholders filled: text 1 replaces "%%1";
// only when text 1 was given does text 2 replace "%%2", and only then text 3
// "%%3". A message id without a row, or asked before the message file was
// opened, gives the id itself; a failed look-up gives empty.
QString LocalMsg(const QString& msgId, const std::optional<QString>& t1 = std::nullopt,
                 const std::optional<QString>& t2 = std::nullopt, const std::optional<QString>& t3 = std::nullopt);
// The same look-up under its own name in the error file.
QString IDMSG(const QString& msgId, const std::optional<QString>& t1 = std::nullopt,
              const std::optional<QString>& t2 = std::nullopt, const std::optional<QString>& t3 = std::nullopt);

// Path of the message file: the program folder and the INI name. An INI
// file that is there but cannot be read throws QdxError naming it.
QString msgDbPath();

} // namespace qdx
