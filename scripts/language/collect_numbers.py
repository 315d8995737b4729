#!/usr/bin/env python3
"""Finds every language-text number the design documents use.

Run by hand from the repository root:
    python3 scripts/language/collect_numbers.py DOC1.md DOC2.md ... [--review FILE]

The documents are numbered in the order given (chapter 1, 2, ...). The script writes
scripts/language/numbers.tsv: one row per number with the chapters that use it, the
patterns that found it and the built-in English captions found beside it. With --review
it also writes the passages around each number to FILE, for writing the English of the
numbers that have no built-in caption.

texts.tsv gives the English of each number; make_language_files.py turns it into the
shipped language files. numbers-extra.tsv lists numbers the patterns miss,
numbers-excluded.tsv numbers they take wrongly.
"""
import collections
import csv
import os
import re
import sys

MAX = 2500
HERE = os.path.dirname(os.path.abspath(__file__))

# A number standing alone: not part of a name (Command1001), a decimal (0.05), a path,
# a backticked value or a percentage.
NUM = r'(?<![\w.`$/\\-])(\d{1,4})(?![\w`%/\\]|\.\d)'

# Words after which a number (or a list of them) is a language text.
KEYWORDS = (r'language[- ]texts?|texts?|messages?|questions?|notices?|tooltips?(?: texts?)?|'
            r'captions?(?: texts?)?|(?:wizard )?topics?(?: texts?)?|step texts?|steps?|title texts?|'
            r'prompt(?: texts?)?|headings?|column titles?|title|entries|entry|label texts?|word|speed level|icon, title')
SEP = (r'(?:\s*,\s*(?:then\s+|and\s+|or\s+|a blank,\s*|blank line,\s*)?|\s+and\s+|\s+or\s+|\s+then\s+|\s*/\s*|'
       r'\s*\+\s*|\s+to\s+|\s*-\s*(?=\d)|\s+(?:joined directly to|directly followed by|followed by)\s+|'
       r'\s*\(these two joined directly\),?\s*(?:and\s+)?)')
CAPTION_AFTER = r'(?:\s*\(\s*"([^"\n]*)"\s*\)|\s+"([^"\n]*)")?'
RUN = re.compile(r'\b(' + KEYWORDS + r')\s+(?:is\s+|are\s+)?(' + NUM + CAPTION_AFTER + r'(?:' + SEP + NUM + CAPTION_AFTER + r')*)',
                 re.I)
QUOTED_THEN_NUM = re.compile(r'"([^"\n]+)"\s*\(\s*(?:language\s+)?(?:text\s+)?(\d{1,4})\s*\)')
NUM_THEN_QUOTED = re.compile(NUM + r'\s*\(\s*"([^"\n]*)"\s*\)|' + NUM + r'\s+"([^"\n]*)"')
# Texts joined with blanks: "text 1340, a blank, `AppTitle`, a blank, 1341".
JOINED = re.compile(r'\b(?:a blank|blank line|directly)\s*,?\s*(?:then\s+)?(?:(?:language\s+)?text\s+)?' + NUM + r'(?!\s*(?:ms|twips|mm|x\b|pixels|points|characters|seconds|%|times))')
# A control name followed by its text number: `Label47` 1134.
CONTROL_NUM = re.compile(r'`?\b((?:Command|Label|Frame|Check|Option|Image|Combo|List|SSCommand|Toolbar|AddNew|CancelAdd|'
                         r'CommandDelete|CommandQuit|lbl|cmd|Tab)\w*)`?\s+' + NUM + r'(?!\s*(?:ms|twips|mm|x\b|pixels|points))')
