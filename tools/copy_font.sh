#!/usr/bin/env bash
# Copies the game's one font and its licence from Debian's fonts-dejavu-core into assets/.
set -euo pipefail
cd "$(dirname "$0")/.."

font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
licence=/usr/share/doc/fonts-dejavu-core/copyright
for f in "$font" "$licence"; do
  [ -r "$f" ] || { echo "copy_font.sh: $f is missing; run scripts/deps" >&2; exit 1; }
done
mkdir -p assets
cp "$font" assets/DejaVuSans.ttf
cp "$licence" assets/DejaVuSans-LICENSE.txt
echo "assets/DejaVuSans.ttf and assets/DejaVuSans-LICENSE.txt copied"
