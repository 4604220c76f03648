// The drawn slip road in plain C++ (no Qt): `qdxprintslip SLIP PRINTER` on
// a CUPS printer that takes PDF, with the log lines, the PDF job and the
// move into BAK exactly as the Qt program makes them. The slip is laid out
// as the printing control lays it out, from the faces the Qt program
// recorded after it drew slips (platform/lean/drawn_face_cache.h), and
// written by the plain PDF writer (platform/lean/pdf_text_core.h).
// Whatever it cannot do with certainty (no face cache, a character or style
// the cache lacks, a line that would wrap, a printer it cannot find or that
// takes raw bytes, a setting it cannot read for sure) it hands, before it
// has done anything, to the Qt program; a failure after it has begun is
// reported through it.
//
// It lives beside the programs (app/bin) rather than in a library: it is
// the one piece that builds on the plain libraries and on the plain CUPS
// queue and job of the printing library, and only this program links them
// together.
#pragma once

namespace qdx {

// Runs the program's words; gives the exit code, or does not return when
// the run went to the Qt program.
int runDrawnSlipProgram(int argc, char** argv);

} // namespace qdx
