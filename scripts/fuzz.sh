#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang 14, AddressSanitizer and UBSan) and runs each one for a
# bounded time over its seeds. Fails on any crash, sanitizer report, leak, time-out or memory
# blow-up; the input that showed it is kept in build-fuzz/findings/.
#
#   scripts/fuzz.sh                     every harness, FUZZ_SECONDS (default 10) each
#   scripts/fuzz.sh fuzz_log_file ...   only these
#   FUZZ_SECONDS=3600 scripts/fuzz.sh fuzz_adif_import     one harness for an hour
#   FUZZ_RUNS=10000000 scripts/fuzz.sh fuzz_parsers        a number of executions instead
#   FUZZ_RUNS=10000000 FUZZ_SECONDS=3600 scripts/fuzz.sh     whichever limit comes first
#   scripts/fuzz.sh qso_window_model    the QSO window's model-based test, FUZZ_SEQUENCES (200)
#                                       sequences of FUZZ_STEPS (60) actions from a new seed
#   scripts/fuzz.sh contest_typing      ten calls typed ahead at contest speed, FUZZ_SEQUENCES (40)
#                                       times from a new seed, with a radio that answers in
#                                       FUZZ_RADIO_MS (400) and a log of FUZZ_LOG_QSOS (200000)
#
# The QSO window's model-based test is no libFuzzer harness: it drives the assembled program, so
# it runs from the test build (gcc, AddressSanitizer and UBSan), and only when it is named. ctest
# runs it briefly from a fixed seed; here its seed is the time's, printed for a replay.
#
# The corpus of each harness grows in build-fuzz/corpus/<harness> and is kept between runs; it
# is seeded from fuzz/seeds/, tests/*/data, data/ and the shared data folder (../shared/data, or
# KORVAL_SHARED_DATA) when present. FUZZ_JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-10}
runs=${FUZZ_RUNS:-}
jobs=${FUZZ_JOBS:-$(nproc)}
build=build-fuzz
shared=${KORVAL_SHARED_DATA:-../shared/data}

model=false
typing=false
targets=()
for t in "$@"; do
  if [ "$t" = qso_window_model ]; then
    model=true
  elif [ "$t" = contest_typing ]; then
    typing=true
  else
    targets+=("$t")
  fi
done
harnesses=true
if { $model || $typing; } && [ ${#targets[@]} -eq 0 ]; then
  harnesses=false
fi

if $harnesses; then
  scripts/deps.sh clang-14 libclang-rt-14-dev llvm-14
  # -O2: the standard library's small functions inlined, a run of the ADIF harness takes some
  # 6 % less than at -O1; the sanitizers check the same.
  cmake -S . -B "$build" -G Ninja -DKORVAL_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g" >/dev/null
  cmake --build "$build" -j "$jobs" --target korval_fuzzers
fi

# Seeds of each harness (globs over the repository and the shared data), besides its own small
# seeds in fuzz/seeds/<harness>/.
seeds_of() {
  echo "fuzz/seeds/$1/*"
  case "$1" in
    fuzz_log_file) echo "tests/logbook/data/*.KVL tests/*/data/*.kvl" ;;
    fuzz_country_file | fuzz_sorted_collection) echo "data/SAVE/KORVAL.CTY tests/*/data/*.cty $shared/bad-input/*.cty" ;;
    fuzz_config) echo "tests/*/data/*.cfg $shared/bad-input/*.cfg" ;;
    fuzz_adif_import) echo "tests/*/data/*.adi tests/*/data/roundtrip/*.adi $shared/adif/*.adi $shared/roundtrip/*.adi $shared/bad-input/*.adi" ;;
    fuzz_cty_dat) echo "data/cty/cty.dat $shared/cty/cty.dat" ;;
    fuzz_report_stream) echo "tests/reporting/data/*.stream" ;;
    fuzz_wav) echo "data/sounds/A.WAV data/sounds/W.WAV" ;;
    fuzz_label_layouts) echo "data/SAVE/KORVAL.LAB" ;;
    fuzz_layer_file) echo "data/maps/*.lyr" ;;
    fuzz_ini | fuzz_report_definitions) echo "data/SAVE/KORVAL.REP data/RADIOS/*.rig $shared/bad-input/*.rep $shared/bad-input/*.ini" ;;
    fuzz_settings_merge) echo "$shared/bad-input/*.ini" ;;
    fuzz_calendar) echo "tests/*/data/*.cal $shared/bad-input/*.cal" ;;
    fuzz_globe_profile) echo "data/maps/tglobe.prf tests/*/data/*.prf $shared/bad-input/*.prf $shared/bad-input/*.ini" ;;
    fuzz_psk31_audio) echo "data/sounds/A.WAV tests/*/data/*.wav $shared/bad-input/*.wav" ;;
    *) echo "" ;;
  esac
}

