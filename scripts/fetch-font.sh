#!/usr/bin/env bash
# Fetches the panel font (Barlow Condensed SemiBold, SIL OFL 1.1) from the npm
# registry into third_party/downloads/. Pinned package version and checksums;
# does nothing when the font is already there and intact.
set -euo pipefail

package="@expo-google-fonts/barlow-condensed"
version="0.4.1"
tarball_sha256="8236de8212099408d4780e5af6aec8dc1c9cb0a78ff376cf76edd8c979c874d3"
member="package/600SemiBold/BarlowCondensed_600SemiBold.ttf"
font_sha256="571bbdabf1bca470ee84d51b77fe02ed3b9efa26d75799ef3dd8dd87b38ba9e0"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest_dir="$root/third_party/downloads"
dest="$dest_dir/BarlowCondensed-SemiBold.ttf"

sha256_of() { sha256sum "$1" | cut -d' ' -f1; }

if [ -f "$dest" ] && [ "$(sha256_of "$dest")" = "$font_sha256" ]; then
    exit 0
fi

command -v npm >/dev/null || { echo "fetch-font: npm is needed (scripts/install-deps.sh installs it)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$package@$version" >/dev/null)
tgz="$(find "$work" -maxdepth 1 -name '*.tgz' | head -n 1)"
[ -n "$tgz" ] || { echo "fetch-font: npm pack produced no tarball" >&2; exit 1; }

if [ "$(sha256_of "$tgz")" != "$tarball_sha256" ]; then
    echo "fetch-font: checksum mismatch for $package@$version" >&2
    exit 1
fi

tar -xzf "$tgz" -C "$work" "$member"
if [ "$(sha256_of "$work/$member")" != "$font_sha256" ]; then
    echo "fetch-font: checksum mismatch for the extracted font" >&2
    exit 1
fi

mkdir -p "$dest_dir"
cp "$work/$member" "$dest.tmp"
mv "$dest.tmp" "$dest"
echo "fetch-font: installed $dest"
