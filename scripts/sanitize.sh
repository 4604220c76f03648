#!/usr/bin/env bash
# The sanitizer pass: builds the library, the programs and the end-to-end
# tests of the kitchen, label and check families with clang under ASan and
# UBSan into build-asan/ (override with SANITIZE_BUILD_DIR), then runs those
# tests' qdxcall runs with freed memory perturbed. Any sanitizer report, in
# a test program or in a qdxcall it started, fails the pass. Installs what
# is missing (scripts/deps.sh) and starts the services (scripts/services.sh)
# as scripts/test.sh does. A compiler launcher set in
# CMAKE_CXX_COMPILER_LAUNCHER (ccache) is used; QDX_WERROR=ON makes any
# compiler warning fail the build (CI).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$top/build-asan}"
jobs="${JOBS:-$(nproc)}"

# The test programs whose qdxcall runs are checked, and the tests run.
programs=(
  kitchen_cups_test kitchen_list58_test kitchen_rush_test pass_list_layouts_test
  label_port_test label_streams_test
  check_calls_test escpos_check_calls_test
  forms_at_exit_test
)
tests='Qdxcall|/(CheckCalls|EscPosCheckCalls)\.'

"$top/scripts/deps.sh"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQDX_SANITIZE=ON -DQDX_BUILD_BENCH=OFF -DQDX_WERROR="${QDX_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs" --target qdxprintslip qdxcall qdxcall_modules "${programs[@]}"

pgenv="$("$top/scripts/services.sh" | grep '^export QDX_TEST_PG_')"
eval "$pgenv"

reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# A read of freed memory, a bad free or undefined behaviour stops the
# program, and a leak found at exit fails it (fontconfig's excepted:
# lsan-suppressions.txt); each leaves a report in $reports (report.PID).
export ASAN_OPTIONS="halt_on_error=1:detect_stack_use_after_return=1:log_path=$reports/report"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/report"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan-suppressions.txt:print_suppressions=0"
# Programs that are not instrumented still get their freed memory scribbled over.
export MALLOC_PERTURB_=165

cd "$build"
rc=0
ctest --output-on-failure -j "$jobs" -R "$tests" || rc=$?
if [ "$rc" -eq 0 ] && [ "$(ctest -N -R "$tests" | grep -c '^ *Test *#')" -eq 0 ]; then
  echo "sanitize.sh: no test matched: $tests" >&2
  rc=1
fi
if compgen -G "$reports/*" >/dev/null; then
  echo "sanitize.sh: sanitizer reports:" >&2
  for f in "$reports"/*; do echo "== $f" >&2; cat "$f" >&2; done
  rc=1
fi
exit "$rc"
