// Users and rights. The menu program logs the user in and hands the user,
// the rights group and its menu database connection to the program it
// starts (SetIDRun: private environment of that child; older menus wrote the
// per-user settings SYS/ID/UserID, GrpID, IDMENUCNTSTR). SetRight takes the
// hand-over once and trusts it only after the menu database confirms it: the
// user exists, is not frozen, belongs to the handed group, and the group may
// run the program ("Y" in RFlag; an empty flag grants nothing).
//
// User passwords are stored as argon2id hashes (libsodium's crypt string);
// an old scrambled password is accepted once and stored again as a hash.
#pragma once

#include "core/window_controls.h"

#include <QString>

namespace qdx {

class DbConnection;

// Process-wide values of the logged-in user (CurUserID is InitGlobal's).
extern QString CurGrpID;
extern QString MenuDBConnStr;   // as handed over, without any password
extern QString CurUserPwd;      // the stored password value (a hash); never logged
extern QString CurAFlag, CurDFlag, CurUFlag, CurPFlag;

// Confirms the hand-over and the run right of `progId` under the
// application id CurAPID; on refusal `message` holds the reason (message
// texts "ErrorNoUserRec", "ErrorUserFrozen", "ErrorUserGroup",
// "ErrorNoRightRec", "ErrorNoRunRight"). With a window, the buttons
// cmdAddnew, cmdQuery/cmdBrowse, cmdUpdate, cmdDelete and cmdPrint are
// hidden unless the group's A, Q, U, D, P flag is "Y".
bool SetRight(const QString& progId, QString& message, WindowControls* window = nullptr);

// True when the group's RFlag for the program of this application is "Y".
bool ChkRight(const QString& grpId, const QString& progId);
// The group's A, D, U, Q or P flag for the program, upper-cased; empty when
// there is no row or no such letter. Asked on the menu database.
QString ChkRightADUQP(const QString& grpId, const QString& progId, const QString& letter);
// Disables the window's menu actions whose program the current group may not
// run: an action named (objectName) not beginning with "menu" carries its
// program in data() ("QDX6POS", or a file path reduced to the name without
// folder and extension).
void EnableMenu(WindowControls* window);

// Stores a new password for the user as an argon2id hash; True when the
// user's row took it. No such user: False with an error record.
bool UpdUserPwd(const QString& newPassword, const QString& userId);
// True when the password is the user's. A stored old scrambled password that
// matches is replaced by its hash at once (so it is accepted in the old form
// only once).
bool VerifyUserPwd(const QString& userId, const QString& password);

// The argon2id crypt string of a password (salted; each call differs), empty
// when hashing failed.
QString hashUserPwd(const QString& password);
bool isPasswordHash(const QString& stored);

// Starts a program of the suite with the logged-in identity (CurUserID,
// CurGrpID, MenuDBConnStr) handed over in its private environment.
bool SetIDRun(const QString& commandLine);

// Whether a user row's FreezeDate freezes it now.
bool isUserFrozen(const QString& freezeDate);

} // namespace qdx
