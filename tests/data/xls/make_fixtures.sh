#!/bin/sh
# Remakes the .xls fixtures of this folder: writes types.xlsx with make_fixtures.c
# (libxlsxwriter) and converts it with LibreOffice to BIFF8 (types.xls) and BIFF5
# (types-biff5.xls, with Gnumeric's ssconvert, as LibreOffice writes no BIFF5); converts date1904.fods (written by hand) to BIFF8.
# Needs: cc, libxlsxwriter-dev, LibreOffice (soffice), gnumeric (ssconvert).
# Made with LibreOffice 7.4.7.2 and Gnumeric 1.12.55.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O1 -o "$work/make_fixtures" "$here/make_fixtures.c" $(pkg-config --cflags --libs xlsxwriter)
"$work/make_fixtures" "$work"
# libxlsxwriter stores 0 as every formula's result: have LibreOffice recalculate on load.
mkdir -p "$work/profile/user"
cat > "$work/profile/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
XCU
soffice --headless -env:UserInstallation=file://$work/profile --convert-to xls --outdir "$work/biff8" "$work/types.xlsx"
# LibreOffice writes no BIFF5; Gnumeric does.
mkdir -p "$work/biff5"
ssconvert --recalc --export-type=Gnumeric_Excel:excel_biff7 "$work/types.xlsx" "$work/biff5/types.xls"
soffice --headless -env:UserInstallation=file://$work/profile --convert-to xls --outdir "$work/biff8" "$here/date1904.fods"
cp "$work/biff8/types.xls" "$here/types.xls"
cp "$work/biff5/types.xls" "$here/types-biff5.xls"
cp "$work/biff8/date1904.xls" "$here/date1904.xls"
