#!/usr/bin/env python3
"""Turn the message table into the string literals of its three forms.

usage: sjis_messages.py messages.def message_texts.inc

Each line MESSAGE(Name, "japanese", "english") of the input (UTF-8) becomes
MESSAGE(Name, "shift-jis", "utf-8", "english") in the output: the Japanese text
as Shift-JIS (code page 932) bytes and as UTF-8 bytes, and the English text,
every byte outside printable ASCII written as an octal escape (octal escapes
never swallow a following digit, unlike hex escapes).

The table is refused when an English text is not plain ASCII, or when its
printf conversions differ from the Japanese text's: both are given the same
arguments.
"""
import re
import sys

STRING = r'"((?:[^"\\]|\\.)*)"'
LINE = re.compile(r'^MESSAGE\((\w+),\s*' + STRING + r',\s*' + STRING + r'\)\s*$')
ESCAPES = {'n': '\n', 't': '\t', '\\': '\\', '"': '"', "'": "'"}
CONVERSION = re.compile(r'%[-+ #0-9.]*[a-zA-Z%]')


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
                sys.exit(f'{source}:{number}: not a MESSAGE(name, "japanese", "english") line')
            name, japanese, english = match.group(1), unescape(match.group(2)), unescape(match.group(3))
            if not english.isascii():
                sys.exit(f'{source}:{number}: the English text of {name} is not plain ASCII')
            if CONVERSION.findall(japanese) != CONVERSION.findall(english):
                sys.exit(f'{source}:{number}: the two texts of {name} take different arguments')
            forms = (japanese.encode('cp932'), japanese.encode('utf-8'), english.encode('ascii'))
            lines.append(f'MESSAGE({name}, ' + ', '.join(literal(form) for form in forms) + ')')
    with open(target, 'w', encoding='ascii') as f:
        f.write('// Generated from messages.def; do not edit.\n')
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
