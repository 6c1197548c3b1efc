#!/usr/bin/env python3
"""Cuts the game's font down to the characters the game can show, for the web page.

Kept: printable ASCII (numbers, messages, share codes), every character of every string
literal in the C++ code (escapes decoded), and every character of every string in the
data files (*.json). Needs Debian's python3-fonttools.

    font_subset.py FONT OUT --code DIR [--code DIR ...] --data DIR [--data DIR ...]
"""
import argparse
import json
import pathlib
import sys

CODE_SUFFIXES = {'.cpp', '.h'}
ASCII = {chr(c) for c in range(0x20, 0x7f)}
SIMPLE_ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', 'a': '\a', 'b': '\b', 'f': '\f',
                  'v': '\v', '\\': '\\', '"': '"', "'": "'", '?': '?'}
PREFIXES = ('u8', 'u', 'U', 'L')
HEX = '0123456789abcdefABCDEF'


def _escape(text, i, out):
    """Decodes the escape at text[i] (just after the backslash) into the byte list out;
    answers the index after it."""
    c = text[i]
    if c in SIMPLE_ESCAPES:
        out.extend(SIMPLE_ESCAPES[c].encode())
        return i + 1
    if c in 'uU':
        n = 4 if c == 'u' else 8
        out.extend(chr(int(text[i + 1:i + 1 + n], 16)).encode('utf-8', 'surrogatepass'))
        return i + 1 + n
    if c == 'x':
        j = i + 1
        while j < len(text) and text[j] in HEX:
            j += 1
        out.append(int(text[i + 1:j], 16) & 0xff)
        return j
    if c in '01234567':
        j = i
        while j < len(text) and j < i + 3 and text[j] in '01234567':
            j += 1
        out.append(int(text[i:j], 8) & 0xff)
        return j
    out.extend(c.encode())  # unknown escape: the character itself
    return i + 1


def _quoted(text, i, quote):
    """Reads a quoted literal whose opening quote is at text[i]; answers (bytes, end)."""
    out = bytearray()
    i += 1
    while i < len(text) and text[i] != quote:
        if text[i] == '\\' and i + 1 < len(text):
            i = _escape(text, i + 1, out)
        elif text[i] == '\n':
            break  # an unterminated literal ends with its line
        else:
            out.extend(text[i].encode())
            i += 1
    return bytes(out), i + 1


def _word_before(text, i):
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == '_'):
        j -= 1
    return text[j:i]


def string_literals(text):
    """Every string literal of a C++ source, decoded (comments and character literals
    skipped, raw strings read as they stand)."""
    found = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            i = text.find('\n', i)
            i = n if i < 0 else i
        elif text.startswith('/*', i):
            i = text.find('*/', i + 2)
            i = n if i < 0 else i + 2
        elif c == '"':
            word = _word_before(text, i)
            if word.endswith('R') and word[:-1] in ('',) + PREFIXES:
                open_at = text.find('(', i)
                delimiter = ')' + text[i + 1:open_at] + '"'
                close_at = text.find(delimiter, open_at)
                close_at = n if close_at < 0 else close_at
                found.append(text[open_at + 1:close_at])
                i = close_at + len(delimiter)
            else:
                raw, i = _quoted(text, i, '"')
                found.append(raw.decode('utf-8', 'ignore'))
        elif c == "'":
            word = _word_before(text, i)
            if word and word not in PREFIXES:
                i += 1  # a digit separator, as in 1'000
            else:
                _, i = _quoted(text, i, "'")
        else:
            i += 1
    return found


def json_strings(value):
    """Every string in a parsed JSON document, keys included."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from json_strings(item)
    elif isinstance(value, list):
        for item in value:
            yield from json_strings(item)


def files(folders, suffixes):
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob('*')):
            if path.is_file() and path.suffix in suffixes:
                yield path


def characters(code_folders, data_folders):
    """The characters to keep: printable ASCII, the code's strings and the data's."""
    kept = set(ASCII)
    for path in files(code_folders, CODE_SUFFIXES):
        for literal in string_literals(path.read_text(encoding='utf-8')):
            kept.update(literal)
    for path in files(data_folders, {'.json'}):
        try:
            doc = json.loads(path.read_text(encoding='utf-8'))
        except ValueError as e:
            raise ValueError(f'{path}: {e}') from None
        for text in json_strings(doc):
            kept.update(text)
    return {c for c in kept if c.isprintable()}


def subset(font_path, out_path, kept):
    from fontTools import subset as ft_subset
    from fontTools.ttLib import TTFont

    options = ft_subset.Options()
    options.name_IDs = ['*']  # keep the copyright and licence records with the glyphs
    options.name_languages = ['*']
    options.notdef_outline = True
    options.hinting = False  # browsers draw canvas text unhinted at these sizes
    options.drop_tables += ['FFTM']  # a font editor's timestamps
    font = TTFont(font_path)
    subsetter = ft_subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in kept))
    subsetter.subset(font)
    font.save(out_path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('font')
    parser.add_argument('out')
    parser.add_argument('--code', action='append', default=[], help='C++ source folder')
    parser.add_argument('--data', action='append', default=[], help='folder of JSON data')
    args = parser.parse_args(argv)
    try:
        kept = characters(args.code, args.data)
    except (OSError, ValueError, UnicodeDecodeError) as e:
        print(f'font_subset.py: {e}', file=sys.stderr)
        return 1
    pathlib.Path(args.out).parent.mkdir(parents=True, exist_ok=True)
    subset(args.font, args.out, kept)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
