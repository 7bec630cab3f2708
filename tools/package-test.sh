#!/usr/bin/env bash
# Builds the Debian packages and proves they install on a fresh Debian 12: debootstrap makes a
# minimal bookworm chroot, apt installs both packages there with their dependencies, and the
# server is started as the packaged service starts it (as its own user, on its home folder).
# systemd does not run inside a chroot, so the unit's command line is run by hand.
# Needs root and the Debian mirror. Usage: tools/package-test.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-pkg}
root=${FLEET_CHROOT:-/tmp/fleet-pkg-chroot}
port=${FLEET_PKG_PORT:-2311}

((EUID == 0)) || { echo "package-test: run as root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFLEET_TESTS=OFF -DFLEET_BENCH=OFF -DFLEET_FUZZ=OFF >/dev/null
cmake --build "$build" --target fleetserver fleetclient
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
debs=("$build"/fleetserver_*.deb "$build"/fleetclient_*.deb)
for d in "${debs[@]}"; do dpkg-deb --info "$d" | sed -n '/Package:/p;/Depends:/p'; done

cleanup() {
  for m in proc dev/pts dev; do umount "$root/$m" 2>/dev/null || true; done
}
trap cleanup EXIT
if [[ ! -x $root/usr/bin/apt ]]; then
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
fi
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/tmp/debs"
cp "${debs[@]}" "$root/tmp/debs/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
inside=()
for d in "${debs[@]}"; do inside+=("/tmp/debs/$(basename "$d")"); done
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${inside[@]}" >/dev/null

# What the package put in place.
in_root getent passwd fleetserver
in_root stat -c '%U %a %n' /var/lib/fleetserver
in_root test -f /usr/lib/systemd/system/fleetserver.service
in_root grep -q '^ExecStart=/usr/bin/fleetserver --service' /usr/lib/systemd/system/fleetserver.service
in_root test -f /usr/share/man/man1/fleetserver.1
in_root test -f /usr/share/fleetclient/help/index.html
in_root fleetclient --version
in_root fleetserver --version

# The unit's command line, as its user; it must create the database and answer on its port.
in_root runuser -u fleetserver -- fleetserver --service --home /var/lib/fleetserver \
  --port "$port" --bind 127.0.0.1 >"$root/tmp/server.log" 2>&1 &
server=$!
ok=0
for _ in $(seq 1 50); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then ok=1; break; fi
  sleep 0.2
done
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
cat "$root/tmp/server.log"
((ok)) || { echo "package-test: the installed server did not listen on $port" >&2; exit 1; }
in_root test -f /var/lib/fleetserver/DB/fleet.db
echo "package-test: both packages installed on Debian 12 and the service's command line ran"
