#!/usr/bin/env bash
# The music switch in the desktop window, heard in the real mix (SDL's disk driver writes
# it to a file): with the music stored off the window starts silent; a click on the
# switch starts the loop, a second click stops it, and the flag is saved each time. Then,
# the music off, the two blocks of "1 + 1" are joined with the mouse: the new result's
# chime is heard together with the melody, not cut off by it.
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

# Where to click and drag in the 1300x800 window, from the driver at the same size: the
# challenges button at home, the "1 + 1" card on the map, the two blocks of "1 + 1".
printf '%s\n' '{"do":"state"}' '{"do":"tap","at":{"button":"challenges"}}' '{"do":"state"}' \
  '{"do":"tap","at":{"button":"addition"}}' '{"do":"state"}' '{"do":"quit"}' |
  "$exe" --headless --size 1300x800 --data-dir "$(mktemp -d)" > "$out/places.jsonl"
python3 - "$out/places.jsonl" > "$out/places.txt" <<'PLACES'
import json, sys
home, chart, play = [json.loads(l) for l in open(sys.argv[1]) if '"buttons"' in l]
mid = lambda r: (r[0] + r[2] / 2, r[1] + r[3] / 2)
left, right = (mid(root["bodies"][0]["rect"]) for root in play["roots"])
at = {"challenges": mid(home["buttons"]["challenges"]), "card": mid(chart["buttons"]["addition"]),
      "block": left, "beside": (right[0] - play["scale_px"], right[1])}
# The window is centred on the 1400x900 screen.
for name, (x, y) in at.items():
    print(name, round(x + 50), round(y + 50))
PLACES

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
  # To "1 + 1", and the left block held beside the right one (the snap sounds), then let go.
  place() { grep "^$1 " "$out/places.txt" | cut -d' ' -f2-; }
  xdotool mousemove $(place challenges) click 1
  sleep 0.8
  xdotool mousemove $(place card) click 1
  sleep 1.0
  read -r bx by <<< "$(place block)"
  read -r tx ty <<< "$(place beside)"
  xdotool mousemove "$bx" "$by" mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((bx + (tx - bx) * i / 8)) $((by + (ty - by) * i / 8))
    sleep 0.03
  done
  sleep 0.6
  echo "release $(written)" >> "$out/marks.txt"
  xdotool mouseup 1
  for _ in $(seq 1 100); do
    [ "$(written)" -gt $(($(grep release "$out/marks.txt" | cut -d' ' -f2) + 264600)) ] && break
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
# clicks; silent from a second after the second click until the game is left.
python3 - "$out/audio.raw" "$out/marks.txt" <<'CHECK' || fail "the music did not follow the switch"
import array, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    data = f.read()
samples.frombytes(data[: len(data) & ~1])
marks = dict(line.split() for line in open(sys.argv[2]))
on, off = int(marks["on"]) // 2, int(marks["off"]) // 2
release = int(marks.get("release", len(data))) // 2
second = 44100 * 2  # one second of stereo samples
def peak(a, b):
    return max((abs(s) for s in samples[a:b]), default=0) / 32768
quiet = off + second
before, between, after = peak(0, on), peak(on, off), peak(quiet, release - second)
print(f"peaks: before {before:.4f}, between {between:.4f}, after the switch {after:.4f}")
ok = on > 0 and before == 0 and between > 0.02 and after == 0 and release - second - quiet > second // 4
sys.exit(0 if ok else 1)
CHECK

# After the release, the new result's chime (C6 of the retain clip at its pitch for the
# value 2, 1 + 0.16 ln 3) sounds with the melody, whose bells lie between C5 and A5 and four
# times higher: the chime's frequency stands out in the mix only when it is heard.
python3 - "$out/audio.raw" "$out/marks.txt" <<'CHECK' || fail "the new result's chime was not heard with its melody"
import array, math, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    data = f.read()
samples.frombytes(data[: len(data) & ~1])
marks = dict(line.split() for line in open(sys.argv[2]))
release = int(marks["release"]) // 4  # in frames
mono = [(samples[2 * k] + samples[2 * k + 1]) / 65536 for k in range(release, len(samples) // 2)]
rate = 44100
def power(block, hz):  # Goertzel: the power of one frequency in a block, per sample
    w = 2 * math.cos(2 * math.pi * hz / rate)
    a = b = 0.0
    for x in block:
        a, b = x + w * a - b, a
    return (a * a + b * b - w * a * b) / len(block) ** 2
chime = 1046.5 * (1 + 0.16 * math.log(3))
window = rate // 10
blocks = [mono[k:k + window] for k in range(0, min(len(mono), rate) - window, window // 2)]
melody = max(max(power(b, 523.25 * 2 ** (d / 12)) for d in (0, 2, 4, 7, 9)) for b in blocks)
heard = max(power(b, chime) for b in blocks)
print(f"after the release: chime {heard:.2e}, strongest bell {melody:.2e}")
sys.exit(0 if melody > 0 and heard > 0.05 * melody else 1)
CHECK

saved=$(printf '%s\n' '{"do":"state"}' '{"do":"quit"}' | "$exe" --headless --data-dir "$out/data")
[[ $saved == *'"music_on":false'* ]] || fail "the second click was not saved: $saved"
echo "ok: the music followed the switch"
