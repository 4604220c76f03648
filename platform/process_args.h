// The program's words as main received them, kept for the Qt application
// object that a road may make later (the serial road never makes one).
#pragma once

namespace qdx {

void setProcessArgs(int argc, char** argv);
// What the Qt application object is given: the program name only.
int& processArgc();
char** processArgv();

} // namespace qdx
