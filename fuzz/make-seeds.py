#!/usr/bin/env python3
"""Writes the seed inputs under corpus/. Run from anywhere; rerun after changing the input layouts.

The INI targets' layout (see support/IniFuzzCase.h): flags, section pick, key pick, stretch, path
kind, then the section, the key and (for writes) the value as a length byte and bytes, then the file.
"""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
GB = lambda s: s.encode("gb18030")
SECTION, VOICE, RATE, VOLUME = GB("语音设置"), GB("当前语音库"), GB("语速"), GB("音量")
RAW, GB_NAME, PICK, PICK_SWAPPED = 0, 1, 2, 3
REGULAR, PRIVATE, MISSING, LINK, DIRECTORY = range(5)


def flags(section, key, padded=False, gb_value=False, stretched=False):
    return section | key << 2 | padded << 4 | gb_value << 5 | stretched << 6


def ini_case(flag, file, section=b"", key=b"", value=None, picks=(0, 0), stretch=39, path=REGULAR):
    data = bytes([flag, picks[0], picks[1], stretch, path])
    for piece in (section, key) + (() if value is None else (value,)):
        data += bytes([len(piece)]) + piece
    return data + file


SETTINGS = b"[" + SECTION + b"]\r\n" + VOICE + b"=Microsoft Huihui Desktop\r\n" + RATE + b"=-2\r\n" + VOLUME + b"=80\r\n"
MIXED = (b"; settings\n[Other]\nkey=1\n[" + SECTION + b"]\n  " + RATE + b" = \" 5 \" \n" + VOLUME
         + b"='7'\n#" + VOICE + b"=x\n[" + SECTION + b"]\n" + VOICE + b"=second\n")
TRAIL_BRACKET = b"[\x81]x] \r\nk\x81]=v\x81]\r\n"
FOUR_BYTE = b"[\x81\x30\x81\x30]\n\x95\x32\x82\x36=\x84\x31\xA4\x37\x95\x32\x82\x36\n"
UNTERMINATED_CR = b"[s]\r\nk=v\r"
LONG = b"[s]\nk=\"\x00\xD3\xEF\x00\"\n"

read_seeds = {
    "settings-rate": ini_case(flags(PICK, PICK), SETTINGS, picks=(0, 1)),
    "settings-voice-swapped-case": ini_case(flags(PICK_SWAPPED, PICK), SETTINGS),
    "mixed-quotes-blanks-comments": ini_case(flags(PICK, PICK, padded=True), MIXED, picks=(1, 1)),
    "ascii-case": ini_case(flags(RAW, RAW), b"[Voice]\nVolume = 3\n", b"voice", b"VOLUME"),
    "trail-byte-bracket": ini_case(flags(GB_NAME, GB_NAME), TRAIL_BRACKET, b"\x81]x", b"k\x81]"),
    "four-byte-names": ini_case(flags(PICK, PICK), FOUR_BYTE),
    "unterminated-cr": ini_case(flags(RAW, RAW), UNTERMINATED_CR, b"s", b"k"),
    "long-value": ini_case(flags(RAW, RAW, stretched=True), LONG, b"s", b"k", stretch=41),
    "long-value-odd": ini_case(flags(RAW, RAW, stretched=True), b"[s]\nk=a\x00\xD3\xEF\x00\n", b"s", b"k", stretch=39),
    "missing-file": ini_case(flags(RAW, RAW), b"", b"s", b"k", path=MISSING),
    "directory": ini_case(flags(RAW, RAW), b"", b"s", b"k", path=DIRECTORY),
    "symbolic-link": ini_case(flags(PICK, PICK), SETTINGS, path=LINK),
}

write_seeds = {
    "replace-rate": ini_case(flags(PICK, PICK), SETTINGS, value=b"-3", picks=(0, 1)),
    "add-key": ini_case(flags(RAW, RAW), b"[" + SECTION + b"]\n" + RATE + b"=1\n\n; end\n",
                        "语音设置".encode(), "音量".encode(), b"100"),
    "add-section-unterminated": ini_case(flags(RAW, RAW), b"[Other]\nx=1", b"New", b"key", b"value"),
    "add-section-cr-end": ini_case(flags(RAW, RAW), UNTERMINATED_CR, b"t", b"k", b"v"),
    "create-file": ini_case(flags(RAW, RAW), b"", "语音设置".encode(), "当前语音库".encode(), b"Huihui", path=MISSING),
    "through-link": ini_case(flags(PICK, PICK, padded=True), MIXED, value=b"x", picks=(1, 1), path=LINK),
    "private-file": ini_case(flags(PICK_SWAPPED, PICK), SETTINGS, value=b"", path=PRIVATE),
    "long-value": ini_case(flags(RAW, RAW, gb_value=True, stretched=True), b"[s]\r\n", b"s", b"k",
                           b"\x00\xD3\xEF\x00", stretch=40),
    "quoted-value": ini_case(flags(RAW, RAW), b"[s]\nk=1\n", b"s", b"k", b"' spaced '"),
    "key-with-equals": ini_case(flags(RAW, RAW), SETTINGS, b"s", b"a=b", b"v"),
    "section-with-bracket": ini_case(flags(RAW, RAW), SETTINGS, b"a]b", b"k", b"v"),
    "line-break-in-value": ini_case(flags(RAW, RAW), SETTINGS, b"s", b"k", b"a\r\nb"),
    "trail-byte-bracket": ini_case(flags(GB_NAME, GB_NAME, gb_value=True), TRAIL_BRACKET, b"\x81]x", b"k\x81]",
                                   b"\x95\x32\x82\x36"),
    "directory": ini_case(flags(RAW, RAW), b"", b"s", b"k", b"v", path=DIRECTORY),
}

