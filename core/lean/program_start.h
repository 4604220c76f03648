// What every program of the suite does first, before it reads a setting or
// a word of its command line.
#pragma once

namespace qdx {

// A write past the file-size limit fails (EFBIG) as a write to a full disk
// does, instead of ending the process by SIGXFSZ; and a relative QDX_HOME is
// made absolute from the folder the program was started in, once, so that
// the program, and every program it hands a run to, finds one program
// folder whichever folder it is in later.
void startProgram();

} // namespace qdx
