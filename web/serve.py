#!/usr/bin/env python3
"""Serves the web page's site folder on this machine as a static host should serve it.

- A file's brotli (.br) or gzip (.gz) copy goes out when the browser takes that encoding,
  with Content-Encoding and Vary: Accept-Encoding; otherwise the file itself.
- Types by extension, among them application/wasm (which streaming compilation needs)
  and application/manifest+json.
- A file asked for with its build (?v=...) may be kept for a year; anything else is
  revalidated (ETag or date), so the service worker and the icons are always current.
- sw.js is allowed the site's whole scope (Service-Worker-Allowed).

    serve.py DIR [--port N] [--bind ADDR] [--quiet]

Prints the address on its first line of output (port 0 picks a free one).
"""
import argparse
import email.utils
import http.server
import os
import pathlib
import sys
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json',
    '.json': 'application/json',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.txt': 'text/plain; charset=utf-8',
}
# Best first.
ENCODINGS = [('br', '.br'), ('gzip', '.gz')]
YEAR = 'public, max-age=31536000, immutable'


def accepted(header):
    """The content codings an Accept-Encoding header allows (q above 0)."""
    taken = set()
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        q = 1.0
        for param in params.split(';'):
            key, _, value = param.strip().partition('=')
            if key == 'q':
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            taken.add(name.strip().lower())
    return taken


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    quiet = False

    def end_headers(self):
        self.send_header('X-Content-Type-Options', 'nosniff')
        super().end_headers()

    def send_head(self):
        url = urllib.parse.urlsplit(self.path)
        path = pathlib.Path(self.translate_path(url.path))
        if path.is_dir():
            if not url.path.endswith('/'):
                self.send_response(301)
                self.send_header('Location', url.path + '/' + ('?' + url.query if url.query else ''))
                self.send_header('Content-Length', '0')
                self.end_headers()
                return None
            path = path / 'index.html'
        if not path.is_file():
            self.send_error(404, 'No such file')
            return None
        chosen, coding = path, None
        taken = accepted(self.headers.get('Accept-Encoding'))
        for name, suffix in ENCODINGS:
            copy = path.with_name(path.name + suffix)
            if name in taken and copy.is_file():
                chosen, coding = copy, name
                break
        stat = chosen.stat()
        tag = f'"{stat.st_mtime_ns:x}-{stat.st_size:x}{"-" + coding if coding else ""}"'
        versioned = 'v' in urllib.parse.parse_qs(url.query)
        self.coding = coding or '-'
        if self.unchanged(tag, stat.st_mtime):
            self.send_response(304)
            self.send_header('ETag', tag)
            self.send_header('Cache-Control', YEAR if versioned else 'no-cache')
            self.send_header('Vary', 'Accept-Encoding')
            self.end_headers()
            return None
        try:
            body = open(chosen, 'rb')
        except OSError:
            self.send_error(404, 'No such file')
            return None
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(path.suffix, 'application/octet-stream'))
        if coding:
            self.send_header('Content-Encoding', coding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(stat.st_size))
        self.send_header('Last-Modified', email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header('ETag', tag)
        self.send_header('Cache-Control', YEAR if versioned else 'no-cache')
        if path.name == 'sw.js':
            self.send_header('Service-Worker-Allowed', '/')
        self.end_headers()
        return body

    def unchanged(self, tag, mtime):
        """Whether the browser's copy is current: by ETag when it sends one, else by date."""
        tags = self.headers.get('If-None-Match')
        if tags is not None:
            return tag in [t.strip() for t in tags.split(',')]
        since = self.headers.get('If-Modified-Since')
        if since is None:
            return False
        try:
            return int(mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
        except (TypeError, ValueError, OverflowError):
            return False

    def log_request(self, code='-', size='-'):
        if not self.quiet:
            coding = getattr(self, 'coding', '-')
            sys.stderr.write(f'{self.command} {self.path} {code} {coding}\n')

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('site', type=pathlib.Path)
    parser.add_argument('--port', type=int, default=8000)
    parser.add_argument('--bind', default='127.0.0.1')
    parser.add_argument('--quiet', action='store_true', help='no line per request')
    args = parser.parse_args(argv)
    if not (args.site / 'index.html').is_file():
        print(f'serve.py: {args.site} has no index.html; build the web page first',
              file=sys.stderr)
        return 2
    root = os.path.abspath(args.site)

    class Handler(SiteHandler):
        quiet = args.quiet

        def __init__(self, *a, **k):
            super().__init__(*a, directory=root, **k)

    server = http.server.ThreadingHTTPServer((args.bind, args.port), Handler)
    host, port = server.server_address[:2]
    print(f'http://{host}:{port}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
