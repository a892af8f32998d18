# Shared by scripts/measure-startup and scripts/bench-startup (sourced, not
# run): a private X server with a window manager, and the measurement of one
# program's start.

# Starts Xvfb on a free display (:70..:89) with openbox and exports DISPLAY;
# WORK is a scratch folder. Both go away when the calling script ends.
start_private_x() {
  WORK=$(mktemp -d)
  local n
  DISPLAY_NUM=
  for n in $(seq 70 89); do
    if [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ]; then DISPLAY_NUM=$n; break; fi
  done
  if [ -z "$DISPLAY_NUM" ]; then echo "no free X display among :70..:89" >&2; exit 1; fi
  Xvfb ":$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill $WM_PID $XVFB_PID 2>/dev/null; rm -rf "$WORK"' EXIT
  export DISPLAY=":$DISPLAY_NUM" XDG_RUNTIME_DIR="$WORK/run" SDL_AUDIODRIVER=dummy
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  mkdir -m 700 "$WORK/run"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  XDG_CONFIG_HOME="$WORK/openbox" openbox >/dev/null 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
}

# A settings folder in which the first start is done, so the game maps its
# window without the rules box. Prints its path.
settings_done() {
  local config
  config=$(mktemp -d -p "$WORK" config.XXXX)
  mkdir -p "$config/Tavmir软件"
  printf '[General]\n%%U7B2C%%U4E00%%U6B21%%U542F%%U52A8=假\n' > "$config/Tavmir软件/TavmirQuenda.conf"
  echo "$config"
}

# measure_start <window name> <command...>: starts the command and waits for
# its window to map. Sets MAP_MS (start to mapped), LIBS (shared libraries
# loaded when mapped), RSS_KIB (resident memory 2 s after mapping), WID and
# PID (left running). The map is read from X events by map_time, which must
# be built (MAP_TIME: its path): looking with xdotool would run beside the
# start it times and miss the map by tens of milliseconds.
measure_start() {
  local name=$1 config start watcher mapped
  shift
  config=$(settings_done)
  "$MAP_TIME" > "$WORK/mapped" &
  watcher=$!
  until [ -s "$WORK/mapped" ]; do
    kill -0 "$watcher" 2>/dev/null || { echo "map_time could not watch the display" >&2; exit 1; }
    sleep 0.005
  done
  start=${EPOCHREALTIME/./}
  XDG_CONFIG_HOME=$config "$@" >>"$WORK/output.log" 2>&1 &
  PID=$!
  if ! wait "$watcher"; then echo "$* mapped no window" >&2; exit 1; fi
  mapped=$(tail -n 1 "$WORK/mapped")
  MAP_MS=$(awk -v us=$((mapped - start)) 'BEGIN {printf "%.1f", us / 1000}')
  LIBS=$(awk '$6 ~ /\.so($|\.)/ {print $6}' "/proc/$PID/maps" | sort -u | wc -l)
  WID=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1)
  sleep 2
  RSS_KIB=$(awk '/VmRSS/ {print $2}' "/proc/$PID/status")
}

# Percent of one core the process used over the next 10 s.
idle_cpu() {
  local before after
  ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
  before=$(ticks "$1"); sleep 10; after=$(ticks "$1")
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", 100 * t / hz / 10}'
}

end_process() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null || true; }

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
