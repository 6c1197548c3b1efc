#!/usr/bin/env python3
"""Assembles the web page's site folder from the game's build and the page's own files.

The build is named by a hash of every file's content. It is written into the page (its
files are asked for with ?v=BUILD) and into the service worker, with the SHA-256 of each
file the page uses, so that the worker caches a build whole or not at all. The loader is written into the page
itself, and each file that compresses gets a gzip copy (.gz) and, when Debian's brotli is
given, a brotli one (.br) beside it, for the server to send as they stand.

    make_site.py --game DIR --page DIR --icons DIR --out DIR [--brotli PROGRAM]

--game holds tabrilo.js, tabrilo.wasm and tabrilo.data; --page the page's sources (web/);
--icons the icons the manifest names (drawn by tools/icons in a native build).
"""
import argparse
import concurrent.futures
import gzip
import hashlib
import json
import pathlib
import subprocess
import sys
import tempfile
import zlib

GAME_FILES = ['tabrilo.js', 'tabrilo.wasm', 'tabrilo.data']
PAGE_FILES = ['host.js', 'manifest.webmanifest']
LOADER_TAG = '<script src="loader.js"></script>'
PLACEHOLDER = '/* @BUILD@ */ null'
# Already compressed: no copies.
STORED = {'.png'}
# A copy is kept only when it saves at least this share of the file.
WORTH = 0.05


class SiteError(Exception):
    pass


def read(path):
    try:
        return path.read_bytes()
    except OSError as e:
        raise SiteError(f'{path}: {e.strerror}') from None


def manifest_icons(manifest_bytes):
    try:
        manifest = json.loads(manifest_bytes)
        return [icon['src'] for icon in manifest['icons']]
    except (ValueError, KeyError, TypeError) as e:
        raise SiteError(f'manifest.webmanifest: no list of icons ({e})') from None


def gather(game, page, icons):
    """The site's files by name, the page and the worker still templates."""
    files = {name: read(game / name) for name in GAME_FILES}
    files.update({name: read(page / name) for name in PAGE_FILES})
    for src in manifest_icons(files['manifest.webmanifest']):
        icon = icons / pathlib.PurePosixPath(src).name
        if not icon.is_file():
            raise SiteError(f'{icon} is missing: the icons come from a native build '
                            '(cmake --build build/release --target icons)')
        files[src] = read(icon)
    html = read(page / 'index.html').decode()
    loader = read(page / 'loader.js').decode()
    if LOADER_TAG not in html:
        raise SiteError(f'index.html has no {LOADER_TAG} to replace')
    if PLACEHOLDER not in loader:
        raise SiteError(f'loader.js has no {PLACEHOLDER} for the build')
    files['index.html'] = html.replace(LOADER_TAG, f'<script>\n{loader}</script>').encode()
    worker = read(page / 'sw.js')
    if PLACEHOLDER.encode() not in worker:
        raise SiteError(f'sw.js has no {PLACEHOLDER} for the build')
    return files, worker


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def stamp(files, worker):
    """Writes the build into the page and the worker; answers the finished files."""
    digest = hashlib.sha256()
    for name in sorted(files):
        digest.update(f'{name}\0{sha256(files[name])}\n'.encode())
    digest.update(worker)
    build = digest.hexdigest()[:16]
    sizes = {name: len(files[name]) for name in GAME_FILES}
    html = files['index.html'].decode()
    html = html.replace('@BUILD_ID@', build)
    html = html.replace(PLACEHOLDER, json.dumps({'id': build, 'sizes': sizes}, sort_keys=True))
    done = dict(files)
    done['index.html'] = html.encode()
    # The worker keeps what the page uses; the install icons the page does not show, the
    # browser fetches itself when it installs the page (a tenth of the first visit spared).
    listed = {name: sha256(data) for name, data in sorted(done.items())
              if not (name.startswith('icons/') and name not in html)}
    done['sw.js'] = worker.replace(PLACEHOLDER.encode(),
                                   json.dumps({'id': build, 'files': listed}).encode())
    return build, done


def brotli_bytes(program, data):
    with tempfile.TemporaryDirectory() as folder:
        source = pathlib.Path(folder) / 'file'
        source.write_bytes(data)
        subprocess.run([program, '-q', '11', '-f', '-o', str(source) + '.br', str(source)],
                       check=True)
        return (pathlib.Path(folder) / 'file.br').read_bytes()


def unbrotli(program, path):
    done = subprocess.run([program, '-d', '-c', str(path)], capture_output=True)
    return done.stdout if done.returncode == 0 else None


def compressed(path, suffix, data, brotli):
    """The copy of data for suffix; one already at path is kept when it still holds data
    (compressing the wasm and the data package takes seconds)."""
    if path.is_file():
        try:
            old = path.read_bytes()
            held = gzip.decompress(old) if suffix == '.gz' else unbrotli(brotli, path)
            if held == data:
                return old
        except (OSError, EOFError, gzip.BadGzipFile, zlib.error):
            pass
    if suffix == '.gz':
        return gzip.compress(data, compresslevel=9, mtime=0)
    return brotli_bytes(brotli, data)


def copies(out, name, data, brotli):
    """The compressed copies worth keeping, by suffix."""
    if pathlib.PurePosixPath(name).suffix in STORED:
        return {}
    suffixes = ['.gz'] + (['.br'] if brotli else [])
    made = {suffix: compressed(out / (name + suffix), suffix, data, brotli)
            for suffix in suffixes}
    return {suffix: c for suffix, c in made.items() if len(c) <= (1 - WORTH) * len(data)}


def write(out, done, brotli):
    """Writes the site; files left from an earlier build are removed. The worker goes
    last, so that it never names files not yet written."""
    with concurrent.futures.ThreadPoolExecutor() as pool:
        made = dict(zip(done, pool.map(lambda name: copies(out, name, done[name], brotli),
                                       done)))
    written = set()
    for name, data in done.items():
        for suffix, content in [('', data)] + sorted(made[name].items()):
            path = out / (name + suffix)
            path.parent.mkdir(parents=True, exist_ok=True)
            if not path.is_file() or path.read_bytes() != content:
                path.write_bytes(content)
            written.add(path)
    for path in sorted(out.rglob('*'), reverse=True):
        if path.is_file() and path not in written:
            path.unlink()
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--game', required=True, type=pathlib.Path)
    parser.add_argument('--page', required=True, type=pathlib.Path)
    parser.add_argument('--icons', required=True, type=pathlib.Path)
    parser.add_argument('--out', required=True, type=pathlib.Path)
    parser.add_argument('--brotli', help="Debian's brotli program, for .br copies")
    args = parser.parse_args(argv)
    try:
        files, worker = gather(args.game, args.page, args.icons)
        build, done = stamp(files, worker)
        args.out.mkdir(parents=True, exist_ok=True)
        write(args.out, done, args.brotli)
    except SiteError as e:
        print(f'make_site.py: {e}', file=sys.stderr)
        return 1
    print(f'make_site.py: build {build} in {args.out}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
