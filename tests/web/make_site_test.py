"""The site folder (web/make_site.py): the build's hash in the page and the worker, every
file listed with its SHA-256, compressed copies equal to their files, nothing stale."""
import gzip
import hashlib
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / 'web'))
import make_site  # noqa: E402

BROTLI = shutil.which('brotli')
ICONS = ['tabrilo-192.png', 'tabrilo-512.png', 'tabrilo-maskable-192.png',
         'tabrilo-maskable-512.png']


def build_of(text, marker):
    """The JSON object written in after `marker` in a stamped file."""
    start = text.index(marker) + len(marker)
    return json.JSONDecoder().raw_decode(text[start:].lstrip())[0]


class MakeSiteTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        base = pathlib.Path(self.folder.name)
        self.game, self.icons = base / 'game', base / 'icons'
        self.game.mkdir()
        self.icons.mkdir()
        (self.game / 'tabrilo.js').write_text('var Module = Module || {};\n' * 200)
        (self.game / 'tabrilo.wasm').write_bytes(b'\0asm' + bytes(range(256)) * 40)
        (self.game / 'tabrilo.data').write_bytes(b'font and pictures ' * 300)
        for name in ICONS:
            (self.icons / name).write_bytes(b'\x89PNG ' + name.encode())

    def tearDown(self):
        self.folder.cleanup()

    def make(self, out, page=ROOT / 'web'):
        args = ['--game', str(self.game), '--page', str(page), '--icons', str(self.icons),
                '--out', str(out)]
        if BROTLI:
            args += ['--brotli', BROTLI]
        return make_site.main(args)

    def site(self, name):
        out = pathlib.Path(self.folder.name) / name
        self.assertEqual(self.make(out), 0)
        return out

    def test_the_page_and_worker_name_the_build_and_list_every_file_by_its_hash(self):
        out = self.site('site')
        html = (out / 'index.html').read_text()
        page = build_of(html, 'var BUILD =')
        worker = build_of((out / 'sw.js').read_text(), 'const BUILD =')
        self.assertEqual(page['id'], worker['id'])
        self.assertIn(f'host.js?v={page["id"]}', html)
        self.assertNotIn('@BUILD', html)
        self.assertNotIn('src="loader.js"', html)
        self.assertEqual(page['sizes'], {name: (self.game / name).stat().st_size
                                         for name in make_site.GAME_FILES})
        served = sorted(str(p.relative_to(out)) for p in out.rglob('*')
                        if p.is_file() and p.suffix not in ('.gz', '.br') and p.name != 'sw.js')
        # Every file but the install icons the page itself does not show.
        shown = [name for name in served
                 if not name.startswith('icons/') or f'href="{name}"' in html]
        self.assertIn('icons/tabrilo-192.png', shown)
        self.assertIn('icons/tabrilo-512.png', served)
        self.assertEqual(sorted(worker['files']), shown)
        for name, digest in worker['files'].items():
            self.assertEqual(hashlib.sha256((out / name).read_bytes()).hexdigest(), digest, name)

    def test_the_same_files_give_the_same_build_and_any_change_a_new_one(self):
        first = build_of((self.site('a') / 'sw.js').read_text(), 'const BUILD =')['id']
        again = build_of((self.site('b') / 'sw.js').read_text(), 'const BUILD =')['id']
        self.assertEqual(first, again)
        self.assertEqual((pathlib.Path(self.folder.name) / 'a' / 'index.html').read_bytes(),
                         (pathlib.Path(self.folder.name) / 'b' / 'index.html').read_bytes())
        (self.icons / 'tabrilo-512.png').write_bytes(b'\x89PNG another drawing')
        changed = build_of((self.site('c') / 'sw.js').read_text(), 'const BUILD =')['id']
        self.assertNotEqual(changed, first)

    def test_each_compressed_copy_holds_its_file(self):
        out = self.site('site')
        copies = sorted(p for p in out.rglob('*') if p.suffix in ('.gz', '.br'))
        self.assertIn(out / 'tabrilo.wasm.gz', copies)
        for copy in copies:
            original = copy.with_suffix('').read_bytes()
            if copy.suffix == '.gz':
                unpacked = gzip.decompress(copy.read_bytes())
            else:
                unpacked = subprocess.run([BROTLI, '-d', '-c', str(copy)], check=True,
                                          capture_output=True).stdout
            self.assertEqual(unpacked, original, copy.name)
        if BROTLI:
            self.assertIn(out / 'tabrilo.wasm.br', copies)
        # Pictures are compressed already.
        self.assertFalse(list(out.rglob('*.png.*')))

    def test_files_of_an_earlier_build_are_removed_or_replaced(self):
        out = pathlib.Path(self.folder.name) / 'site'
        (out / 'icons').mkdir(parents=True)
        (out / 'old.js').write_text('old')
        (out / 'icons' / 'tabrilo-64.png').write_text('old')
        (out / 'tabrilo.js.gz').write_bytes(gzip.compress(b'the game of an earlier build'))
        self.assertEqual(self.make(out), 0)
        self.assertEqual(gzip.decompress((out / 'tabrilo.js.gz').read_bytes()),
                         (self.game / 'tabrilo.js').read_bytes())
        self.assertFalse((out / 'old.js').exists())
        self.assertFalse((out / 'icons' / 'tabrilo-64.png').exists())
        self.assertTrue((out / 'icons' / 'tabrilo-192.png').exists())

    def test_a_missing_icon_or_game_file_is_refused_before_anything_is_written(self):
        for missing in [self.icons / 'tabrilo-maskable-512.png', self.game / 'tabrilo.data']:
            with self.subTest(missing=missing.name):
                kept = missing.read_bytes()
                missing.unlink()
                out = pathlib.Path(self.folder.name) / ('out-' + missing.name)
                self.assertEqual(self.make(out), 1)
                self.assertFalse(out.exists())
                missing.write_bytes(kept)


if __name__ == '__main__':
    unittest.main()
