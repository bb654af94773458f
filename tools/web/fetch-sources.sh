#!/usr/bin/env bash
# Fetches the Debian source packages the web build compiles, at the versions the desktop build
# links against (the installed -dev packages), into CACHE/src/<package>_<version>/ with Debian's
# patches applied. The archive is the machine's own: source entries are derived from its apt
# sources (the same URIs, suites and components, as deb-src) into a private apt configuration,
# so nothing here names an address and the system's apt state is left alone.
# Usage: fetch-sources.sh CACHE DEV-PACKAGE...   Prints "<source> <version> <folder>" per package.
set -euo pipefail
cache="$1"; shift
apt_dir="$cache/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src"

# deb822 files: every "Types:" line that lists deb gets deb-src; one-line files: deb -> deb-src.
: > "$apt_dir/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  sed -E 's/^Types:.*$/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -e "$f" ] || continue
  sed -nE 's/^[[:space:]]*deb([[:space:]]+)/deb-src\1/p' "$f" >> "$apt_dir/sources.list"
done

apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1"
          -o "APT::Sandbox::User=$(id -un)")
need_update=0
for dev in "$@"; do
  src="$(dpkg-query -W -f='${source:Package}' "$dev" 2>/dev/null)" || { echo "fetch-sources: $dev is not installed (tools/setup.sh installs it)" >&2; exit 1; }
  ver="$(dpkg-query -W -f='${source:Version}' "$dev")"
  [ -d "$cache/src/${src}_${ver}" ] || need_update=1
done
if [ "$need_update" = 1 ] && ! ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1; then
  echo "fetch-sources: reading the source index of the machine's Debian archive" >&2
  apt-get "${apt_opts[@]}" -qq update >&2
fi

for dev in "$@"; do
  src="$(dpkg-query -W -f='${source:Package}' "$dev")"
  ver="$(dpkg-query -W -f='${source:Version}' "$dev")"
  dest="$cache/src/${src}_${ver}"
  if [ ! -d "$dest" ]; then
    work="$cache/src/.fetch-$src"
    rm -rf "$work"; mkdir -p "$work"
    echo "fetch-sources: $src $ver" >&2
    # An index read before the machine's packages were upgraded may not know their versions yet:
    # read it again once, then give up with apt's reason.
    if ! (cd "$work" && apt-get "${apt_opts[@]}" -qq source --download-only "$src=$ver" >&2); then
      echo "fetch-sources: reading the source index again" >&2
      apt-get "${apt_opts[@]}" -qq update >&2
      (cd "$work" && apt-get "${apt_opts[@]}" -qq source --download-only "$src=$ver" >&2) ||
        { echo "fetch-sources: cannot fetch the source package $src $ver from the machine's Debian archive" >&2; exit 1; }
    fi
    dsc="$(ls "$work"/*.dsc)"
    dpkg-source --no-check -x "$dsc" "$work/tree" >/dev/null
    mv "$work/tree" "$dest"
    rm -rf "$work"
  fi
  echo "$src $ver $dest"
done
