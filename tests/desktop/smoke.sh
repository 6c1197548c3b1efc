#!/usr/bin/env bash
# Desktop smoke test: opens the game's window on a virtual X display, finds its frame on
# the screen, clicks and types into it through X (xdotool), reads what it copied from the
# X clipboard (xclip), and checks that the sound it played reached the audio output (SDL's
# disk driver writes the real mix to a file).
#   usage: smoke.sh TABRILO_EXECUTABLE [OUTPUT_DIR]
set -euo pipefail
exe=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
rm -f "$out"/shot.png "$out"/audio.raw

cat > "$out/inside.sh" <<'INNER'
#!/usr/bin/env bash
# Runs on the virtual display: start the window, wait for its frame, screenshot, close.
set -u
exe=$1
out=$2
"$exe" --size 1300x800 > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
drawn=0
for _ in $(seq 1 100); do
  sleep 0.2
  kill -0 "$pid" 2>/dev/null || break
  import -window root "$out/shot.png" 2>/dev/null || continue
  colours=$(identify -format %k "$out/shot.png" 2>/dev/null || echo 0)
  if [ "$colours" -gt 200 ]; then drawn=1; break; fi
done
copied=""
if [ "$drawn" = 1 ]; then
  # Let the music play a little, then real X input: a click on the music button (the
  # window's top-left corner is at 50,50) and Ctrl+C, which copies a line about the block.
  sleep 1
  xdotool mousemove 161 87 click 1
  sleep 0.5
  xdotool key ctrl+c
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
[ -s "$out/data/tabrilo-demo.save" ] || fail "the click on the music button was not saved"
[[ $result == *"copied=Tabrilo demo block at "* ]] || fail "Ctrl+C did not reach the X clipboard"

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
