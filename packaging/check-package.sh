#!/bin/sh
# Builds the Debian package from a build folder and runs Debian's own checks on it:
# lintian on the .deb, desktop-file-validate on the desktop file, appstreamcli on the
# metainfo. A validator that is not installed is skipped, and says so.
# Usage: check-package.sh BUILD_DIR
set -eu
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT INT TERM
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cd "$build"
if ! cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
deb=$(ls "$out"/kx40t-updater_*.deb)
dbgsym=$(ls "$out"/kx40t-updater-dbgsym_*.ddeb 2>/dev/null || true)
echo "package: $(basename "$deb")"
mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"

# The programs ship stripped; their symbols are in the -dbgsym package, by build id.
[ -n "$dbgsym" ] || fail "no -dbgsym package"
if [ -n "$dbgsym" ]; then
  dpkg-deb -c "$dbgsym" | grep '/usr/lib/debug/.build-id/.*\.debug$' >/dev/null || fail "the -dbgsym package holds no symbols"
fi
for program in kx40t-updater kx40t-update; do
  [ -x "$out/root/usr/bin/$program" ] || fail "$program not in the package"
done

if command -v lintian >/dev/null 2>&1; then
  echo "--- lintian"
  lintian --display-info --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 || fail "lintian"
  grep -v 'running with root privileges' "$out/lintian.log" || true
  if grep -q 'hardening-no' "$out/lintian.log"; then fail "hardening flags missing"; fi
else
  echo "lintian not installed: skipped"
fi

desktop=$out/root/usr/share/applications/kx40t-updater.desktop
if command -v desktop-file-validate >/dev/null 2>&1; then
  echo "--- desktop-file-validate"
  # Clean means no hint either.
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate"
  if [ -n "$report" ]; then echo "$report"; fail "desktop-file-validate: $report"; fi
else
  echo "desktop-file-validate not installed: skipped"
fi

metainfo=$(ls "$out"/root/usr/share/metainfo/*.metainfo.xml)
grep -q '<modalias>usb:v[0-9A-F]\{4\}p[0-9A-F]\{4\}d\*</modalias>' "$metainfo" || fail "no USB modalias in the metainfo"
if command -v appstreamcli >/dev/null 2>&1; then
  echo "--- appstreamcli validate"
  appstreamcli validate --no-net --no-color "$metainfo" || fail "appstreamcli validate"
else
  echo "appstreamcli not installed: skipped"
fi

# Every option that --help names is in the man page.
for program in kx40t-update kx40t-updater; do
  page=$out/root/usr/share/man/man1/$program.1.gz
  for option in $("$out/root/usr/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    zcat "$page" | sed 's/\\-/-/g' | grep -q -- "$option" || fail "$program: $option missing from the man page"
  done
done

exit $failed
