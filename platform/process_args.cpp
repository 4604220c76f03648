#include "platform/process_args.h"

namespace qdx {
namespace {
int g_argc = 1;
char g_arg0[] = "qdxprintslip";
char* g_defaultArgv[] = {g_arg0, nullptr};
char** g_argv = g_defaultArgv;
} // namespace

void setProcessArgs(int argc, char** argv) {
    g_argc = 1;   // Qt gets the program name only; the rest is ours
    g_argv = argc > 0 ? argv : g_defaultArgv;
}

int& processArgc() { return g_argc; }
char** processArgv() { return g_argv; }

} // namespace qdx
