#!/usr/bin/env bash
# The Windows installer as a user gets it: built by scripts/package windows (or taken from
# DIR), run silently under wine in a fresh prefix of its own (build/package/wine), the
# installed program started from its Start menu entry on an Xvfb display of the test's
# own; updated with other options (zl-cli on the PATH, no desktop shortcut), moved to
# another folder with /D=, then uninstalled silently, leaving no file, shortcut, PATH
# entry, machine registry key or folder it made behind; last, setup run page by page as a user clicks
# through it, its last page starting ZL-Config. The user's settings
# (HKCU\Software\ZL-Config) stay, as the uninstaller says.
# The prefix stays after a failure, for a look; a passing run removes it. Installs the
# tools it needs when they are missing (as root).
# Usage: tests/package/windows-install-test.sh [DIR]
set -uo pipefail
cd "$(dirname "$0")/../.."
. tests/package/common.sh
install_missing wine wine64 xvfb xdotool unzip dpkg-dev imagemagick binutils-mingw-w64-x86-64 nsis

dir="${1:-}"
if [ -z "$dir" ]; then
    scripts/package windows || { echo "FAIL: scripts/package windows"; exit 1; }
    dir=build/package
fi
# A zl-cli.exe that runs while setup does needs a controller: the simulator, and the
# library that lets wine take its pseudo-terminal for a serial port.
scripts/install-deps >/dev/null
{ cmake --preset default >/dev/null && cmake --build --preset default -j "$(nproc)" --target zl-sim zlwinepty >/dev/null; } ||
    { echo "FAIL: building zl-sim"; exit 1; }
dir=$(realpath "$dir")
version=$(dpkg-parsechangelog -S Version)
version=${version%-*}
setup="$dir/ZL-Config-$version-setup.exe"
zip="$dir/ZL-Config-$version-windows.zip"
for f in "$setup" "$zip"; do
    [ -f "$f" ] || { echo "no $f" >&2; exit 2; }
done

export WINEPREFIX="$PWD/build/package/wine" WINEARCH=win64 WINEDEBUG=-all
# No menu entries or file types of the prefix in the desktop of the machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
tmp=$(mktemp -d)
xvfb=
sim=
cleanup() {
    wineserver -k >/dev/null 2>&1 </dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    [ -n "$sim" ] && kill "$sim" 2>/dev/null
    [ "$failures" = 0 ] && rm -rf "$WINEPREFIX"
    rm -rf "$tmp"
}
trap cleanup EXIT
wineserver -k >/dev/null 2>&1 </dev/null  # one left by a run that was cut short
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"