# A quoted caption followed by its number: "Print Title" 721, or ("Choose Path", 336).
QUOTED_NUM = re.compile(r'"([^"\n]+)"\s*,?\s+' + NUM + r'(?=\s*[,;.)|]|\s*$|\s+and\b)')
# Sentences that set captions from the language table: every number in the rest of the
# sentence is a text (positions and sizes are written with their units there).
CAPTION_SENTENCE = re.compile(r'(?:language texts?|language table|ApplyLanguage\w*|caption routine|captions are replaced|'
                              r'(?:unless|when) `?LanguageIsDefault`?(?: is [01])?)', re.I)

# Words the keyword runs take that are not language texts.
NOT_TEXT = re.compile(r'^(?:entries?|entry|steps?|title|word|headings?)$', re.I)

TEXT_HEADERS = re.compile(
    r'^(?:(?:language )?texts?|text number|caption \((?:language )?text\)|label \((?:language )?text\)|'
    r'tooltip(?: \(language text\))?|topic(?: \(language text\))?|entry \((?:language )?text\)|'
    r'column heading \(language text\)|title \(language text\)|message \(text\)|step text|'
    r'its caption or label \(text number\)|caption or role|caption|label text|entry|grid caption)$', re.I)
ENGLISH_HEADERS = re.compile(r'^(?:english(?: text| caption)?|built-in (?:text|caption)|design (?:text|caption)|'
                             r'built-in caption or content)$', re.I)


def strip_md(s):
    return s.replace('`', '').strip()


def expand(run_text):
    """Numbers of a run like '1401 to 1410, 1412 and 1415'."""
    out = []
    tokens = re.split(r'(\s+to\s+|\s*-\s*(?=\d))', re.sub(r'\(\s*"[^"]*"\s*\)|"[^"]*"', ' ', run_text))
    prev_last = None
    pending_range = False
    for t in tokens:
        if re.fullmatch(r'\s+to\s+|\s*-\s*', t or ''):
            pending_range = True
            continue
        nums = [int(n) for n in re.findall(NUM, t)]
        if pending_range and nums and prev_last is not None and prev_last < nums[0] <= prev_last + 400:
            out.extend(range(prev_last + 1, nums[0]))
        pending_range = False
        out.extend(nums)
        if nums:
            prev_last = nums[-1]
    return out


CONTROL_CAPTION = re.compile(r'`((?:Command|Label|Frame|Check|Option|SSCommand|AddNew|CancelAdd|CommandDelete|CommandQuit|'
                             r'cmd|lbl|chk|opt|Tab|Chk)\w*)`\s*(?:\(\s*(?:the hint\s*)?|[:,|]\s*)?"([^"\n]+)"')
SECTION = re.compile(r'^#+ (?:\w+ )?(\d+\.\d+)\b')


def section_of(lines):
    """The section each line belongs to (a window's control names are unique in it)."""
    out, cur = [], ''
    for l in lines:
        m = SECTION.match(l)
        if m:
            cur = m.group(1)
        out.append(cur)
    return out


class Finds:
    def __init__(self):
        self.chapters = collections.defaultdict(set)
        self.captions = collections.defaultdict(collections.Counter)
        self.contexts = collections.defaultdict(list)
        self.rules = collections.defaultdict(set)
        self.control_captions = {}   # (chapter, section, control) -> caption
        self.control_numbers = []    # (chapter, section, control, number)

    def link_controls(self):
        """A number given for a control whose built-in caption the same section quotes
        elsewhere gets that caption (marked with ~ for review)."""
        for chapter, section, control, n in self.control_numbers:
            cap = self.control_captions.get((chapter, section, control))
            if cap and 1 <= n <= MAX and n in self.chapters and cap not in self.captions[n]:
                self.captions[n]['~' + cap] += 1

    def add(self, n, chapter, line_no, line, pos, caption=None, rule=''):
        if not 1 <= n <= MAX:
            return
        self.rules[n].add(rule)
        self.chapters[n].add(chapter)
        if caption is not None and caption.strip():
            self.captions[n][caption] += 1
        if len(self.contexts[n]) < 6:
            a = max(0, pos - 160)
            self.contexts[n].append('%s:%d: %s' % (chapter, line_no, ' '.join(line[a:pos + 160].split())))

    def chapter_list(self, n):
        return ','.join(sorted(self.chapters[n]))


