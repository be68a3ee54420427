#!/usr/bin/env python3
"""Generates the GB2312 pinyin tables from the Unihan database.

First-level characters (codes 1601-5589) are ordered by pinyin in GB2312, so each syllable covers
one run of codes. The run boundaries are found by choosing, for every first-level character, one
of its Unihan readings so that the syllable changes as rarely as possible along the code order;
a character none of whose readings fits its neighbours is absorbed into the run around it.
Second-level characters (codes 5601-8794) get their most common Mandarin reading.

Usage: GeneratePinyinTable.py <unihan dir> <output .cpp>
"""
import bz2
import os
import sys
import unicodedata


def syllable(reading):
    """Tone-less capital ASCII syllable: u-umlaut becomes U."""
    out = []
    for ch in unicodedata.normalize('NFD', reading):
        if unicodedata.combining(ch):
            continue
        out.append(ch)
    text = ''.join(out).replace('\u00fc', 'u').replace('v', 'u').upper()
    return text if text.isascii() and text.isalpha() else None


def readings_of(fields):
    """Candidate syllables of one character, most common first, without repeats."""
    found = []
    def add(reading):
        s = syllable(reading)
        if s and s not in found:
            found.append(s)
    for reading in fields.get('kMandarin', '').split():
        add(reading)
    for key in ('kTGHZ2013', 'kXHC1983', 'kHanyuPinyin'):
        for entry in fields.get(key, '').split():
            for reading in entry.split(':')[-1].split(','):
                add(reading)
    return found


def read_unihan(folder):
    gb = {}
    with bz2.open(os.path.join(folder, 'Unihan_OtherMappings.txt.bz2'), 'rt', encoding='utf-8') as f:
        for line in f:
            parts = line.rstrip('\n').split('\t')
            if len(parts) == 3 and parts[1] == 'kGB0':
                gb[int(parts[2])] = int(parts[0][2:], 16)
    fields = {}
    wanted = {'kMandarin', 'kHanyuPinyin', 'kXHC1983', 'kTGHZ2013'}
    with bz2.open(os.path.join(folder, 'Unihan_Readings.txt.bz2'), 'rt', encoding='utf-8') as f:
        for line in f:
            parts = line.rstrip('\n').split('\t')
            if len(parts) == 3 and parts[1] in wanted:
                fields.setdefault(int(parts[0][2:], 16), {})[parts[1]] = parts[2]
    return gb, fields


def first_level_codes():
    return [row * 100 + pos for row in range(16, 56) for pos in range(1, 95) if row * 100 + pos <= 5589]


def first_level_runs(gb, fields):
    codes = first_level_codes()
    cands = [readings_of(fields.get(gb.get(c, 0), {})) or ['?'] for c in codes]
    # Fewest syllable changes along the code order; ties favour the more common reading.
    inf = float('inf')
    cost = [{s: (0, i) for i, s in enumerate(cands[0])}]
    back = [{}]
    for k in range(1, len(codes)):
        here, links = {}, {}
        for i, s in enumerate(cands[k]):
            best, via = (inf, 0), None
            for p, (changes, rank) in cost[-1].items():
                value = (changes + (p != s), rank + i)
                if value < best:
                    best, via = value, p
            here[s], links[s] = best, via
        cost.append(here)
        back.append(links)
    s = min(cost[-1], key=lambda x: cost[-1][x])
    chosen = [None] * len(codes)
    for k in range(len(codes) - 1, -1, -1):
        chosen[k] = s
        s = back[k].get(s)
    # Absorb stray segments: a segment whose syllable also appears elsewhere takes the syllable
    # before it (or after it at the start).
    segments = []
    for k, s in enumerate(chosen):
        if segments and segments[-1][0] == s:
            segments[-1][2] = k
        else:
            segments.append([s, k, k])
    changed = True
    while changed:
        changed = False
        sizes = {}
        for s, a, b in segments:
            sizes.setdefault(s, []).append(b - a + 1)
        for i, (s, a, b) in enumerate(segments):
            if len(sizes[s]) > 1 and (b - a + 1) < max(sizes[s]) or s == '?':
                into = segments[i - 1][0] if i > 0 else segments[i + 1][0]
                segments[i][0] = into
                changed = True
        merged = []
        for seg in segments:
            if merged and merged[-1][0] == seg[0]:
                merged[-1][2] = seg[2]
            else:
                merged.append(seg)
        segments = merged
    return [(s, codes[a], codes[b]) for s, a, b in segments]


def second_level(gb, fields):
    table = []
    for slot in range(3194):
        code = 5601 + slot
        pos = code % 100
        unicode_value = gb.get(code)
        if pos == 0 or pos > 94 or unicode_value is None:
            table.append('')
            continue
        found = readings_of(fields.get(unicode_value, {}))
        table.append(found[0] if found else '')
    return table


def main():
    folder, output = sys.argv[1], sys.argv[2]
    gb, fields = read_unihan(folder)
    runs = first_level_runs(gb, fields)
    names = [s for s, _, _ in runs]
    if len(names) != len(set(names)):
        sys.exit('pinyin runs are not unique')
    second = second_level(gb, fields)
    syllables = sorted(set(names) | {s for s in second if s})
    index = {s: i + 1 for i, s in enumerate(syllables)}
    lines = ['// Generated by GeneratePinyinTable.py from the Unihan database; do not edit.',
             '#include "client/core/pinyin/PinyinTable.h"', '', 'namespace mirelpinyin {', '',
             'const char* const kSyllables[] = {', '    "",']
    lines += ['    "%s",' % s for s in syllables]
    lines += ['};', '', 'const PinyinRun kFirstLevelRuns[] = {']
    lines += ['    {%d, %d, %d},' % (a, b, index[s]) for s, a, b in runs]
    lines += ['};', 'const int kFirstLevelRunCount = %d;' % len(runs), '',
              'const unsigned short kSecondLevel[3194] = {']
    row = []
    for s in second:
        row.append(str(index[s]) if s else '0')
        if len(row) == 20:
            lines.append('    ' + ', '.join(row) + ',')
            row = []
    if row:
        lines.append('    ' + ', '.join(row) + ',')
    lines += ['};', '', '}  // namespace mirelpinyin', '']
    with open(output, 'w', encoding='ascii') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()
