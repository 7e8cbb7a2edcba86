#!/usr/bin/env bash
# Installs the build into a scratch root and checks the launcher and the AppStream metadata there as
# a software centre would read them: desktop-file-validate (any hint fails, not only errors) and
# appstreamcli validate-tree, which also checks that the metadata and the launcher agree.
#   validate-metadata.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/tts-metadata-XXXXXX")
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
launchers=("$root"/usr/share/applications/*.desktop)
[ -f "${launchers[0]}" ] || { echo "no launcher installed" >&2; exit 1; }
for launcher in "${launchers[@]}"; do
  report=$(desktop-file-validate "$launcher" 2>&1) || { echo "$report"; exit 1; }
  [ -z "$report" ] || { echo "$report"; exit 1; }
  echo "desktop-file-validate $(basename "$launcher"): no errors, no warnings"
done
appstreamcli validate-tree --no-net "$root"
