#!/usr/bin/env bash
# Fetches the headers of CPython's Windows build, version X.Y, from Debian's
# source package pythonX.Y, and extracts its Include/ folder and the
# Windows PC/pyconfig.h into <destination>:
#
#   scripts/fetch-windows-python-headers.sh <X.Y> <destination>
#
# The source package comes from the Debian archive that this machine's apt
# already uses, through a private apt configuration under <destination>/apt
# (its own sources list with deb-src entries, state and cache folders, and
# none of the system's configuration files), so the system's package sources
# stay untouched. Only the Debian archive is used, never another source that
# the machine lists. Once <destination>/Include/Python.h exists, nothing is
# fetched again.
set -euo pipefail

say() { echo "fetch-windows-python-headers: $*" >&2; }
[[ $# -eq 2 && $1 =~ ^3\.[0-9]+$ ]] || { echo "usage: $0 <3.Y> <destination>" >&2; exit 2; }
version=$1
destination=$2
package=python$version

if [[ -f $destination/Include/Python.h && -f $destination/PC/pyconfig.h ]]; then
  exit 0
fi
command -v apt-get >/dev/null || { say "apt-get is needed (a Debian machine)"; exit 1; }
mkdir -p "$destination"
destination=$(cd "$destination" && pwd)
apt_dir=$destination/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir"/{parts,preferences,lists/partial,archives/partial,download}

# The Debian archive of this machine's apt: every repository, suite and
# component whose origin is Debian, as source entries.
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[[ -f $keyring ]] || { say "$keyring is missing (Debian package debian-archive-keyring)"; exit 1; }
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
  'Created-By: Packages' 'Origin: Debian' | sort -u |
  while read -r uri release component; do
    echo "deb-src [signed-by=$keyring] $uri $release $component"
  done >"$apt_dir/sources.list"
[[ -s $apt_dir/sources.list ]] || { say "this machine's apt uses no Debian archive"; exit 1; }

# The private configuration replaces the system's: its own folders, no
# configuration parts, and only the system's settings for reaching the
# archive (a snapshot archive needs Check-Valid-Until "false").
{
  echo "Dir::Etc::Main \"/dev/null\";"
  echo "Dir::Etc::Parts \"$apt_dir/parts\";"
  echo "Dir::Etc::SourceList \"$apt_dir/sources.list\";"
  echo "Dir::Etc::SourceParts \"$apt_dir/parts\";"
  echo "Dir::Etc::Preferences \"/dev/null\";"
  echo "Dir::Etc::PreferencesParts \"$apt_dir/preferences\";"
  echo "Dir::State \"$apt_dir\";"
  echo "Dir::State::Lists \"$apt_dir/lists\";"
  echo "Dir::Cache \"$apt_dir\";"
  echo "Dir::Cache::Archives \"$apt_dir/archives\";"
  echo "Debug::NoLocking \"true\";"
  # As root apt would hand the downloads to the user _apt, who cannot write here.
  echo "APT::Sandbox::User \"$(id -un)\";"
  apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy|Retries) ' || true
} >"$apt_dir/apt.conf"
export APT_CONFIG=$apt_dir/apt.conf

log=$apt_dir/apt.log
say "fetching the source package $package from $(cut -d' ' -f3 "$apt_dir/sources.list" | sort -u | tr '\n' ' ')"
if ! apt-get -q update >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  say "apt-get update failed (whole output in $log)"
  exit 1
fi
# The newest version whose files the archive serves (a mirror may list a
# version in its index before, or after, it holds the files).
mapfile -t versions < <(apt-cache showsrc "$package" 2>/dev/null |
  sed -n 's/^Version: //p' | sort -u -r -V)
fetched=
for candidate in "${versions[@]}"; do
  rm -rf "$apt_dir/download" && mkdir -p "$apt_dir/download"
  if (cd "$apt_dir/download" && apt-get -q source --download-only "$package=$candidate") \
    >>"$log" 2>&1; then
    fetched=$candidate
    break
  fi
  say "version $candidate of $package cannot be fetched; trying an older one"
done
if [[ -z $fetched ]]; then
  tail -n 20 "$log" >&2
  say "the source package $package cannot be fetched from this machine's Debian archive" \
    "(see $log); give the headers of CPython $version for Windows with" \
    "-DORVANTA_WINDOWS_PYTHON_HEADERS=<folder>"
  exit 1
fi

# apt checked the files against the signed index; the upstream tarball holds
# the headers as CPython's own Windows build has them (Debian's patches are
# for its Linux build and are not applied).
shopt -s nullglob
tarballs=("$apt_dir"/download/"${package}"_*.orig.tar.*)
((${#tarballs[@]} == 1)) || { say "expected one upstream tarball of $package, found ${#tarballs[@]}"; exit 1; }
staging=$destination/staging
rm -rf "$staging" "$destination/Include" "$destination/PC"
mkdir -p "$staging"
tar -xf "${tarballs[0]}" -C "$staging" --strip-components=1 --wildcards '*/Include/*' '*/PC/pyconfig.h'
mkdir -p "$destination/PC"
mv "$staging/Include" "$destination/Include"
mv "$staging/PC/pyconfig.h" "$destination/PC/pyconfig.h"
rm -rf "$staging" "$apt_dir/download" "$apt_dir/lists" "$apt_dir"/*.bin
echo "$package $fetched ($(basename "${tarballs[0]}"))" >"$destination/SOURCE"
say "headers of CPython $version for Windows in $destination (from $(cat "$destination/SOURCE"))"
