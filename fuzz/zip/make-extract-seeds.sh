#!/usr/bin/env bash
# Builds a seed corpus for fuzz_zip_extract: archives that zip and 7z
# encrypt with the fuzzer's password (ZIP 2.0 and AES, stored and deflated),
# Python archives with hostile names, and damaged copies of each.
# Usage: fuzz/zip/make-extract-seeds.sh [corpus folder]   (default fuzz/corpus-extract)
set -euo pipefail
corpus=${1:-"$(dirname "$0")/../corpus-extract"}
password=Kennwort-2025
mkdir -p "$corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/src/sub"
printf 'x' >"$work/src/one.txt"
: >"$work/src/empty.txt"
seq 1 400 >"$work/src/sub/numbers.txt"
head -c 2000 /dev/urandom >"$work/src/sub/random.bin"

(cd "$work/src" && zip -q -r -e -P "$password" "$work/zip-e.zip" .)
(cd "$work/src" && zip -q -r -0 -e -P "$password" "$work/zip-e-stored.zip" .)
for method in ZipCrypto AES128 AES192 AES256; do
  (cd "$work/src" && 7z a -tzip -bd -bb0 -p"$password" -mem=$method "$work/7z-$method.zip" . >/dev/null)
  (cd "$work/src" && 7z a -tzip -bd -bb0 -mx0 -p"$password" -mem=$method "$work/7z-$method-stored.zip" . >/dev/null)
done
python3 - "$work" <<'PY'
import sys, zipfile
work = sys.argv[1]
with zipfile.ZipFile(f"{work}/python-hostile.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name in ["../x", "a/../../x", "/abs", "C:\\x", "ok/..\\..\\x", "nul\0name", "dir/", "dir/ok.txt"]:
        z.writestr(name, "payload " * 20)
with zipfile.ZipFile(f"{work}/python-stored.zip", "w", zipfile.ZIP_STORED) as z:
    z.writestr("a.txt", "stored " * 30)
    z.writestr("b/", "")
PY

for archive in "$work"/*.zip; do
  base=$(basename "$archive" .zip)
  cp "$archive" "$corpus/$base"
  size=$(stat -c %s "$archive")
  head -c $((size * 3 / 4)) "$archive" >"$corpus/$base-truncated"
  # One flipped byte in the middle: inside some entry's data.
  cp "$archive" "$corpus/$base-flipped"
  printf '\xff' | dd of="$corpus/$base-flipped" bs=1 seek=$((size / 3)) conv=notrunc status=none
done
echo "seeds in $corpus: $(ls "$corpus" | wc -l)"
