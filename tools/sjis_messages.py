#!/usr/bin/env python3
"""Turn the UTF-8 message table into Shift-JIS (code page 932) string literals.

usage: sjis_messages.py messages.def messages_sjis.inc

Each line MESSAGE(Name, "text") of the input becomes MESSAGE(Name, "bytes") in
the output, with every byte outside printable ASCII written as an octal escape
(octal escapes never swallow a following digit, unlike hex escapes).
"""
import re
import sys

LINE = re.compile(r'^MESSAGE\((\w+),\s*"((?:[^"\\]|\\.)*)"\)\s*$')
ESCAPES = {'n': '\n', 't': '\t', '\\': '\\', '"': '"', "'": "'"}


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == '\\':
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def literal(data):
    parts = []
    for b in data:
        if 0x20 <= b < 0x7F and b not in (0x22, 0x5C, 0x3F):
            parts.append(chr(b))
        else:
            parts.append('\\%03o' % b)
    return '"' + ''.join(parts) + '"'


def main():
    source, target = sys.argv[1], sys.argv[2]
    lines = []
    with open(source, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('//'):
                continue
            match = LINE.match(line)
            if not match:
                sys.exit(f'{source}:{number}: not a MESSAGE line')
            name, text = match.groups()
            data = unescape(text).encode('cp932')
            lines.append(f'MESSAGE({name}, {literal(data)})')
    with open(target, 'w', encoding='ascii') as f:
        f.write('// Generated from messages.def; do not edit.\n')
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
