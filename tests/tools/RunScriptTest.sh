#!/usr/bin/env bash
# scripts/run with stand-ins for the package check, CMake and the program:
# what reaches standard output, standard error and the exit status, with and
# without a display, with and without something to build. Then with the
# built program itself: without a display its answers come through as its own.
set -uo pipefail
script=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

repo=$work/repo
mkdir -p "$repo/scripts" "$repo/build/src/app" "$repo/build/sample-machine" "$work/bin" "$work/caller"
cp "$script" "$repo/scripts/run"
printf '#!/usr/bin/env bash\n' >"$repo/scripts/setup-debian"
touch "$repo/build/build.ninja"
cat >"$repo/build/src/app/serravel" <<'PROGRAM'
#!/usr/bin/env bash
echo "program in ${PWD##*/}:$(for argument in "$@"; do printf ' [%s]' "$argument"; done)"
PROGRAM
cat >"$work/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
echo "cmake $*" >>"$CALLS"
if [[ -n "${SOMETHING_TO_BUILD:-}" ]]; then
  echo "[1/1] Linking CXX executable src/app/serravel"
else
  echo "ninja: no work to do."
fi
CMAKE
chmod +x "$repo/build/src/app/serravel" "$work/bin/cmake"

failures=0
# check <display> <something to build> <status> <output> <error> [arguments...]
# The output is all of standard output; the error a text standard error must
# contain, "" for none at all. The build runs before every start.
check() {
  local display=$1 build=$2 status=$3 output=$4 error=$5
  shift 5
  export CALLS=$work/calls
  : >"$CALLS"
  local environment=(env -u DISPLAY -u WAYLAND_DISPLAY "PATH=$work/bin:$PATH")
  [[ $display == yes ]] && environment+=("DISPLAY=:7")
  [[ $build == yes ]] && environment+=("SOMETHING_TO_BUILD=1")
  local got_output got_status
  got_output=$(cd "$work/caller" && "${environment[@]}" bash "$repo/scripts/run" "$@" 2>"$work/error")
  got_status=$?
  local got_error
  got_error=$(cat "$work/error")
  local case="display=$display build=$build arguments=[$*]"
  if [[ $got_status != "$status" ]]; then
    echo "FAIL $case: status $got_status, expected $status" >&2
    failures=$((failures + 1))
  fi
  if [[ $got_output != "$output" ]]; then
    echo "FAIL $case: standard output [$got_output], expected [$output]" >&2
    failures=$((failures + 1))
  fi
  if [[ -z $error && -n $got_error ]] || [[ -n $error && $got_error != *"$error"* ]]; then
    echo "FAIL $case: standard error [$got_error], expected [${error:-nothing}]" >&2
    failures=$((failures + 1))
  fi
  local built=no
  grep -q -- "--build" "$CALLS" && built=yes
  if [[ $built != yes ]]; then
    echo "FAIL $case: the build did not run" >&2
    failures=$((failures + 1))
  fi
}

check no no 0 "program in caller: [--help]" "" --help
check no no 0 "program in caller: [-h]" "" -h
check no no 0 "program in caller: [--version]" "" --version
check no no 0 "program in caller: [--version]" "" --sample --version
check no no 0 "program in caller: [/srv/backups/Nightly.kep]" "" /srv/backups/Nightly.kep
check no no 0 "program in caller: [Nightly backup.kep]" "" "Nightly backup.kep"
check no no 0 "program in caller:" ""
check no no 0 "program in caller: [/srv/backups/Office.kel]" "" /srv/backups/Office.kel
check no no 0 "program in caller:" "" --sample
check yes no 0 "program in caller:" ""
check yes no 0 "program in caller: [Office.kel]" "" Office.kel
check no yes 0 "program in caller: [--version]" "Linking CXX executable src/app/serravel" --version

# same_as_program <status> [arguments...]: scripts/run without a display
# answers as the built program alone does, in status, standard output and
# standard error; the program alone ends with that status.
same_as_program() {
  local status=$1
  shift
  local environment=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "PATH=$work/bin:$PATH"
    "HOME=$work/home" "WINEPREFIX=$work/prefix")
  local own_output own_status own_error got_output got_status got_error
  own_output=$(cd "$work/caller" && "${environment[@]}" "$program" "$@" 2>"$work/error")
  own_status=$?
  own_error=$(cat "$work/error")
  got_output=$(cd "$work/caller" && "${environment[@]}" bash "$repo/scripts/run" "$@" 2>"$work/error")
  got_status=$?
  got_error=$(cat "$work/error")
  local case="the program's own answer to [$*]"
  if [[ $own_status != "$status" ]]; then
    echo "FAIL $case: the program alone ended with status $own_status, expected $status" >&2
    failures=$((failures + 1))
  fi
  if [[ $got_status != "$own_status" || $got_output != "$own_output" || $got_error != "$own_error" ]]; then
    echo "FAIL $case: status $got_status, output [$got_output], error [$got_error];" \
      "the program alone: status $own_status, output [$own_output], error [$own_error]" >&2
    failures=$((failures + 1))
  fi
}

ln -sf "$program" "$repo/build/src/app/serravel"
mkdir -p "$work/home"
same_as_program 2 --frobnicate
same_as_program 2 nothere.kel
same_as_program 0 --help

if ((failures > 0)); then
  echo "$failures failed checks" >&2
  exit 1
fi
echo "every check passed"
