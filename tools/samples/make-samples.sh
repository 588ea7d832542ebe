#!/usr/bin/env bash
# Makes the sample workbooks in samples/: four .xlsx files written with libxlsxwriter, and a
# legacy .xls and an OpenDocument .ods of the customer list converted by LibreOffice.
# Run by hand when the samples change; the results are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/samples"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/tools/install-deps.sh" gcc libxlsxwriter-dev libreoffice-calc-nogui

gcc -O2 -Wall -Wextra -o "$work/make_samples" "$root/tools/samples/make_samples.c" $(pkg-config --cflags --libs xlsxwriter)
mkdir -p "$out"
rm -f "$out"/*
"$work/make_samples" "$out"
for format in xls ods; do
  HOME="$work" soffice --headless --norestore --convert-to "$format" --outdir "$out" "$out/Customers.xlsx" >/dev/null
done
ls -l "$out"