LEADING_RUN = re.compile(r'^\s*(' + NUM + r'(?:\s*\(?"[^"\n]*"\)?)?(?:' + SEP + NUM + r'(?:\s*\(?"[^"\n]*"\)?)?)*)')


def scan_tables(lines, chapter, finds):
    """Tables whose column holds text numbers: each cell of such a column that begins
    with a number (or a list of them) gives those numbers."""
    i = 0
    while i < len(lines) - 1:
        if lines[i].lstrip().startswith('|') and re.match(r'^\s*\|[\s:|-]+\|\s*$', lines[i + 1]):
            header = [strip_md(c) for c in lines[i].strip().strip('|').split('|')]
            text_cols = [k for k, h in enumerate(header)
                         if TEXT_HEADERS.match(h) or re.search(r'\btitles?\b|text number|language text', h, re.I)]
            english_cols = [k for k, h in enumerate(header) if ENGLISH_HEADERS.match(h)]
            j = i + 2
            while j < len(lines) and lines[j].lstrip().startswith('|'):
                cells = [c.strip() for c in lines[j].strip().strip('|').split('|')]
                cols = list(text_cols)
                if cells and re.search(r'\btexts?\b', cells[0]) and not re.search(r'\d', cells[0]):
                    cols = list(range(1, len(cells)))
                for k in cols:
                    if k >= len(cells):
                        continue
                    m = LEADING_RUN.match(cells[k])
                    if not m:
                        continue
                    nums = expand(m.group(1))
                    quoted = re.findall(r'"([^"]*)"', m.group(1))
                    english = [cells[e].strip('"') for e in english_cols if e < len(cells)]
                    cap = None
                    if len(nums) == 1:
                        cap = quoted[0] if quoted else (english[0] if english and english[0] else None)
                        if cap and not re.search(r'[A-Za-z&@<>%$?]', cap):
                            cap = None
                    for n in nums:
                        finds.add(n, chapter, j + 1, lines[j], 0, cap, 'table')
                j += 1
            i = j
        else:
            i += 1


def scan_controls(lines, chapter, finds):
    sections = section_of(lines)
    for no, line in enumerate(lines, 1):
        sec = sections[no - 1]
        for m in CONTROL_CAPTION.finditer(line):
            finds.control_captions.setdefault((chapter, sec, m.group(1)), m.group(2))
        if line.lstrip().startswith('|'):
            cells = [c.strip() for c in line.strip().strip('|').split('|')]
            for k in range(len(cells) - 1):
                c = re.fullmatch(r'`(\w+)`', cells[k])
                if c and re.fullmatch(r'\d{1,4}', cells[k + 1]):
                    finds.control_numbers.append((chapter, sec, c.group(1), int(cells[k + 1])))
        for m in CONTROL_NUM.finditer(line):
            finds.control_numbers.append((chapter, sec, m.group(1), int(m.group(2))))


