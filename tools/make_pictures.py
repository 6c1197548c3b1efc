#!/usr/bin/env python3
"""Writes the five material pictures in assets/materials/ (engine, carriage, coupler,
wheel, cargo) as SVG.

The game stacks them: the engine and carriage bodies fill a square cell and leave the
bottom free for the wheels, which are drawn on top and spun; cargo items are drawn over
the carriage's window band, one per unit. The layer boxes used below (in cell units of
100) are those the material catalog places them in:

  engine:   wheels at (12, 72) and (64, 72), 28 square
  carriage: wheels at (10, 74) and (66, 74), 25 square; cargo i at (14 + 12 i, 41), 10 x 21

Each picture's viewBox has the shape of the box it is stretched over, so nothing is
letterboxed. Flat colours and one thick round-jointed outline keep them readable from
24 px to 200 px.

Usage: tools/make_pictures.py [output folder, default assets/materials]
"""

import os
import sys

INK = "#26474e"
CORAL = "#e8735f"
CORAL_DARK = "#c9574a"
TEAL = "#4a9bb5"
GLASS = "#dff3f6"
AMBER = "#ffce89"
AMBER_DARK = "#e8a45a"
PAPER = "#fffdf5"
SAGE = "#9fcfa9"
SAGE_DARK = "#74ad82"
OUTLINE = 4  # outline width in cell units of 100


def svg(view_w, view_h, body):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{view_w * 2}" height="{view_h * 2}" '
        f'viewBox="0 0 {view_w} {view_h}">\n'
        f'<g stroke="{INK}" stroke-width="{OUTLINE}" stroke-linejoin="round" stroke-linecap="round">\n'
        f"{body}</g>\n</svg>\n"
    )


def engine():
    """A small steam engine facing right (it leads the train): cab at the back, boiler and
    chimney in front. Its frame stops above the wheel centres; the wheels go on top."""
    return svg(100, 100, f"""\
<rect x="40" y="44" width="50" height="32" rx="11" fill="{CORAL}"/>
<rect x="50" y="44" width="5" height="32" fill="{AMBER}" stroke="none"/>
<rect x="72" y="44" width="5" height="32" fill="{AMBER}" stroke="none"/>
<rect x="40" y="44" width="50" height="32" rx="11" fill="none"/>
<path d="M 56 44 a 7 7 0 0 1 14 0 z" fill="{AMBER}"/>
<path d="M 74 44 L 72 28 L 90 28 L 88 44 z" fill="{INK}"/>
<rect x="69" y="20" width="24" height="9" rx="4" fill="{INK}"/>
<rect x="8" y="28" width="36" height="50" rx="6" fill="{TEAL}"/>
<rect x="15" y="36" width="22" height="18" rx="4" fill="{GLASS}"/>
<path d="M 3 30 L 8 18 L 44 18 L 49 30 z" fill="{INK}"/>
<rect x="4" y="72" width="90" height="10" rx="4" fill="{INK}"/>
<path d="M 90 68 L 99 84 L 88 84 z" fill="{AMBER_DARK}"/>
<circle cx="90" cy="60" r="4" fill="{AMBER}"/>
""")


def carriage():
    """A box car with a pale window band where the cargo items stand, couplings at both ends
    and a frame that stops above the wheel centres."""
    return svg(100, 100, f"""\
<rect x="0" y="70" width="100" height="6" rx="3" fill="{INK}"/>
<rect x="6" y="26" width="88" height="52" rx="8" fill="{SAGE}"/>
<rect x="10" y="37" width="80" height="29" rx="5" fill="{PAPER}"/>
<path d="M 3 28 Q 50 10 97 28 z" fill="{SAGE_DARK}"/>
<rect x="8" y="76" width="84" height="8" rx="4" fill="{INK}"/>
""")


def coupler():
    """A drawbar with two interlocked links, at the height of the cars' couplings, reaching
    both sides so that it joins the cars beside it."""
    return svg(100, 100, f"""\
<rect x="0" y="67" width="100" height="8" rx="4" fill="{INK}"/>
<rect x="18" y="58" width="36" height="26" rx="13" fill="none" stroke="{INK}" stroke-width="9"/>
<rect x="46" y="58" width="36" height="26" rx="13" fill="none" stroke="{INK}" stroke-width="9"/>
<rect x="18" y="58" width="36" height="26" rx="13" fill="none" stroke="{AMBER}" stroke-width="3.5"/>
<rect x="46" y="58" width="36" height="26" rx="13" fill="none" stroke="{AMBER}" stroke-width="3.5"/>
<rect x="6" y="60" width="8" height="22" rx="3" fill="{CORAL}"/>
<rect x="86" y="60" width="8" height="22" rx="3" fill="{CORAL}"/>
""")


def wheel():
    """A round wheel centred in its square, so that it spins in place: a thick tyre, six
    spokes (the turning shows) and a hub."""
    spokes = "".join(
        f'<line x1="50" y1="50" x2="{x:.2f}" y2="{y:.2f}"/>\n'
        for x, y in (
            (50 + 30 * c, 50 + 30 * s)
            for c, s in ((1, 0), (0.5, 0.866025), (-0.5, 0.866025), (-1, 0),
                         (-0.5, -0.866025), (0.5, -0.866025))
        )
    )
    return svg(100, 100, f"""\
<circle cx="50" cy="50" r="42" fill="{AMBER}" stroke-width="14"/>
<g stroke-width="9">
{spokes}</g>
<circle cx="50" cy="50" r="11" fill="{CORAL}" stroke-width="6"/>
""")


def cargo():
    """One cargo item: a tall crate with two bands, shaped like the 10 x 21 box it fills."""
    return svg(40, 84, f"""\
<rect x="4" y="4" width="32" height="76" rx="7" fill="{CORAL}"/>
<line x1="5" y1="28" x2="35" y2="28"/>
<line x1="5" y1="56" x2="35" y2="56"/>
<rect x="10" y="10" width="6" height="12" rx="3" fill="{PAPER}" stroke="none" opacity="0.7"/>
""")


PICTURES = {
    "engine.svg": engine,
    "carriage.svg": carriage,
    "coupler.svg": coupler,
    "wheel.svg": wheel,
    "cargo.svg": cargo,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "materials")
    os.makedirs(out, exist_ok=True)
    for name, make in PICTURES.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(make())
        print(name)


if __name__ == "__main__":
    main()
