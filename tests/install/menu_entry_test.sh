#!/usr/bin/env bash
# The game started as a desktop menu starts it: the installed desktop entry's command run
# from another folder with the prefix's bin/ on PATH opens a window whose class is the
# entry's id (so the desktop ties the window to the entry and its icon), which closes
# cleanly.
#   usage: menu_entry_test.sh BUILD_DIR APP_ID CMAKE
set -euo pipefail
build=$1 id=$2 cmake=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
command=$(sed -n 's/^Exec=//p' "$work/prefix/share/applications/$id.desktop")
mkdir "$work/elsewhere"

cat > "$work/inside.sh" <<'INNER'
#!/usr/bin/env bash
# On the virtual display: start the entry's command, wait for its window, close it.
set -u
command=$1 id=$2 work=$3
cd "$work/elsewhere"
env -u TABRILO_ASSETS PATH="$work/prefix/bin:$PATH" TABRILO_DATA_DIR="$work/data" \
  SDL_AUDIODRIVER=dummy $command 2>"$work/stderr.txt" &
pid=$!
window=$(timeout 20 xdotool search --sync --class "^${id//./\\.}\$" | head -n 1)
if [ -z "$window" ]; then
  echo "FAIL: no window of class $id; the game said: $(cat "$work/stderr.txt")" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || { echo "FAIL: the game ended with $status" >&2; exit 1; }
echo "window $window of class $id, closed cleanly"
INNER
xvfb-run -a -s "-screen 0 1400x900x24" bash "$work/inside.sh" "$command" "$id" "$work"
