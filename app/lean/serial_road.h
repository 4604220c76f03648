// The serial slip road in plain C++ (no Qt): `qdxprintslip SLIP COMn` on a
// device or a plain file, with the log line, the ESC/POS bytes and the move
// into BAK exactly as the Qt program makes them. Whatever it cannot do with
// certainty (the drawn road, sockets, CUPS queues, settings it cannot read
// for sure, a path it cannot show) it hands, before it has done anything,
// to the Qt program; a failure after it has begun is reported through it.
#pragma once

namespace qdx {

// Runs the program's words; gives the exit code, or does not return when
// the run went to the Qt program.
int runPlainSlipProgram(int argc, char** argv);

} // namespace qdx