if $harnesses && [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do
    name=$(basename "$f" .cpp)
    [ "$name" = fuzz_support ] || targets+=("$name")
  done
fi

# A quarantine of 64 MB still holds every block freed during many runs (one run frees a few MB at
# most), and it halves the time of the import harnesses: with the default 256 MB each run's
# allocations land on memory the system has to fault in again.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1:quarantine_size_mb=64
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"

mkdir -p "$build/findings"
failed=()
for t in ${targets[@]+"${targets[@]}"}; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  for pattern in $(seeds_of "$t"); do
    for f in $pattern; do
      [ -f "$f" ] && cp -n "$f" "$corpus/" 2>/dev/null || true
    done
  done
  # The binary files need their full size. The text imports read, export and read again every
  # record: 4 KB (a header and a dozen records, or a fixed layout and some fifty lines) reaches
  # every path of the readers, and longer inputs only slow each run down.
  # cty.dat is read whole into a country database: 16 KB holds some forty countries with every
  # kind of prefix and exception. A label file and a filter file are rows of like records: 4 KB
  # holds 35 layouts or 21 filters (duplicate IDs, sorting and copies among them), and files of
  # hundreds only take each run several times longer.
  # The other data files get room for the real ones: the shipped country database (543 KB),
  # the map layers (228 KB), the sounds (66 KB), a master file of a contest list, a minute of
  # PSK31 recording, a calendar or spot file of thousands of records. The settings files (INI
  # files, the globe profile) get 256 KB, some 30,000 keys: a reader slower than n log n then
  # runs into the time limit.
  # The log-change sequences take a few bytes a choice: 2 KB choose some two hundred steps, as
  # many as a run takes.
  max_len=65536
  case "$t" in
    fuzz_crash_backup) max_len=2048 ;;
    fuzz_adif_import | fuzz_fixed_import | fuzz_label_layouts | fuzz_filter_file) max_len=4096 ;;
    fuzz_cty_dat) max_len=16384 ;;
    fuzz_wav) max_len=131072 ;;
    fuzz_layer_file | fuzz_ini | fuzz_report_definitions | fuzz_settings_merge | fuzz_globe_profile | \
      fuzz_spot_list) max_len=262144 ;;
    fuzz_country_file | fuzz_sorted_collection | fuzz_calendar | fuzz_master_file | fuzz_psk31_audio) max_len=1048576 ;;
  esac
  limit=(-max_total_time="$seconds")
  what="$seconds s"
  if [ -n "$runs" ] && [ -n "${FUZZ_SECONDS:-}" ]; then
    limit+=(-runs="$runs")
    what="$runs runs or $seconds s"
  elif [ -n "$runs" ]; then
    limit=(-runs="$runs")
    what="$runs runs"
  fi
  echo "== $t ($what, corpus $(ls "$corpus" | wc -l) files)"
  if ! "$build/fuzz/$t" "$corpus" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -print_final_stats=1 -artifact_prefix="$build/findings/$t-" >"$build/$t.log" 2>&1; then
    failed+=("$t")
    tail -n 60 "$build/$t.log"
  else
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec)|^#[0-9]+.*DONE" "$build/$t.log" | tail -n 3 || true
  fi
done

if $model || $typing; then
  scripts/deps.sh
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVAL_TESTS=ON -DKORVAL_SANITIZE=ON >/dev/null
  cmake --build build-test -j "$jobs" --target test_app
fi

if $model; then
  seed=${KORVAL_QSO_MODEL_SEED:-$(( $(date +%s) % 1000000 ))}
  sequences=${FUZZ_SEQUENCES:-200}
  steps=${FUZZ_STEPS:-60}
  echo "== qso_window_model ($sequences sequences of $steps actions from seed $seed)"
  if ! QT_QPA_PLATFORM=offscreen KORVAL_QSO_MODEL_SEED="$seed" KORVAL_QSO_MODEL_SEQUENCES="$sequences" \
        KORVAL_QSO_MODEL_STEPS="$steps" build-test/tests/app/test_app --gtest_filter='QsoWindowModel.*' \
        >"$build/qso_window_model.log" 2>&1; then
    failed+=(qso_window_model)
    grep -v "does not support" "$build/qso_window_model.log" | tail -n 60
  fi
fi

if $typing; then
  seed=${KORVAL_CONTEST_TYPING_SEED:-$(( $(date +%s) % 1000000 ))}
  sequences=${FUZZ_SEQUENCES:-40}
  echo "== contest_typing ($sequences sequences from seed $seed)"
  if ! QT_QPA_PLATFORM=offscreen KORVAL_CONTEST_TYPING_SEED="$seed" KORVAL_CONTEST_TYPING_SEQUENCES="$sequences" \
        KORVAL_CONTEST_TYPING_RADIO_MS="${FUZZ_RADIO_MS:-400}" KORVAL_CONTEST_TYPING_LOG="${FUZZ_LOG_QSOS:-200000}" \
        build-test/tests/app/test_app --gtest_filter='ContestTyping.*' >"$build/contest_typing.log" 2>&1; then
    failed+=(contest_typing)
    grep -v "does not support" "$build/contest_typing.log" | tail -n 60
  fi
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing found problems in: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
done_text=()
$harnesses && done_text+=("${#targets[@]} harnesses ran without a finding")
$model && done_text+=("the QSO window's model-based test ran without a failure")
$typing && done_text+=("the contest typing ran without a failure")
echo "Fuzzing: $(IFS=';'; echo "${done_text[*]}" | sed 's/;/, /g')"
