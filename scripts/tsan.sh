#!/usr/bin/env bash
# Builds the tests of the threaded subsystems with ThreadSanitizer (gcc, build-tsan/) and runs
# them: the station (CW sender, announcements, side tone, PSK31, radio and cluster windows), the
# serial and TCP ports (comms) and the platform (sound, key lines, message boxes). Fails on any
# data race, lock-order inversion, lock taken twice by one thread or thread left running that
# ThreadSanitizer reports, and on any failing test; the reports are kept in build-tsan/<tests>.log.
#
#   scripts/tsan.sh                         station, comms and platform
#   scripts/tsan.sh comms                   only these
#   TSAN_FILTER='MorseSender*' scripts/tsan.sh station    a gtest filter
#
# Qt's libraries are not built with ThreadSanitizer, which therefore cannot see the locks of Qt's
# event queue and thread pool: scripts/tsan.supp names those reports and says why each is no
# race. JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
build=build-tsan
folders=("$@")
[ ${#folders[@]} -eq 0 ] && folders=(station comms platform)

scripts/deps.sh libtsan2
# -O1 keeps the instrumented tests quick enough for CI; the frame pointers keep the reports'
# stacks whole.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVAL_TESTS=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g -fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
targets=()
for f in "${folders[@]}"; do
  targets+=("test_$f")
done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# A report does not stop the run: every test runs and the log holds every report; the exit code
# 66 tells a report from a failing test. The longest history keeps both stacks of a report whole
# when the other thread has done much since (the PSK31 modem), so that the suppressions match.
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp halt_on_error=0 exitcode=66 second_deadlock_stack=1 history_size=7 report_thread_leaks=1"

failed=()
for f in "${folders[@]}"; do
  log="$build/test_$f.log"
  echo "== test_$f"
  set +e
  "$build/tests/$f/test_$f" --gtest_filter="${TSAN_FILTER:-*}" >"$log" 2>&1
  rc=$?
  set -e
  reports=$(grep -c '^WARNING: ThreadSanitizer' "$log" || true)
  grep -E '^\[  (PASSED|FAILED) ' "$log" | head -n 20 || true
  if [ "$rc" -ne 0 ] || [ "$reports" -ne 0 ]; then
    failed+=("test_$f")
    echo "test_$f: exit $rc, $reports ThreadSanitizer reports (in $log)"
    grep -E -A 30 '^WARNING: ThreadSanitizer' "$log" | head -n 120 || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "ThreadSanitizer found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "ThreadSanitizer: ${folders[*]} tests ran without a report"
