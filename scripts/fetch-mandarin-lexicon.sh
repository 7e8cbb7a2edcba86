#!/usr/bin/env bash
# Fetches the word readings that the Mandarin reader's lexicon is built from (the build converts
# them): the npm package @pinyin-pro/data at a pinned version, into downloads/, checked against its
# pinned sha512 integrity. Does nothing when the checked tarball is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

package=@pinyin-pro/data
version=1.3.1
tarball=downloads/pinyin-pro-data-$version.tgz
integrity=sha512-7SLDd8Q31U8lvZ6BtRFaZrTfQ4p01g+q/VFqpMRG0dAAsuBKMl59pAOsbLsRL2m3+SgW0zzztrQyAtHSvijMIQ==

# npm's integrity format: the digest in base64 (sha512sum prints hex).
integrity_of() { python3 -c 'import base64, hashlib, sys; print("sha512-" + base64.b64encode(hashlib.sha512(open(sys.argv[1], "rb").read()).digest()).decode())' "$1"; }

if [ -f "$tarball" ] && [ "$(integrity_of "$tarball")" = "$integrity" ]; then
  exit 0
fi

mkdir -p downloads
staging=$(mktemp -d downloads/.fetch-XXXXXX)
trap 'rm -rf "$staging"' EXIT
echo "fetching $package@$version" >&2
(cd "$staging" && npm pack --silent "$package@$version" >/dev/null)
got=$(integrity_of "$staging/pinyin-pro-data-$version.tgz")
if [ "$got" != "$integrity" ]; then
  echo "error: $package@$version does not match its pinned integrity" >&2
  echo "  expected $integrity" >&2
  echo "  got      $got" >&2
  exit 1
fi
mv "$staging/pinyin-pro-data-$version.tgz" "$tarball"
