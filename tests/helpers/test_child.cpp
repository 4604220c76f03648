// A small program for the process tests. It writes what it received to the
// file named by QDX_CHILD_OUT (written whole, then renamed into place):
//   pid=<pid>, cwd=<folder>, one arg=<text> line per argument, and
//   env:<NAME>=<value> (or env:<NAME> unset) for the identity hand-over and
//   QDX_CHILD_VAR.
// Arguments --sleep=MS and --exit=N make it wait and end with code N.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    int exitCode = 0;
    long sleepMs = 0;
    std::string report = "pid=" + std::to_string(getpid()) + "\n";
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) report += std::string("cwd=") + cwd + "\n";
    for (int i = 1; i < argc; ++i) {
        report += std::string("arg=") + argv[i] + "\n";
        if (std::strncmp(argv[i], "--exit=", 7) == 0) exitCode = std::atoi(argv[i] + 7);
        if (std::strncmp(argv[i], "--sleep=", 8) == 0) sleepMs = std::atol(argv[i] + 8);
    }
    for (const char* name : {"QDX_ID_USER", "QDX_ID_GROUP", "QDX_ID_MENUDB", "QDX_CHILD_VAR"}) {
        const char* v = std::getenv(name);
        report += std::string("env:") + name + (v ? std::string("=") + v : std::string(" unset")) + "\n";
    }
    if (const char* out = std::getenv("QDX_CHILD_OUT")) {
        const std::string tmp = std::string(out) + ".part";
        if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
            std::fwrite(report.data(), 1, report.size(), f);
            std::fclose(f);
            std::rename(tmp.c_str(), out);
        }
    }
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    return exitCode;
}