def scan_lines(lines, chapter, finds):
    for no, line in enumerate(lines, 1):
        for m in QUOTED_THEN_NUM.finditer(line):
            finds.add(int(m.group(2)), chapter, no, line, m.start(2), m.group(1), 'quoted')
        for m in NUM_THEN_QUOTED.finditer(line):
            if m.group(1):
                finds.add(int(m.group(1)), chapter, no, line, m.start(1), m.group(2), 'quoted')
            else:
                finds.add(int(m.group(3)), chapter, no, line, m.start(3), m.group(4), 'quoted')
        for m in JOINED.finditer(line):
            finds.add(int(m.group(1)), chapter, no, line, m.start(1), rule='joined')
        for m in CONTROL_NUM.finditer(line):
            finds.add(int(m.group(2)), chapter, no, line, m.start(2), rule='control')
        for m in QUOTED_NUM.finditer(line):
            finds.add(int(m.group(2)), chapter, no, line, m.start(2), m.group(1), 'quoted')
        for m in (CAPTION_SENTENCE.finditer(line) if not line.lstrip().startswith('|') else ()):
            rest = line[m.end():]
            end = re.search(r'\.\s+(?=[A-Z(`])|\.$', rest)
            rest = rest[:end.start()] if end else rest
            rest_clean = re.sub(r'\b[A-Z][a-z]+s? \d+\.\d+|"[^"]*"|`[^`]*`|columns? \d+(?:(?:,\s*|\s+and\s+)\d+)*',
                                lambda x: ' ' * len(x.group(0)), rest)
            for k in re.finditer(NUM + r'(?!\s*(?:ms|twips|mm|x\b|pixels|points|characters|seconds|%|times))', rest_clean):
                finds.add(int(k.group(1)), chapter, no, line, m.end() + k.start(1), rule='sentence')
        for m in RUN.finditer(line):
            kw = m.group(1)
            # "entry 3 of the list", "step 2": counts, not texts.
            if NOT_TEXT.match(kw):
                continue
            run = m.group(2)
            nums = expand(run)
            caps = [a or b for a, b in re.findall(r'\(\s*"([^"\n]*)"\s*\)|\s"([^"\n]*)"', run)]
            for n in nums:
                cap = caps[0] if len(nums) == 1 and caps else None
                finds.add(n, chapter, no, line, m.start(2), cap, 'keyword')


def read_rows(name):
    path = os.path.join(HERE, name)
    if not os.path.exists(path):
        return []
    rows = csv.reader(open(path, encoding='utf-8'), delimiter='\t', quoting=csv.QUOTE_NONE)
    return [r for r in rows if r and not r[0].startswith('#')]


def main():
    args = sys.argv[1:]
    review = None
    if '--review' in args:
        k = args.index('--review')
        review = args[k + 1]
        del args[k:k + 2]
    finds = Finds()
    for k, path in enumerate(args, 1):
        chapter = str(k)
        lines = open(path, encoding='utf-8').read().split('\n')
        scan_tables(lines, chapter, finds)
        scan_lines(lines, chapter, finds)
        scan_controls(lines, chapter, finds)
    finds.link_controls()
    for row in read_rows('numbers-extra.tsv'):
        n = int(row[0])
        finds.chapters[n].add(row[1])
        finds.rules[n].add('listed')
        finds.contexts[n].append('%s: %s' % (row[1], row[2] if len(row) > 2 else ''))
    excluded = {int(r[0]) for r in read_rows('numbers-excluded.tsv')}
    numbers = [n for n in sorted(finds.chapters) if n not in excluded]

    with open(os.path.join(HERE, 'numbers.tsv'), 'w', encoding='utf-8', newline='') as f:
        w = csv.writer(f, delimiter='\t', lineterminator='\n', quoting=csv.QUOTE_NONE, escapechar='\\')
        w.writerow(['# number', 'chapters', 'found by', 'built-in captions'])
        for n in numbers:
            caps = ' | '.join(c for c, _ in finds.captions[n].most_common())
            w.writerow([n, finds.chapter_list(n), ','.join(sorted(finds.rules[n])), caps])
    if review:
        with open(review, 'w', encoding='utf-8') as f:
            for n in numbers:
                caps = ' | '.join(c for c, _ in finds.captions[n].most_common())
                f.write('%d [%s] {%s}\n' % (n, finds.chapter_list(n), caps))
                for c in finds.contexts[n][:4]:
                    f.write('    ' + c + '\n')
    per_chapter = collections.Counter(c for n in numbers for c in finds.chapters[n])
    print('numbers:', len(numbers), 'by chapter:', dict(sorted(per_chapter.items())),
          'with a built-in caption:', sum(1 for n in numbers if finds.captions[n]))


if __name__ == '__main__':
    main()
