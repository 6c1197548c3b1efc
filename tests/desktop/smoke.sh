#!/usr/bin/env bash
# Desktop smoke test: opens the game's window on a virtual X display, finds its frame on
# the screen, clicks and drags in it through X (xdotool): the music switch, into the
# sandbox, a key dragged onto the share key; reads the share code from the X clipboard
# (xclip), and checks that the sound it played reached the audio output (SDL's disk driver
# writes the real mix to a file) and that the game saved what was done.
#   usage: smoke.sh TABRILO_EXECUTABLE [OUTPUT_DIR]
set -euo pipefail
exe=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
rm -rf "$out"/shot.png "$out"/audio.raw "$out"/data "$out"/probe

cat > "$out/inside.sh" <<'INNER'
#!/usr/bin/env bash
# Runs on the virtual display: start the window, wait for its frame, screenshot, close.
set -u
exe=$1
out=$2
# Where the buttons and keys lie, asked of the headless driver at the window's size; the
# window's top-left corner is at 50,50 of the screen.
read -r sandbox_x sandbox_y key_x key_y tab_x tab_y share_x share_y < <(
  printf '%s\n' '{"do":"state"}' '{"do":"tap","at":{"button":"sandbox"}}' '{"do":"state"}' \
    '{"do":"tap","at":{"button":"page:2"}}' '{"do":"state"}' '{"do":"quit"}' |
  "$exe" --headless --size 1300x800 --data-dir "$out/probe" | python3 -c '
import json, sys
answers = [json.loads(line) for line in sys.stdin]
home, tray, saved = answers[0], answers[2], answers[4]
def centre(r): return "%d %d" % (50 + r[0] + r[2] / 2, 50 + r[1] + r[3] / 2)
print(centre(home["buttons"]["sandbox"]), centre(tray["slots"]["1"]),
      centre(tray["buttons"]["page:2"]), centre(saved["slots"]["33"]))')
"$exe" --size 1300x800 > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
drawn=0
for _ in $(seq 1 100); do
  sleep 0.2
  kill -0 "$pid" 2>/dev/null || break
  import -window root "$out/shot.png" 2>/dev/null || continue
  colours=$(identify -format %k "$out/shot.png" 2>/dev/null || echo 0)
  if [ "$colours" -gt 20 ]; then drawn=1; break; fi
done
copied=""
if [ "$drawn" = 1 ]; then
  # Let the music play a little, then real X input: a click on the music switch (at the
  # home screen's top right), and into the sandbox, where the key in slot 1 is dragged
  # over the third page's tab, held there until the page turns, and dropped on the share
  # key, which copies its share code.
  sleep 1
  xdotool mousemove 1309 91 click 1
  sleep 0.5
  xdotool mousemove "$sandbox_x" "$sandbox_y" click 1
  sleep 0.5
  xdotool mousemove "$key_x" "$key_y" mousedown 1
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((key_x + (tab_x - key_x) * step / 6)) $((key_y + (tab_y - key_y) * step / 6))
    sleep 0.05
  done
  sleep 0.8
  xdotool mousemove "$share_x" "$share_y"
  sleep 0.2
  xdotool mousemove "$share_x" $((share_y + 2)) mouseup 1
  sleep 0.5
  copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
  # A smaller window: the frame follows the new size.
  xdotool search --name '^Tabrilo$' windowsize 900 700
  sleep 0.7
  import -window root "$out/resized.png" 2>/dev/null
fi
echo "copied=$copied"
kill -TERM "$pid" 2>/dev/null
wait "$pid"
status=$?
echo "drawn=$drawn status=$status"
INNER
chmod +x "$out/inside.sh"

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw"
export TABRILO_DATA_DIR="$out/data"
result=$(xvfb-run -a -s "-screen 0 1400x900x24" "$out/inside.sh" "$exe" "$out")
echo "$result"
fail() { echo "FAIL: $*"; cat "$out/stderr.txt" 2>/dev/null; exit 1; }

[[ $result == *"drawn=1"* ]] || fail "no frame appeared on the display"
[[ $result == *"status=0"* ]] || fail "the window did not close cleanly"
[ ! -s "$out/stdout.txt" ] || fail "the window wrote to standard output"
[[ $result == *"copied=TABRILO1:"* ]] || fail "the share code did not reach the X clipboard"
# What the window saved, as the driver reads it back from the same data directory.
saved=$(printf '%s\n' '{"do":"state"}' '{"do":"quit"}' | "$exe" --headless --data-dir "$out/data")
[[ $saved == *'"mode":"sandbox"'* ]] || fail "the sandbox was not saved: $saved"
[[ $saved == *'"music_on":false'* ]] || fail "the click on the music switch was not saved"

pixel() { convert "$out/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
# The 1300x800 window is centred on the 1400x900 screen: the root shows black around it.
outside=$(pixel 10 10)
inside=$(pixel 60 840)
[[ $outside == "black" || $outside == "srgb(0,0,0)" ]] || fail "outside the window: $outside"
[[ $inside != "black" && $inside != "srgb(0,0,0)" ]] || fail "the window's frame is black"
pixel_of() { convert "$out/resized.png" -format "%[pixel:p{$1,$2}]" info:; }
[[ $(pixel_of 1300 800) == "srgb(0,0,0)" ]] || fail "the window did not shrink"
inside_resized=$(pixel_of 60 740)
[[ $inside_resized == "$inside" ]] || fail "the resized frame shows $inside_resized at its corner"

# The music loop (an Ogg clip decoded and resampled by the game) must be in the mix.
[ -s "$out/audio.raw" ] || fail "no audio was written"
peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$out/audio.raw" -n stat 2>&1 |
  awk '/Maximum amplitude/ {print $3}')
awk -v p="$peak" 'BEGIN { exit !(p > 0.02) }' || fail "the audio is silent (peak $peak)"
echo "ok: frame drawn, outside $outside, inside $inside, audio peak $peak"
