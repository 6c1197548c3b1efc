#!/usr/bin/env bash
# The music switch in the desktop window, heard in the real mix (SDL's disk driver writes
# it to a file): with the music stored off the window starts silent; a click on the
# switch starts the loop, a second click stops it, and the flag is saved each time.
#   usage: sound_desktop.sh TABRILO_EXECUTABLE [OUTPUT_DIR]
set -euo pipefail
exe=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
rm -rf "$out"/data "$out"/audio.raw "$out"/marks.txt "$out"/shot.png
fail() { echo "FAIL: $*"; cat "$out/stderr.txt" 2>/dev/null; exit 1; }

# The music switched off and saved, through the headless driver.
state=$(printf '%s\n' '{"do":"tap","at":{"button":"music"}}' '{"do":"state"}' '{"do":"quit"}' |
  "$exe" --headless --size 1300x800 --data-dir "$out/data" | sed -n 2p)
[[ $state == *'"music_on":false'* ]] || fail "the driver did not switch the music off: $state"

cat > "$out/inside.sh" <<'INNER'
#!/usr/bin/env bash
# On the virtual display: start the window, wait for its frame, click the music switch
# twice, noting how much audio had been written at each click.
set -u
exe=$1
out=$2
"$exe" --size 1300x800 --data-dir "$out/data" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
drawn=0
for _ in $(seq 1 100); do
  sleep 0.2
  kill -0 "$pid" 2>/dev/null || break
  import -window root "$out/shot.png" 2>/dev/null || continue
  colours=$(identify -format %k "$out/shot.png" 2>/dev/null || echo 0)
  if [ "$colours" -gt 20 ]; then drawn=1; break; fi
done
written() { stat -c %s "$out/audio.raw" 2>/dev/null || echo 0; }
# Whether the mix holds sound after byte $1 (the loop may take a while to decode).
loud_after() {
  python3 -c 'import array, sys
a = array.array("h"); a.frombytes(open(sys.argv[1], "rb").read()[int(sys.argv[2]) & ~1:])
sys.exit(0 if any(abs(s) > 600 for s in a) else 1)' "$out/audio.raw" "$1"
}
if [ "$drawn" = 1 ]; then
  # The 1300x800 window is centred on the 1400x900 screen; the switch is at its top right.
  sleep 1.5
  on=$(written)
  echo "on $on" >> "$out/marks.txt"
  xdotool mousemove 1309 91 click 1
  for _ in $(seq 1 100); do
    loud_after "$on" && break
    sleep 0.2
  done
  sleep 0.5
  off=$(written)
  echo "off $off" >> "$out/marks.txt"
  xdotool mousemove 1309 91 click 1
  # A second and a half of the mix after the second click (44100 Hz, 4 bytes a frame).
  for _ in $(seq 1 100); do
    [ "$(written)" -gt $((off + 264600)) ] && break
    sleep 0.2
  done
fi
kill -TERM "$pid" 2>/dev/null
wait "$pid"
echo "drawn=$drawn status=$?"
INNER
chmod +x "$out/inside.sh"

result=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" \
  xvfb-run -a -s "-screen 0 1400x900x24" "$out/inside.sh" "$exe" "$out")
echo "$result"
[[ $result == *"drawn=1"* ]] || fail "no frame appeared on the display"
[[ $result == *"status=0"* ]] || fail "the window did not close cleanly"
[ -s "$out/audio.raw" ] || fail "no audio was written"

# The mix is 44100 Hz stereo 16-bit. Silent up to the first click; the loop between the
# clicks; silent over the last half second, a second after the second click.
python3 - "$out/audio.raw" "$out/marks.txt" <<'CHECK' || fail "the music did not follow the switch"
import array, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    data = f.read()
samples.frombytes(data[: len(data) & ~1])
marks = dict(line.split() for line in open(sys.argv[2]))
on, off = int(marks["on"]) // 2, int(marks["off"]) // 2
second = 44100 * 2  # one second of stereo samples
def peak(a, b):
    return max((abs(s) for s in samples[a:b]), default=0) / 32768
last = max(off + second, len(samples) - second // 2)
before, between, after = peak(0, on), peak(on, off), peak(last, len(samples))
print(f"peaks: before {before:.4f}, between {between:.4f}, last half second {after:.4f}")
ok = on > 0 and before == 0 and between > 0.02 and after == 0 and len(samples) - last > second // 4
sys.exit(0 if ok else 1)
CHECK

saved=$(printf '%s\n' '{"do":"state"}' '{"do":"quit"}' | "$exe" --headless --data-dir "$out/data")
[[ $saved == *'"music_on":false'* ]] || fail "the second click was not saved: $saved"
echo "ok: the music followed the switch"
