#!/usr/bin/env bash
# Makes the sample workbooks in samples/: four .xlsx files written with libxlsxwriter, and a
# legacy .xls and an OpenDocument .ods of the customer list converted by LibreOffice.
# Run by hand when the samples change; the results are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/samples"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

packages=(gcc libxlsxwriter-dev libreoffice-calc-nogui)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

gcc -O2 -Wall -Wextra -o "$work/make_samples" "$root/tools/samples/make_samples.c" $(pkg-config --cflags --libs xlsxwriter)
mkdir -p "$out"
rm -f "$out"/*
"$work/make_samples" "$out"
for format in xls ods; do
  HOME="$work" soffice --headless --norestore --convert-to "$format" --outdir "$out" "$out/Customers.xlsx" >/dev/null
done
ls -l "$out"
