#!/usr/bin/env bash
# Builds a seed corpus for fuzz_zip_directory from archives that the peer
# tools make, plus truncated copies that lead into the rebuild path.
# Usage: fuzz/zip/make-seeds.sh [corpus folder]   (default fuzz/corpus-zip)
set -euo pipefail
corpus=${1:-"$(dirname "$0")/../corpus-zip"}
mkdir -p "$corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/src/sub"
printf 'hello, world\n' >"$work/src/a.txt"
head -c 3000 /dev/urandom >"$work/src/random.bin"
seq 1 500 >"$work/src/sub/numbers.txt"
printf 'umlaut\n' >"$work/src/sub/$(printf 'gr\xc3\xbc\xc3\x9fe.txt')"

(cd "$work/src" && zip -q -r "$work/zip.zip" .)
(cd "$work/src" && zip -q -r -fz "$work/zip64.zip" .)
(cd "$work/src" && printf 'archive comment\n' | zip -q -r -z "$work/comment.zip" .)
(cd "$work/src" && 7z a -tzip -bd -bb0 "$work/7z.zip" . >/dev/null)
(cd "$work/src" && 7z a -tzip -bd -bb0 -psecret -mem=AES256 "$work/7z-aes.zip" . >/dev/null)
pigz -K -c "$work/src/a.txt" >"$work/pigz.zip"
python3 - "$work" <<'PY'
import sys, zipfile
work = sys.argv[1]
with zipfile.ZipFile(f"{work}/python.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("dir/\u00e4\u03b1.txt", "unicode name")
    z.writestr("plain.txt", "x" * 100)
    z.comment = b"python comment"
with zipfile.ZipFile(f"{work}/python64.zip", "w") as z:
    with z.open("big.txt", "w", force_zip64=True) as f:
        f.write(b"zip64 entry")
PY

for archive in "$work"/*.zip; do
  base=$(basename "$archive" .zip)
  cp "$archive" "$corpus/$base"
  size=$(stat -c %s "$archive")
  head -c $((size * 3 / 4)) "$archive" >"$corpus/$base-truncated"
  head -c $((size - 10)) "$archive" >"$corpus/$base-no-end"
done
echo "seeds in $corpus: $(ls "$corpus" | wc -l)"
