"""The web page's font, cut to the characters the game can show (tools/font_subset.py)."""
import json
import pathlib
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / 'tools'))
import font_subset  # noqa: E402

FONT = ROOT / 'assets' / 'DejaVuSans.ttf'


class StringLiteralsTest(unittest.TestCase):
    def test_every_form_of_literal_is_decoded_and_nothing_else_is_read(self):
        source = r'''
        // a comment with "quotes" and ·
        /* a block with "a string" · */
        auto a = "\u2212";
        auto b = "\xC3\x97";
        auto c = u8"÷";
        auto d = R"x(✓ "inside" )x";
        auto e = "tab\tend" "\"q\"";
        char f = '"';
        int g = 1'000'000;
        auto h = "\U0001F600" "\101";
        auto i = u8R"(↻)";
        '''
        self.assertEqual(font_subset.string_literals(source),
                         ['−', '×', '÷', '✓ "inside" ', 'tab\tend', '"q"', '😀', 'A', '↻'])

    def test_data_strings_include_keys_and_nested_values(self):
        doc = json.loads('{"a": ["x", {"ü": "→"}], "n": 3}')
        self.assertEqual(sorted(font_subset.json_strings(doc)), ['a', 'n', 'x', 'ü', '→'])


class GameFontTest(unittest.TestCase):
    def test_the_cut_font_has_every_character_of_the_code_and_the_data(self):
        wanted = set()
        for path in sorted((ROOT / 'assets').rglob('*.json')):
            for text in font_subset.json_strings(json.loads(path.read_text(encoding='utf-8'))):
                wanted.update(text)
        for path in sorted((ROOT / 'src').rglob('*')):
            if path.suffix in ('.cpp', '.h'):
                for literal in font_subset.string_literals(path.read_text(encoding='utf-8')):
                    wanted.update(literal)
        wanted = {c for c in wanted if c.isprintable()}
        # The signs the game cannot do without, as a check on the walk itself.
        self.assertTrue({'+', '−', '×', '÷', '0', '9'} <= wanted)

        with tempfile.TemporaryDirectory() as folder:
            out = pathlib.Path(folder) / 'web.ttf'
            code = font_subset.main([str(FONT), str(out), '--code', str(ROOT / 'src'),
                                     '--data', str(ROOT / 'assets')])
            self.assertEqual(code, 0)
            cmap = TTFont(out).getBestCmap()
            missing = sorted(f'U+{ord(c):04X} {c}' for c in wanted if ord(c) not in cmap)
            self.assertEqual(missing, [], 'characters the game can show but the font lacks')
            self.assertTrue(all(ord(c) in cmap for c in font_subset.ASCII))
            # Really cut: far smaller, without the scripts the game never writes.
            self.assertLess(out.stat().st_size, FONT.stat().st_size / 10)
            self.assertNotIn(ord('Ж'), cmap)
            self.assertIn(ord('Ж'), TTFont(FONT).getBestCmap())

    def test_an_unreadable_data_file_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            data = pathlib.Path(folder) / 'data'
            data.mkdir()
            (data / 'broken.json').write_text('{"a": ', encoding='utf-8')
            out = pathlib.Path(folder) / 'web.ttf'
            code = font_subset.main([str(FONT), str(out), '--data', str(data)])
            self.assertEqual(code, 1)
            self.assertFalse(out.exists())


if __name__ == '__main__':
    unittest.main()
