#!/usr/bin/env bash
# Installs a built vekview package into a fresh Debian 12 (bookworm) minbase in a chroot,
# uses it as a user would and removes it again: what apt pulls in, the export and a
# headless run from a directory of no importance, the manual page, the thumbnailer's
# command as a file manager runs it, and that removing it leaves none of its files.
# usage (as root): scripts/check-deb.sh build/release/vekview_*.deb
# KEEP=1 keeps the folder of the run for a look. The base system is made once (with
# debootstrap) in the temporary folder; every run works on a fresh copy of it.
set -euo pipefail
deb=$(realpath "$1")
W="$(dirname "$(mktemp -u)")/vekdeb"
mkdir -p "$W"
B="$W/base"
if [ ! -f "$B/.ok" ]; then
  command -v debootstrap >/dev/null || apt-get install -y debootstrap >/dev/null
  mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  rm -rf "$B"
  mkdir -p "$B"
  debootstrap --variant=minbase bookworm "$B" "$mirror" >"$W/debootstrap.log" 2>&1
  cp /etc/apt/sources.list.d/debian.sources "$B/etc/apt/sources.list.d/"
  : >"$B/etc/apt/sources.list"
  touch "$B/.ok"
fi
R=$(mktemp -d "$W/run.XXXXXX")
cp -a "$B/." "$R/"
cp "$deb" "$R/root/"
cp /etc/resolv.conf "$R/etc/resolv.conf" 2>/dev/null || true
cat >"$R/root/check.sh" <<'EOF'
set -eu
export DEBIAN_FRONTEND=noninteractive
step() { printf '\n== %s\n' "$*"; }
apt-get update -q >/dev/null
step "apt-get install ./vekview_*.deb"
cd /root
apt-get install -y --no-install-recommends ./vekview_*.deb | sed -n '/NEW packages/,/upgraded/p'
dpkg -L vekview | sort >/root/files
mkdir -p /srv/anywhere
cd /srv/anywhere
step "vekview --export (from $(pwd))"
vekview --export=tower.png /usr/share/vekview/demo/TOWER.ANS
head -c 8 tower.png | od -An -c
step "vekview --export=DIR/ of the demo collection"
vekview --export=pictures/ /usr/share/vekview/demo/*.ANS /usr/share/vekview/demo/UPLOAD/*
ls pictures
step "vekview --display=headless: the start menu's upload choice (no sound device here)"
vekview --display=headless --sound=try --keys=wait=3000,Down,Enter,wait=3000,snap,Esc,wait=5000 \
  --dump=screen.txt
sed -n 3,5p screen.txt
step "the thumbnailer's command, as a file manager runs it"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/vekview.thumbnailer)
cmd=${exec_line//%i//usr/share/vekview/demo/DEEPSEA.ANS}
cmd=${cmd//%o//srv/anywhere/thumbnail.png}
cmd=${cmd//%s/256}
echo "$cmd"
$cmd
head -c 24 thumbnail.png | od -An -tx1
step "man vekview"
apt-get install -y -q --no-install-recommends man-db >/dev/null
MANPAGER=cat MANWIDTH=80 man vekview | head -n 12
step "apt-get remove vekview"
apt-get remove -y vekview | grep -E '^(Removing|The following packages will be REMOVED)' || true
left=0
while read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then
    echo "left behind: $path"
    left=1
  fi
done </root/files
for dir in /usr/share/vekview /usr/share/doc/vekview; do
  if [ -e "$dir" ]; then
    echo "left behind: $dir"
    left=1
  fi
done
dpkg -l vekview 2>&1 | tail -n 1
[ "$left" = 0 ] && echo "nothing of vekview is left"
exit "$left"
EOF
mount -t proc proc "$R/proc"
mount --rbind /dev "$R/dev"
mount -t sysfs sys "$R/sys"
set +e
chroot "$R" /bin/bash /root/check.sh >"$R.log" 2>&1
rc=$?
umount -l "$R/proc" "$R/sys"
umount -l "$R/dev" 2>/dev/null
# The run folder goes only when nothing is mounted under it any more (never delete
# through a bind of /dev).
if [ -z "${KEEP:-}" ] && ! grep -q " $R/" /proc/mounts; then rm -rf "$R"; fi
cat "$R.log"
echo "exit $rc; log $R.log"
exit $rc
