#!/usr/bin/env bash
# The installed game, as a family gets it: the install tree or the Debian package, run from where it
# was put, never from the build tree, and nothing installed into the machine itself.
#
#   install_check.sh install BUILD SOURCE   cmake --install into a DESTDIR under a temporary folder
#                                           (prefix /opt/zigarden: any prefix must work)
#   install_check.sh package BUILD SOURCE   cpack -G DEB into a temporary folder; the package's listing
#                                           and control fields, then `dpkg-deb -x` (prefix /usr)
#
# Either way the tree is checked (executables, resources, menu entry, icons at their sizes, metadata,
# no build-time tools), desktop-file-validate and appstreamcli check the entry and the metadata, the
# installed zigarden-sim plays the launch script to the opening scene on the installed resources, and
# the installed zigarden runs a few seconds in a window on a private Xvfb display, on the installed
# resources, keeping its progress in $XDG_DATA_HOME/zigarden and writing nothing into its prefix.
# Depends on: cmake/cpack, dpkg-deb, desktop-file-validate, appstreamcli, Xvfb.
set -euo pipefail

mode=$1
build=$2
source=$3
id=$(sed -n 's/^ZG_APP_ID:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ -n "$id" ]] || { echo "FAIL: no ZG_APP_ID in $build/CMakeCache.txt"; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zigarden-install.XXXXXX")
xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n "$game_pid" ]] && kill -KILL "$game_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

# check_tree ROOT PREFIX: the installed layout under ROOT/PREFIX.
check_tree() {
  local p=$1$2
  for f in bin/zigarden bin/zigarden-sim; do [[ -x "$p/$f" ]] || fail "$f is not installed as a program"; done
  [[ -f "$p/share/zigarden/denglu.png" && -f "$p/share/zigarden/sound.xml" ]] || fail "no resources in share/zigarden"
  [[ ! -e "$p/share/zigarden/desktop" && ! -e "$p/share/zigarden/.assetgen" ]] || fail "icons or assetgen's marker among the resources"
  [[ ! -e "$p/share/zigarden/Resources" ]] || fail "resources nested in share/zigarden/Resources"
  for size in 48 128 256; do
    local icon=$p/share/icons/hicolor/${size}x${size}/apps/$id.png
    [[ -f "$icon" ]] || fail "no $size px icon"
    [[ $(png_size "$icon") == "${size}x${size}" ]] || fail "the $size px icon is $(png_size "$icon")"
  done
  grep -q "<svg" "$p/share/icons/hicolor/scalable/apps/$id.svg" || fail "no scalable icon"
  local entry=$p/share/applications/$id.desktop meta=$p/share/metainfo/$id.metainfo.xml
  grep -qx "Icon=$id" "$entry" || fail "the menu entry does not name the icon $id"
  grep -qx "Name\[zh_CN\]=字花园" "$entry" || fail "the menu entry has no Chinese name"
  grep -q "<id>$id</id>" "$meta" && grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" \
    || fail "the metadata does not carry the id $id"
  desktop-file-validate "$entry" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$meta" || fail "appstreamcli validate"
  # Build-time tools and tests stay out.
  local extra
  extra=$(cd "$1" && find . -type f -path '*/bin/*' ! -name zigarden ! -name zigarden-sim)
  [[ -z "$extra" ]] || fail "other programs installed: $extra"
}

# run_sim ROOT PREFIX: the installed simulator on the installed resources (no --resources).
run_sim() {
  local p=$1$2 out
  out=$("$p/bin/zigarden-sim" --script "$source/tests/e2e/launch.sim" 2>&1) || { echo "$out"; fail "the installed zigarden-sim did not play the launch"; }
  grep -q "scene: KaiChang" <<<"$out" || { echo "$out"; fail "no opening scene"; }
}

# run_window ROOT PREFIX: the installed game in a window for a few seconds.
run_window() {
  local p=$1$2 home=$tmp/home
  mkdir -p "$home"
  if [[ -z "$xvfb_pid" ]]; then
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$tmp/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
    [[ -s "$tmp/display" ]] || fail "Xvfb did not start"
  fi
  local before after
  before=$(cd "$1" && find . | sort)
  DISPLAY=:$(head -n1 "$tmp/display") XDG_DATA_HOME=$home HOME=$home SDL_AUDIODRIVER=dummy \
    "$p/bin/zigarden" >"$tmp/game.log" 2>&1 &
  game_pid=$!
  for _ in $(seq 300); do grep -qs "DesktopHost: window" "$tmp/game.log" && break; sleep 0.1; done
  grep -q "DesktopHost: window" "$tmp/game.log" || { cat "$tmp/game.log"; fail "no window"; }
  sleep 2
  kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/game.log"; fail "the game stopped by itself"; }
  kill -TERM "$game_pid"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [[ $status -eq 0 ]] || { cat "$tmp/game.log"; fail "exit status $status after SIGTERM"; }
  grep -q "resources $p/share/zigarden," "$tmp/game.log" || { cat "$tmp/game.log"; fail "not on the installed resources"; }
  grep -q "writable $home/zigarden/" "$tmp/game.log" || { cat "$tmp/game.log"; fail "progress not in the XDG data directory"; }
  [[ -d "$home/zigarden" ]] || fail "no $home/zigarden"
  after=$(cd "$1" && find . | sort)
  [[ "$before" == "$after" ]] || fail "the game wrote beside itself: $(diff <(echo "$before") <(echo "$after") || true)"
}

case $mode in
  install)
    DESTDIR=$tmp/root cmake --install "$build" --prefix /opt/zigarden >/dev/null
    check_tree "$tmp/root" /opt/zigarden
    run_sim "$tmp/root" /opt/zigarden
    run_window "$tmp/root" /opt/zigarden
    ;;
  package)
    (cd "$build" && cpack -G DEB -B "$tmp/package" >/dev/null)
    deb=$(ls "$tmp"/package/zigarden_*.deb)
    info=$(dpkg-deb -I "$deb")
    echo "$info"
    depends=$(dpkg-deb -f "$deb" Depends)
    for want in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libgles2 libfontconfig1 libpng16-16 fonts-noto-cjk; do
      grep -q "$want" <<<"$depends" || fail "Depends lacks $want: $depends"
    done
    for tool in cmake ninja-build gcc g\+\+ clang nodejs npm espeak-ng lame sox '[a-z0-9.+-]+-dev'; do
      grep -qE "(^|[ ,])$tool([ ,(]|$)" <<<"$depends" && fail "Depends names a build-time package ($tool): $depends"
    done
    [[ $(dpkg-deb -f "$deb" Package) == zigarden ]] || fail "package name"
    listing=$(dpkg-deb -c "$deb")
    for f in ./usr/bin/zigarden ./usr/bin/zigarden-sim ./usr/share/zigarden/denglu.png \
             ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
             ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/icons/hicolor/scalable/apps/$id.svg; do
      grep -qE " $f\$" <<<"$listing" || fail "the package does not hold $f"
    done
    dpkg-deb -x "$deb" "$tmp/root"
    rm -rf "$tmp/package"
    check_tree "$tmp/root" /usr
    run_sim "$tmp/root" /usr
    run_window "$tmp/root" /usr
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "ok: $mode"
