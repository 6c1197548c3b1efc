"""The page's server (web/serve.py): precompressed copies, types, caching, the worker's scope."""
import gzip
import http.client
import pathlib
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

ROOT = pathlib.Path(__file__).resolve().parents[2]
SERVER = ROOT / 'web' / 'serve.py'


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        site = pathlib.Path(cls.folder.name)
        files = {
            'index.html': b'<!doctype html>page',
            'index.html.gz': gzip.compress(b'<!doctype html>page'),
            'game.wasm': b'\0asm-raw',
            'game.wasm.gz': b'gzip-copy',
            'game.wasm.br': b'brotli-copy',
            'notes.txt': b'plain',
            'sw.js': b'// worker',
            'manifest.webmanifest': b'{}',
        }
        for name, data in files.items():
            (site / name).write_bytes(data)
        cls.files = files
        cls.server = subprocess.Popen([sys.executable, str(SERVER), str(site), '--port', '0',
                                       '--quiet'], stdout=subprocess.PIPE, text=True)
        url = urllib.parse.urlsplit(cls.server.stdout.readline().strip())
        cls.host, cls.port = url.hostname, url.port

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.folder.cleanup()

    def get(self, path, **headers):
        connection = http.client.HTTPConnection(self.host, self.port, timeout=10)
        connection.request('GET', path, headers=headers)
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response, body

    def test_the_best_copy_the_browser_takes_goes_out_with_its_encoding_and_type(self):
        cases = [
            # path, Accept-Encoding, Content-Encoding, Content-Type, file sent
            ('/game.wasm', 'gzip, deflate, br', 'br', 'application/wasm', 'game.wasm.br'),
            ('/game.wasm', 'gzip', 'gzip', 'application/wasm', 'game.wasm.gz'),
            ('/game.wasm', 'br;q=0, gzip;q=0.5', 'gzip', 'application/wasm', 'game.wasm.gz'),
            ('/game.wasm', '', None, 'application/wasm', 'game.wasm'),
            ('/game.wasm?v=abc', 'br', 'br', 'application/wasm', 'game.wasm.br'),
            ('/', 'br, gzip', 'gzip', 'text/html; charset=utf-8', 'index.html.gz'),
            ('/notes.txt', 'br, gzip', None, 'text/plain; charset=utf-8', 'notes.txt'),
            ('/manifest.webmanifest', '', None, 'application/manifest+json', 'manifest.webmanifest'),
        ]
        for path, accept, encoding, kind, sent in cases:
            with self.subTest(path=path, accept=accept):
                response, body = self.get(path, **{'Accept-Encoding': accept})
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader('Content-Encoding'), encoding)
                self.assertEqual(response.getheader('Content-Type'), kind)
                self.assertEqual(response.getheader('Vary'), 'Accept-Encoding')
                self.assertEqual(body, self.files[sent])

    def test_a_build_file_is_kept_a_year_and_the_rest_is_revalidated(self):
        response, _ = self.get('/game.wasm?v=abc', **{'Accept-Encoding': 'br'})
        self.assertIn('immutable', response.getheader('Cache-Control'))
        response, _ = self.get('/game.wasm', **{'Accept-Encoding': 'br'})
        self.assertEqual(response.getheader('Cache-Control'), 'no-cache')
        tag = response.getheader('ETag')
        again, body = self.get('/game.wasm', **{'Accept-Encoding': 'br', 'If-None-Match': tag})
        self.assertEqual((again.status, body), (304, b''))
        # Another encoding is another representation: no 304 for it.
        other, body = self.get('/game.wasm', **{'Accept-Encoding': 'gzip', 'If-None-Match': tag})
        self.assertEqual((other.status, body), (200, b'gzip-copy'))
        # Browsers that keep only the date ask by it.
        date = response.getheader('Last-Modified')
        again, body = self.get('/game.wasm', **{'Accept-Encoding': 'br', 'If-Modified-Since': date})
        self.assertEqual((again.status, body), (304, b''))
        old, body = self.get('/game.wasm', **{'Accept-Encoding': 'br',
                                              'If-Modified-Since': 'Mon, 01 Jan 2001 00:00:00 GMT'})
        self.assertEqual((old.status, body), (200, b'brotli-copy'))

    def test_the_worker_may_take_the_whole_site(self):
        response, _ = self.get('/sw.js')
        self.assertEqual(response.getheader('Service-Worker-Allowed'), '/')
        self.assertEqual(response.getheader('Content-Type'), 'text/javascript; charset=utf-8')

    def test_nothing_outside_the_folder_or_missing_is_served(self):
        for path in ['/missing.js', '/../serve_test.py', '/%2e%2e/%2e%2e/etc/passwd']:
            with self.subTest(path=path):
                response, _ = self.get(path)
                self.assertEqual(response.status, 404)


if __name__ == '__main__':
    unittest.main()
