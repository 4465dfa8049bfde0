#!/usr/bin/env bash
# The running application's footprint, measured from outside on a virtual
# desktop of its own (Xvfb, openbox, trayer, a private session bus) and a
# home of its own:
#
# 1. resident memory once it shows a folder of 10,000 items in the list
#    view, with what takes it (the heap and other private memory, the
#    libraries and fonts mapped from files, the largest mappings);
# 2. hidden (the global shortcut hides it) and idle for IDLE_SECONDS
#    (180 unless set): the process's CPU time over that span, its
#    wake-ups (voluntary context switches of every thread) and the
#    main thread's returns from poll, which each timer firing would be.
#
# Usage: bench/shell_footprint.sh [build folder, build-release by default]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-release}
app=$build/src/shell/Quaddle
idle=${IDLE_SECONDS:-180}
[[ -x "$app" ]] || { echo "no application at $app; build the target quaddle-app" >&2; exit 1; }

work=$(mktemp -d /tmp/quaddle-footprint-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME/Big" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
(cd "$HOME/Big" && seq -f "item %05g.txt" 1 10000 | xargs -d '\n' touch)

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
pids+=("$(sed -n 2p <<<"$bus")")
openbox >/dev/null 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
pids+=($!)
sleep 1

"$app" "$HOME/Big" >"$work/app.log" 2>&1 &
pid=$!
pids+=($pid)
sleep 4
# The list view: Command-2 in the browser.
xdotool search --sync --onlyvisible --class Quaddle windowactivate --sync 2>/dev/null || true
xdotool key ctrl+2
sleep 3
[[ -n "${SCREENSHOT:-}" ]] && import -window root "$SCREENSHOT"

kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$pid/$2"; }
echo "Resident memory with the browser on 10,000 items in the list view:"
printf '  VmRSS %6d KiB   (RssAnon %d KiB, RssFile %d KiB, RssShmem %d KiB)\n' \
  "$(kib VmRSS status)" "$(kib RssAnon status)" "$(kib RssFile status)" "$(kib RssShmem status)"
echo "  largest mappings by resident size (KiB):"
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "" ? "[anonymous]" : $6) }
     /^Rss:/ { rss[name] += $2 }
     END { for (n in rss) printf "    %8d  %s\n", rss[n], n }' "/proc/$pid/smaps" \
  | sort -rn | head -12

# Hidden and idle.
xdotool key ctrl+alt+super+p
sleep 2
visible=$(xdotool search --onlyvisible --class Quaddle 2>/dev/null | wc -l || true)
# The CPU time of every thread, in clock ticks, and the main thread's
# wake-ups (each return from a wait is one voluntary context switch).
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/task/$pid/status"; }
threads() { ls "/proc/$pid/task" | wc -l; }
ticks=$(getconf CLK_TCK)
cpu0=$(cpu); wake0=$(wakeups); threads0=$(threads)
timeout "$idle" strace -qq -p "$pid" -e trace=poll,ppoll -e signal=none -o "$work/polls" \
  2>/dev/null || true
cpu1=$(cpu); wake1=$(wakeups); threads1=$(threads)
# The first line is the wait under way when the trace began.
returns=$(( $(grep -c 'poll' "$work/polls" || true) - 1 ))
echo "Hidden (windows still visible: $visible, the tray icon among them) and idle for ${idle} s:"
awk -v a="$cpu0" -v b="$cpu1" -v t="$ticks" -v s="$idle" \
  'BEGIN { printf "  CPU time %.2f s (%.4f%% of one core; the clock counts in 1/%d s)\n",
           (b - a) / t, 100 * (b - a) / t / s, t }'
echo "  the main thread's wake-ups: $((wake1 - wake0)); its returns from poll: $returns"
echo "  threads at the start and the end: $threads0, $threads1"
echo "  the main thread's waits (poll's timeout in ms, -1 for none):"
{ grep -oE 'poll\(\[[^]]*\], [0-9]+, [-0-9]+' "$work/polls" | awk -F', ' '{ print $NF }' || true; } \
  | sort | uniq -c | sort -rn | head -8 | sed 's/^/    /'
