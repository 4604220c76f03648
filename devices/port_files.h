// Ports a caller keeps open across calls, by number (1, 2, ...), for the
// routines that take "an open file number" (the pole display's DispCD).
#pragma once

#include "platform/channel.h"

#include <memory>

namespace qdx {

// Opens a port word; its number, or 0 when it cannot be opened (the failure
// is written to the error file).
int OpenPortFile(const QString& port);
// Takes a channel already open and gives it the lowest free number.
int adoptPortFile(std::unique_ptr<Channel> opened);
// The open channel of a number, or null.
Channel* portFile(int number);
// Closes the port; true when everything written reached it.
bool ClosePortFile(int number);

} // namespace qdx