gb18030_seeds = {
    "ascii": b"Hello, world",
    "settings-names": SECTION + VOICE + RATE + VOLUME,
    "four-byte": b"\x81\x30\x81\x30\x95\x32\x82\x36\x84\x31\xA4\x37\xE3\x32\x9A\x35",
    "cut-off": b"a\x81\x30\x81",
    "stray-bytes": b"\x80\xFF\x81\x7F\xD3",
    "utf8": "语音 € · \U00020000 \ufffd".encode(),
    "bad-utf8": b"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE8\xAF",
}

text_to_int_seeds = {
    "decimal-point": b"12.7",
    "percent": b"80%",
    "plus": b"+5",
    "letters": b"abc",
    "full-width-minus-five": "－５".encode(),
    "wraps": b"4294967297",
    "minimum": b" \t-2147483648",
    "stray-gbk": b"\xA3\xAD\xA3",
}

file_filter_seeds = {
    "wav": b"*.wav",
    "pairs": b"Text|*.txt|All files|*.*||",
    "one-pair": b"Sound|*.wav",
    "empty-first": b"|*.wav|x|y",
    "blanks": b" \t\r\n",
    "empty-pattern-middle": b"a||b|c",
    "trailing-blanks": b"d|p \t",
}


# speech_text: flags (bit 0: separate Han runs), piece size limit (0: the engine's), interrupted piece
# (0xFF: none), character index heard there, then the text.
def speech_case(text, separate_han=False, limit=0, interrupted=0xFF, heard=0):
    return bytes([int(separate_han), limit, interrupted, heard]) + (text if isinstance(text, bytes) else text.encode())


MARKUP = '<speak><audio src="file:///tmp/x.wav">a</audio><break time="60s"/> [[h@l\'oU]] &lt;b&gt;</speak>'
speech_text_seeds = {
    "ssml-and-phonemes": speech_case(MARKUP),
    "ssml-and-phonemes-cut": speech_case(MARKUP, limit=9, interrupted=2, heard=3),
    "mixed-scripts": speech_case("我喜欢Python编程。Hello, 2024年！第3章 Chapter 3\n你好", separate_han=True),
    "mixed-scripts-cut": speech_case("一二三，四五六七八。One two. Three four five six", separate_han=True, limit=15,
                                     interrupted=1, heard=2),
    "sentences": speech_case("One two. Three four; five six, seven\teight\r\nnine", limit=16, interrupted=0, heard=1),
    "invalid-utf8": speech_case(b"a\xff\x00b\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe4\xbd", separate_han=True, limit=5,
                                interrupted=1, heard=9),
    "cut-inside-character": speech_case("你好世界\U00020000\U0001F600", limit=6, interrupted=1, heard=1),
    "tiny-limit": speech_case("ab cd", limit=1),
    "blanks-and-separators": speech_case("\u3000\u00a0\u2028x\u2029\ufeff\u2026\u3007", separate_han=True,
                                         limit=8),
    # Found by fuzzing: a piece cut for size before the run's first letter took the run's script.
    "regression-cut-before-first-letter": speech_case("1 2 3 Hello", separate_han=True, limit=8),
}

# speech_engine: voice (0 English, 1 Mandarin, 2 Cantonese), then the text.
def engine_case(voice, text):
    return bytes([voice]) + (text if isinstance(text, bytes) else text.encode())


speech_engine_seeds = {
    "break": engine_case(0, '<break time="60s"/>'),
    "audio": engine_case(0, '<speak><audio src="file:///tmp/x.wav">x</audio></speak>'),
    "phonemes": engine_case(0, "[[h@l'oU]] [[_:_:_:_:]]"),
    "entities": engine_case(2, "&lt;break/&gt; &#60; 你好"),
    "mandarin-mixed": engine_case(1, "我喜欢Python编程。<break time=\"60s\"/>第3章"),
    "invalid-utf8": engine_case(1, b"a\xff\x00b\xc0\xaf \xe4\xbd\xa0\xed\xa0\x80 [[a]]\xe4\xbd"),
    "empty": engine_case(0, ""),
    # Found by fuzzing: libespeak-ng 1.51 reads freed memory when a Mandarin voice meets this Greek
    # symbol (a fault of the library; see the comment on the suppression in the target).
    "library-fault-greek-symbol-mandarin": engine_case(1, "\u03f6"),
}

# mandarin_reader: the piece of text as it stands.
mandarin_reader_seeds = {
    "polyphones": "这家银行的行长从小在农村长大。".encode(),
    "numbers": "2026年12月12日，气温-5℃，涨幅5.2%，请拨打13812345678或010-12345678。".encode(),
    "mixed-latin": "GDP增长了5%，CEO说AI很重要。Hello, world!".encode(),
    "yi-bu": "一个人不是不去，统一行动，第一名，十一，看一看。".encode(),
    "invalid-and-signs": b"\xff\xfe" + "中".encode() + b"\xc0\xaf" + "文".encode() + b"\xe4\xb8"
                         + " 1,234.5.6 ¥$€ 3-5~7—9 08:30:99 1/0 ２０２６年".encode(),
    "erhua-particles": "花儿一会儿就开了，哪儿都有？他慢慢地走了。".encode(),
}

for target, seeds in {"ini_read": read_seeds, "ini_write_roundtrip": write_seeds, "gb18030": gb18030_seeds,
                      "text_to_int": text_to_int_seeds, "file_filter": file_filter_seeds,
                      "speech_text": speech_text_seeds, "speech_engine": speech_engine_seeds,
                      "mandarin_reader": mandarin_reader_seeds}.items():
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(data)
