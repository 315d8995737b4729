#!/usr/bin/env python3
"""Writes the shipped English language files from texts.tsv.

Run by hand from the repository root:
    python3 scripts/language/make_language_files.py

texts.tsv holds one row per text number (number, English text, where it is used); every
number from 1 to 3000 without a row gets the placeholder "Text <n>". The output is
data/language/English Default.txt and data/language/English.txt (the same content):
3000 items, item n holding text n behind the six-character lead "nnnn: ", in Windows-1252
with CR LF line ends. An item whose text holds a comma, starts or ends with a blank, or
would otherwise be cut by the reader is written in double quotes, lead included.
"""
import csv
import os
import sys

COUNT = 3000
LEAD = 6
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUTPUTS = ('English Default.txt', 'English.txt')


def placeholder(n):
    return 'Text %d' % n


def read_texts(path):
    texts = {}
    with open(path, encoding='utf-8', newline='') as f:
        for line_no, row in enumerate(csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE), 1):
            if not row or row[0].startswith('#'):
                continue
            if len(row) < 2:
                sys.exit('%s:%d: a row needs a number and a text' % (path, line_no))
            n = int(row[0])
            if not 1 <= n <= COUNT:
                sys.exit('%s:%d: number %d is outside 1..%d' % (path, line_no, n, COUNT))
            if n in texts:
                sys.exit('%s:%d: number %d is given twice' % (path, line_no, n))
            text = row[1]
            if not text.strip():
                sys.exit('%s:%d: text %d is empty' % (path, line_no, n))
            texts[n] = text
    return texts


def item(n, text):
    lead = '%04d: ' % n
    assert len(lead) == LEAD
    body = lead + text
    if '"' in text and (',' in text or text != text.strip()):
        sys.exit('text %d: a text that must be quoted cannot hold a double quote' % n)
    if any(c in text for c in '\r\n\t'):
        sys.exit('text %d: line ends and tabs are not allowed' % n)
    if ',' in text or text != text.strip():
        return '"%s"' % body
    return body


def main():
    texts = read_texts(os.path.join(HERE, 'texts.tsv'))
    lines = [item(n, texts.get(n, placeholder(n))) for n in range(1, COUNT + 1)]
    content = ('\r\n'.join(lines) + '\r\n').encode('cp1252')
    folder = os.path.join(ROOT, 'data', 'language')
    os.makedirs(folder, exist_ok=True)
    for name in OUTPUTS:
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(content)
    print('%d texts written, %d placeholders' % (len(texts), COUNT - len(texts)))


if __name__ == '__main__':
    main()