# A display of the test's own: the first free one from 99 on, known ready when Xvfb
# writes its number.
for n in $(seq 99 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -nolisten tcp -screen 0 1280x1024x24 -displayfd 3 3>"$tmp/display" >"$tmp/xvfb.out" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$tmp/display" ] || ! kill -0 "$xvfb" 2>/dev/null && break
        sleep 0.1
    done
    [ -s "$tmp/display" ] && break
    kill "$xvfb" 2>/dev/null
    xvfb=
done
[ -n "$xvfb" ] || { echo "no display for Xvfb" >&2; cat "$tmp/xvfb.out" >&2; exit 2; }
export DISPLAY=":$n"

# wine's own waits: "wineserver -w" returns once every program of the prefix has ended.
wine_wait() { timeout 300 wineserver -w; }
# The program's Login window on the display, within a minute.
login_window_shows() {
    for _ in $(seq 600); do
        [ -n "$(xdotool search --onlyvisible --name '^Login$' 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}
wineboot -i >"$tmp/wineboot.out" 2>&1 </dev/null
wine_wait
drive_c="$WINEPREFIX/drive_c"
pf="$drive_c/Program Files/ZL-Config"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
link="$menu/ZL-Config.lnk"
guide_link="$menu/ZL-Config User Guide.lnk"
desktop_link="$drive_c/users/Public/Desktop/ZL-Config.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZL-Config'
files="LICENSE.txt README.txt Uninstall.exe User guide.html zl-cli.exe zl-config.exe "
# The system PATH, as a new process gets it.
system_path() {
    wine reg query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' /v Path 2>/dev/null </dev/null |
        tr -d '\r' | awk '$1 == "Path" { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'
}
# (grep reads all of its input: with pipefail, a writer cut short would fail the check.)
on_path() { system_path | tr ';' '\n' | grep -ixF "$1" >/dev/null; }
# The folder a shortcut starts (its target's path is held as text).
points_to() { strings -a "$1" | grep -F "$2" >/dev/null || strings -a -e l "$1" | grep -F "$2" >/dev/null; }

# Setup's roll-back on three files whose third swap fails: every file back, exit 2;
# with the first file's earlier version and the second one's new version held, what
# stays is said, file by file, with exit 3.
mkdir -p "$tmp/rollback-stage"
for f in a.exe b.exe c.txt; do printf new >"$tmp/rollback-stage/$f"; done
(cd tests/package && makensis -V1 -DSTAGE="$tmp/rollback-stage" -DOUTFILE="$tmp/rollback.exe" windows-rollback.nsi) ||
    { echo "FAIL: makensis windows-rollback.nsi"; exit 1; }
rollback_dir="$drive_c/rollback"
contents() { local f; for f in "$rollback_dir"/*; do printf '%s=%s ' "${f##*/}" "$(tr -d '\r\n' <"$f")"; done; }
for hold in no yes; do
    rm -rf "$rollback_dir"
    mkdir -p "$rollback_dir"
    for f in a.exe b.exe c.txt; do printf old >"$rollback_dir/$f"; done
    wine "$tmp/rollback.exe" /S /HOLD=$hold '/D=C:\rollback' >"$tmp/rollback.out" 2>&1 </dev/null
    code=$?
    wine_wait
    if [ "$hold" = no ]; then
        check "a failed swap put back whole exits with 2, not $code" test "$code" = 2
        check "a failed swap put back whole leaves the files as they were: $(contents)" \
            test "$(contents)" = "a.exe=old b.exe=old c.txt=old report.txt= "
    else
        check "a roll-back that could not be finished exits with 3, not $code" test "$code" = 3
        check "a roll-back that could not be finished says which file is which: $(contents)" \
            test "$(contents)" = "a.exe.old=old b.exe=new b.exe.old=old c.txt=old report.txt=a.exe is missing; a.exe.old is the earlier version (1.0).b.exe is the new version 2.0; b.exe.old is the earlier one (1.0). "
    fi
done
rm -rf "$rollback_dir"

wine "$setup" /S >"$tmp/setup.out" 2>&1 </dev/null
code=$?
wine_wait
check "setup /S exits with 0, not $code" test "$code" = 0

unzip -q "$zip" -d "$tmp/zip"
for f in zl-config.exe zl-cli.exe "User guide.html" README.txt LICENSE.txt; do
    check "installed and in the zip alike: $f" cmp -s "$pf/$f" "$tmp/zip/$f"
done
check "installed: Uninstall.exe" test -f "$pf/Uninstall.exe"
check "Start menu entry: $link" test -f "$link"
check "Start menu entry for the guide: $guide_link" points_to "$guide_link" 'User guide.html'
check "a desktop shortcut by default: $desktop_link" test -f "$desktop_link"
check "not on the PATH by default: $(system_path)" eval '! on_path "C:\Program Files\ZL-Config"'
# A user's readme and the Windows guide, not the developers' README and the Linux guide.
check "README.txt is the user's readme" grep -q 'zl-cli /?' "$pf/README.txt"
check "README.txt speaks of no build" eval '! grep -qi "apt-get\|mingw\|cmake" "$pf/README.txt"'
check "the guide is the Windows one" grep -q 'Device Manager' "$pf/User guide.html"
check "the guide speaks of no Linux" eval '! grep -qi "dialout\|/dev/tty" "$pf/User guide.html"'
# zl-cli.exe carries the icon (a group icon, resource type 14) and its version (16).
types=$(x86_64-w64-mingw32-objdump -p "$pf/zl-cli.exe" |
    awk '/The .rsrc Resource Directory/ { r = 1 } r && /^[0-9a-f]+   Entry: ID:/ { print $4 }' | tr '\n' ' ')
check "zl-cli.exe has an icon and version information: $types" \
    eval 'echo "$types" | grep -q 0x00000e && echo "$types" | grep -q 0x000010'
check "zl-cli.exe's version information names it and $version" \
    eval 'strings -a -e l "$pf/zl-cli.exe" | grep -x zl-cli.exe >/dev/null &&
          strings -a -n 3 -e l "$pf/zl-cli.exe" | grep -x "$version" >/dev/null'

wine reg query "$key" >"$tmp/key.out" 2>&1 </dev/null
tr -d '\r' <"$tmp/key.out" >"$tmp/key"
value() {  # value NAME: the data of a value of the uninstall key
    awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print; exit }' "$tmp/key"
}
declare -A expected=(
    [DisplayName]="ZL-Config"
    [DisplayVersion]="$version"
    [Publisher]="ZL-Config developers"
    [UninstallString]='"C:\Program Files\ZL-Config\Uninstall.exe"'
    [QuietUninstallString]='"C:\Program Files\ZL-Config\Uninstall.exe" /S'
    [InstallLocation]='C:\Program Files\ZL-Config'
    [DisplayIcon]='C:\Program Files\ZL-Config\zl-config.exe'
    [NoModify]=0x1
    [NoRepair]=0x1
    [DesktopShortcut]=0x1
)
for name in "${!expected[@]}"; do
    got=$(value "$name")
    check "uninstall key: $name is '$got', not '${expected[$name]}'" test "$got" = "${expected[$name]}"
done
check "uninstall key: no PATH entry" test -z "$(value PathEntry)"
# In KiB, as Windows' list of programs shows it.
size=$(( $(value EstimatedSize) ))
bytes=$(cat "$pf"/* | wc -c)
check "uninstall key: EstimatedSize $size KiB for $bytes bytes" \
    test "$size" -ge $((bytes / 1024 - 1)) -a "$size" -le $((bytes / 1024 + 1))

for program in zl-config zl-cli; do
    wine "$pf/$program.exe" --version >"$tmp/$program.out" 2>"$tmp/$program.err" </dev/null
    out=$(tr -d '\r' <"$tmp/$program.out")
    check "$program.exe --version: '$out'" test "$out" = "$program $version"
done

# Each installed file: its name, which file it is (an update swaps files) and its contents.
installed() {
    local f
    for f in "$pf"/*; do printf '%s %s %s\n' "${f##*/}" "$(stat -c %i "$f")" "$(md5sum <"$f")"; done
}
# zl-cli.exe running from the folder, a monitor against the simulator on COM5: setup
# refuses and leaves every file as it was, older than its own.
ports="$tmp/ports"
mkdir -p "$ports"
"$PWD/build/default/zl-sim" --link "$ports" --com 5 >"$tmp/sim.out" 2>&1 </dev/null &
sim=$!
for _ in $(seq 100); do [ -e "$ports/COM5" ] && break; sleep 0.1; done
wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$ports/COM5" /f >/dev/null 2>&1 </dev/null
echo "an older README" >>"$pf/README.txt"
before=$(installed)
# A monitor that gives up (once in a CI run its login met silence, never since) is
# started again, up to three times; its traffic says what it met.
for attempt in 1 2 3; do
    ln -sfn "$ports/COM5" "$WINEPREFIX/dosdevices/com5"
    LD_PRELOAD="$PWD/build/default/tests/libzlwinepty.so" wine "$pf/zl-cli.exe" --port COM5 \
        --log "$tmp/monitor-$attempt.log" monitor --interval 0.5 >"$tmp/monitor.out" 2>&1 </dev/null &
    monitor=$!
    for _ in $(seq 600); do
        grep -q 'Temperature' "$tmp/monitor.out" && break
        kill -0 "$monitor" 2>/dev/null || break
        sleep 0.1
    done
    grep -q 'Temperature' "$tmp/monitor.out" && break
    echo "zl-cli.exe monitor, attempt $attempt: $(head -c 300 "$tmp/monitor.out"); COM5 is $(readlink "$WINEPREFIX/dosdevices/com5"); its traffic:" >&2
    head -n 20 "$tmp/monitor-$attempt.log" >&2 2>/dev/null
    kill "$monitor" 2>/dev/null
    wait "$monitor" 2>/dev/null
done
check "zl-cli.exe monitor reads the simulator: $(head -c 300 "$tmp/monitor.out")" grep -q 'Temperature' "$tmp/monitor.out"
wine "$setup" /S >"$tmp/setup-cli.out" 2>&1 </dev/null
code=$?
check "setup /S while zl-cli.exe runs exits with 2, not $code" test "$code" = 2
check "setup /S while zl-cli.exe runs leaves every file as it was" test "$(installed)" = "$before"
check "zl-cli.exe still runs after the refused setup" kill -0 "$monitor"
wineserver -k >/dev/null 2>&1 </dev/null
wine_wait
# With it ended, the update goes through: every file new, nothing else left; with
# other options, zl-cli on the PATH and no desktop shortcut.
wine "$setup" /S /PATH=yes /DESKTOP=no >"$tmp/setup-update.out" 2>&1 </dev/null
code=$?
wine_wait
check "setup /S as an update exits with 0, not $code" test "$code" = 0
for f in zl-config.exe zl-cli.exe "User guide.html" README.txt LICENSE.txt; do
    check "updated: $f" cmp -s "$pf/$f" "$tmp/zip/$f"
done
left=$(cd "$pf" && LC_ALL=C ls | tr '\n' ' ')
check "the update leaves only its files: $left" test "$left" = "$files"
check "/PATH=yes puts the folder on the system PATH: $(system_path)" on_path 'C:\Program Files\ZL-Config'
check "/DESKTOP=no takes the desktop shortcut away" test ! -e "$desktop_link"
# A command prompt started now finds zl-cli by its name, from any folder.
out=$(cd "$tmp" && wine cmd /c "zl-cli --version" 2>/dev/null </dev/null | tr -d '\r')
check "zl-cli runs by its name from the PATH: '$out'" test "$out" = "zl-cli $version"
# Updated once more without options: those of the installation stay, the PATH has the
# folder once.
wine "$setup" /S >"$tmp/setup-again.out" 2>&1 </dev/null
wine_wait
count=$(system_path | tr ';' '\n' | grep -cixF 'C:\Program Files\ZL-Config')
check "an update keeps the PATH entry, once: $count" test "$count" = 1
check "an update keeps the desktop shortcut away" test ! -e "$desktop_link"

# From the Start menu entry, as a user starts it; wine's start returns at once.
wine start /unix "$link" >"$tmp/start.out" 2>&1 </dev/null
check "the Start menu entry opens the Login window" login_window_shows
# Its files are in use: a second setup refuses, the installation stays as it is.
wine "$setup" /S >"$tmp/setup2.out" 2>&1 </dev/null
code=$?
check "setup /S while the program runs exits with 2, not $code" test "$code" = 2
check "setup /S while the program runs leaves it installed" cmp -s "$pf/zl-config.exe" "$tmp/zip/zl-config.exe"
wineserver -k >/dev/null 2>&1 </dev/null
wine_wait

# Installed again into another folder: the installation moves there, none is left
# without its uninstaller; the PATH and the Start menu follow it.
moved="$drive_c/Tools/ZL-Config"
wine "$setup" /S '/D=C:\Tools\ZL-Config' >"$tmp/setup-move.out" 2>&1 </dev/null
code=$?
wine_wait
check "setup /S /D= into another folder exits with 0, not $code" test "$code" = 0
check "the old folder is gone: $pf" test ! -e "$pf"
left=$(cd "$moved" 2>/dev/null && LC_ALL=C ls | tr '\n' ' ')
check "the new folder holds the installation: $left" test "$left" = "$files"
wine reg query "$key" >"$tmp/key.out" 2>&1 </dev/null
tr -d '\r' <"$tmp/key.out" >"$tmp/key"
check "the uninstall key names the new folder: $(value InstallLocation)" test "$(value InstallLocation)" = 'C:\Tools\ZL-Config'
check "the uninstall key runs the new uninstaller" test "$(value UninstallString)" = '"C:\Tools\ZL-Config\Uninstall.exe"'
check "the PATH names the new folder: $(system_path)" on_path 'C:\Tools\ZL-Config'
check "the PATH names the old folder no more" eval '! on_path "C:\Program Files\ZL-Config"'
check "the Start menu entry starts the moved program" points_to "$link" 'C:\Tools\ZL-Config\zl-config.exe'
check "the guide's Start menu entry follows" points_to "$guide_link" 'C:\Tools\ZL-Config\User guide.html'

# The uninstaller copies itself to the temporary folder, starts the copy and returns.
wine "$moved/Uninstall.exe" /S >"$tmp/uninstall.out" 2>&1 </dev/null
code=$?
wine_wait
check "Uninstall.exe /S exits with 0, not $code" test "$code" = 0
check "folder left behind: $moved" test ! -e "$moved"
check "the folder setup made for it left behind: C:\Tools" test ! -e "$drive_c/Tools"
check "Start menu entry left behind" test ! -e "$link"
check "the guide's Start menu entry left behind" test ! -e "$guide_link"
check "PATH entry left behind: $(system_path)" eval '! system_path | grep -i zl-config >/dev/null'
check "the rest of the PATH stays: $(system_path)" eval "system_path | grep -iF '%SystemRoot%\\system32' >/dev/null"
wine reg query "$key" >"$tmp/key-after.out" 2>&1 </dev/null
check "uninstall key left behind" test $? != 0
wine_wait
left=$(find "$drive_c" -iname '*zl-c*' 2>/dev/null)
check "files left behind: $left" test -z "$left"
left=$(grep -i -n 'zl-config' "$WINEPREFIX/system.reg")
check "machine registry left behind: $left" test -z "$left"

# Setup as a user runs it: Enter on each page (Welcome, the licence, the options, the
# folder), the installation, then the last page, whose "Start ZL-Config" is ticked.
# Each press waits until setup shows another page and has settled on it.
window_look() { import -window "$1" rgb:- 2>/dev/null | md5sum; }
next_page() {  # next_page WINDOW: Enter, then the page changed and still for a moment
    local before now last
    before=$(window_look "$1")
    xdotool key Return
    for _ in $(seq 600); do
        now=$(window_look "$1")
        [ "$now" != "$before" ] && break
        sleep 0.1
    done
    last=
    for _ in $(seq 600); do
        sleep 0.3
        now=$(window_look "$1")
        [ "$now" = "$last" ] && return 0
        last=$now
    done
    return 1
}
wine "$setup" >"$tmp/setup-pages.out" 2>&1 </dev/null &
setup_window=
for _ in $(seq 600); do
    setup_window=$(xdotool search --onlyvisible --name '^ZL-Config Setup$' 2>/dev/null | head -1)
    [ -n "$setup_window" ] && break
    sleep 0.1
done
check "setup shows its first page" test -n "$setup_window"
pages=0
for page in welcome licence options folder completed; do
    next_page "$setup_window" && pages=$((pages + 1))
done
check "setup's pages follow each other on Enter ($pages of 5)" test "$pages" = 5
check "installed page by page" test -f "$pf/zl-config.exe"
xdotool key Return  # Finish, "Start ZL-Config" ticked
check "the last page's Start ZL-Config opens the Login window" login_window_shows
wineserver -k >/dev/null 2>&1 </dev/null
wine_wait
wine "$pf/Uninstall.exe" /S >"$tmp/uninstall-pages.out" 2>&1 </dev/null
wine_wait
check "uninstalled after the installation page by page" test ! -e "$pf"
check "the desktop shortcut of that installation goes with it" test ! -e "$desktop_link"

# Into a folder two levels below one that was there: uninstalling removes the two setup
# made, and keeps the one it found.
mkdir -p "$drive_c/Kept"
wine "$setup" /S '/D=C:\Kept\Deeper\ZL-Config' >"$tmp/setup-deeper.out" 2>&1 </dev/null
code=$?
wine_wait
check "setup /S /D=C:\Kept\Deeper\ZL-Config exits with 0, not $code" test "$code" = 0
wine "$drive_c/Kept/Deeper/ZL-Config/Uninstall.exe" /S >"$tmp/uninstall-deeper.out" 2>&1 </dev/null
wine_wait
check "the folders setup made are gone: $(ls -R "$drive_c/Kept" 2>&1 | tr '\n' ' ')" test ! -e "$drive_c/Kept/Deeper"
check "the folder setup found stays: C:\Kept" test -d "$drive_c/Kept"

echo "windows-install-test: $passed passed, $failures failed"
[ "$failures" = 0 ]
