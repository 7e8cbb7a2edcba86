#!/usr/bin/env python3
"""Builds the Mandarin reader's lexicon file from the @pinyin-pro/data tarball and our corrections.

    make-lexicon.py TARBALL CORRECTIONS LICENCE OUTPUT LICENCE_OUTPUT

Words whose characters are all Han and whose reading has one syllable per character are kept. Tone
marks become tone numbers (5 for an unmarked, neutral syllable), u-umlaut becomes v, and a neutral
"er" after another syllable of the same word (花儿 huā er) is merged into it as espeak-ng's
cmn-Latn-pinyin voice reads erhua best: hua1r1, but dian3r5 (3r3 would make the voice's own
third-tone rule raise the first half). Corrections replace a word's reading or add a word; a
corrected word of several characters reads the same inside longer words.

The file, little-endian, read by platform/mandarin/Lexicon.cpp (which checks all of it):
  header   "TTSMLEX1", then u32 counts: nodes, entries, pool units, syllables, syllable text bytes
  nodes    {u32 code point, u32 first child, u32 child count, u32 entry or 0xFFFFFFFF}; node 0 is
           the root; a node's children are contiguous, sorted by code point, and come after it
  entries  {u32 pool offset, u16 syllable count, u16 cost in thousandths of -ln(frequency)}
  pool     u16 syllable numbers
  syllables u32 text offsets (count + 1), then the texts (ASCII, no separator)
"""
import json
import math
import struct
import sys
import tarfile
import unicodedata

MAGIC = b"TTSMLEX1"
NO_ENTRY = 0xFFFFFFFF
# A corrections word that the data lacks gets this frequency: enough to beat reading its
# characters one by one, too little to beat the data's common words.
ADDED_FREQUENCY = 1e-9
LOWEST_FREQUENCY = 1e-12

TONE_MARKS = {"\u0304": 1, "\u0301": 2, "\u030c": 3, "\u0300": 4}


def is_han(char):
    code = ord(char)
    return (0x4E00 <= code <= 0x9FFF or 0x3400 <= code <= 0x4DBF or 0x20000 <= code <= 0x323AF
            or 0xF900 <= code <= 0xFAFF or code == 0x3007)


def numbered(syllable):
    """yín -> yin2, lǜ -> lv4, de -> de5; None for anything that is not a pinyin syllable."""
    tone = 5
    letters = []
    for char in unicodedata.normalize("NFD", syllable.lower()):
        if char in TONE_MARKS:
            tone = TONE_MARKS[char]
        elif char == "\u0308":  # the diaeresis of ü
            if not letters or letters[-1] != "u":
                return None
            letters[-1] = "v"
        elif "a" <= char <= "z":
            letters.append(char)
        else:
            return None
    return "".join(letters) + str(tone) if letters else None


def merge_erhua(word, syllables):
    merged = []
    for char, syllable in zip(word, syllables):
        if char == "儿" and syllable == "er5" and merged and not merged[-1][-1:] == "r":
            base = merged[-1]
            tone = base[-1]
            merged[-1] = base[:-1] + tone + "r" + ("5" if tone == "3" else tone)
        else:
            merged.append(syllable)
    return merged


def read_package(tarball):
    with tarfile.open(tarball, "r:gz") as archive:
        package = json.load(archive.extractfile("package/package.json"))
        words = json.load(archive.extractfile("package/json/complete.json"))
    return package, words


def read_corrections(path):
    corrections = {}
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            word, *syllables = line.split()
            if (not all(is_han(c) for c in word) or len(syllables) != len(word)
                    or not all(numbered(s[:-1]) == s[:-1] + "5" and s[-1] in "12345" for s in syllables)):
                sys.exit(f"{path}:{number}: expected a Han word and one numbered syllable per character")
            corrections[word] = syllables
    return corrections


def build_entries(words, corrections):
    entries = {}
    for word, (reading, frequency) in words.items():
        syllables = [numbered(s) for s in reading.split()]
        if not word or not all(is_han(c) for c in word) or len(syllables) != len(word) or None in syllables:
            continue
        entries[word] = (syllables, max(float(frequency), LOWEST_FREQUENCY))
    # A corrected word reads the same inside the data's longer words (洪洞 in 洪洞县).
    longer = [c for c in corrections if len(c) > 1]
    for word, (syllables, frequency) in entries.items():
        for corrected in longer:
            at = word.find(corrected)
            while at >= 0 and word != corrected:
                syllables[at:at + len(corrected)] = corrections[corrected]
                at = word.find(corrected, at + 1)
    for word, syllables in corrections.items():
        frequency = entries[word][1] if word in entries else ADDED_FREQUENCY
        entries[word] = (syllables, frequency)
    return {word: (merge_erhua(word, syllables), frequency) for word, (syllables, frequency) in entries.items()}


def build_trie(words):
    """Nodes in breadth-first order: the sorted prefixes of each length, one length after another."""
    levels = [[""]]
    depth = 1
    while True:
        level = sorted({w[:depth] for w in words if len(w) >= depth})
        if not level:
            break
        levels.append(level)
        depth += 1
    nodes = []
    offset = 0
    for depth, level in enumerate(levels):
        below = levels[depth + 1] if depth + 1 < len(levels) else []
        below_offset = offset + len(level)
        child = 0
        for prefix in level:
            while child < len(below) and below[child][:depth] < prefix:
                child += 1
            first = child
            while child < len(below) and below[child][:depth] == prefix:
                child += 1
            code = ord(prefix[-1]) if prefix else 0
            nodes.append([code, below_offset + first if child > first else 0, child - first, prefix])
        offset += len(level)
    return nodes


def main():
    tarball, corrections_path, licence, output, licence_output = sys.argv[1:6]
    package, words = read_package(tarball)
    if package.get("license") != "ISC":
        sys.exit(f"{tarball}: the package's licence is {package.get('license')!r}, not the ISC licence shipped")
    entries = build_entries(words, read_corrections(corrections_path))
    nodes = build_trie(entries)

    syllable_numbers = {}
    pool = []
    entry_records = []
    for node in nodes:
        word = node[3]
        if word in entries:
            syllables, frequency = entries[word]
            node[3] = len(entry_records)
            entry_records.append((len(pool), len(syllables), min(round(-math.log(frequency) * 1000), 0xFFFF)))
            pool.extend(syllable_numbers.setdefault(s, len(syllable_numbers)) for s in syllables)
        else:
            node[3] = NO_ENTRY
    texts = list(syllable_numbers)
    text_offsets = [0]
    for text in texts:
        text_offsets.append(text_offsets[-1] + len(text))

    with open(output, "wb") as out:
        out.write(MAGIC)
        out.write(struct.pack("<5I", len(nodes), len(entry_records), len(pool), len(texts), text_offsets[-1]))
        out.write(b"".join(struct.pack("<4I", *node) for node in nodes))
        out.write(b"".join(struct.pack("<IHH", *entry) for entry in entry_records))
        out.write(struct.pack(f"<{len(pool)}H", *pool))
        if len(pool) % 2:
            out.write(b"\0\0")
        out.write(struct.pack(f"<{len(text_offsets)}I", *text_offsets))
        out.write("".join(texts).encode("ascii"))
    with open(licence, encoding="utf-8") as source, open(licence_output, "w", encoding="utf-8") as target:
        target.write(source.read())
    print(f"mandarin lexicon: {len(entry_records)} words, {len(nodes)} nodes, {len(texts)} syllables")


if __name__ == "__main__":
    main()
