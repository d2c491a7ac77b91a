#!/usr/bin/env bash
# scripts/package-check.sh build/wardex_<version>_<arch>.deb
# Installs the package with apt-get in a minimal Debian 12 system and runs it there offscreen:
# --version, a demonstration hospital and the consistency check. The base system is made once
# with debootstrap from the machine's own Debian mirror and kept in $WARDEX_CHECK_CACHE
# (default /var/cache/wardex-package-check); every run starts from a fresh copy of it.
# Needs root (chroot, mounts).
set -euo pipefail
deb=$(readlink -f "$1")
cache=${WARDEX_CHECK_CACHE:-/var/cache/wardex-package-check}
base=$cache/bookworm-minbase.tar

# The first Debian archive this machine's apt sources name.
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\/debian\)$/\1/p' /etc/apt/sources.list.d/*.sources \
  2>/dev/null | head -n 1)
if [ -z "$mirror" ]; then
  mirror=$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
fi
[ -n "$mirror" ] || { echo "no Debian mirror in /etc/apt sources" >&2; exit 1; }

mkdir -p "$cache"
if [ ! -f "$base" ]; then
  echo "Making the Debian 12 base system (once) from $mirror"
  tmp=$(mktemp -d)
  debootstrap --variant=minbase bookworm "$tmp/root" "$mirror"
  tar -C "$tmp/root" -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf "$tmp"
fi

root=$(mktemp -d /tmp/wardex-package-check.XXXXXX)
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  umount "$root/dev" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$base"
cp "$deb" "$root/tmp/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  DEBIAN_FRONTEND=noninteractive QT_QPA_PLATFORM=offscreen /bin/bash -euo pipefail -c '
  echo "== apt-get install ./$(basename "$1")"
  apt-get update -q
  cd /tmp && apt-get install -y -q --no-install-recommends "./$(basename "$1")"
  echo "== wardex --version"
  wardex --version
  echo "== wardex-admin demo"
  printf "package-check-1\n" | wardex-admin demo --database /tmp/demo.db --seed 7
  echo "== wardex-admin check"
  wardex-admin check --database /tmp/demo.db
  echo "== man wardex-admin"
  ls -l /usr/share/man/man1/wardex*.1.gz
  echo "Package check passed on $(. /etc/os-release; echo "$PRETTY_NAME")."
' package-check "$deb"
