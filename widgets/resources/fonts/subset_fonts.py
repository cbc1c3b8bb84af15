#!/usr/bin/python3
"""Builds the embedded font files of the widget toolkit.

Needs Debian's fonts-noto-cjk, fonts-noto-cjk-extra, fonts-noto-core, fonts-comfortaa and python3-fonttools,
and the pixel face's package from the npm registry, unpacked anywhere:
    npm pack @fontsource/pixelify-sans && tar xzf fontsource-pixelify-sans-*.tgz
    subset_fonts.py package
The Noto Sans SC faces keep Latin, punctuation and symbols plus the whole GB 2312 set (its 6763 common Simplified
Chinese characters and its own symbols), so that device and role names in Chinese show; rarer characters are
not embedded. A full CJK face would add about 10 MB per weight to every program and to its start-up.
Run from anywhere: the files are written beside this script.
"""
import os
import shutil
import sys
from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
NOTO_CJK = "/usr/share/fonts/opentype/noto"
NOTO = "/usr/share/fonts/truetype/noto"

UNICODE_RANGES = [
    (0x0020, 0x007E),  # Basic Latin
    (0x00A0, 0x017F),  # Latin-1 Supplement, Latin Extended-A
    (0x0192, 0x0192),
    (0x0218, 0x021B),
    (0x02C6, 0x02DD),  # spacing modifiers used as accents
    (0x0391, 0x03C9),  # Greek letters (units, micro)
    (0x2000, 0x206F),  # General Punctuation
    (0x20A0, 0x20CF),  # Currency
    (0x2100, 0x214F),  # Letterlike symbols
    (0x2190, 0x21FF),  # Arrows
    (0x2200, 0x22FF),  # Mathematical operators
    (0x2300, 0x23FF),  # Miscellaneous technical
    (0x2460, 0x24FF),  # Enclosed alphanumerics
    (0x2500, 0x257F),  # Box drawing
    (0x25A0, 0x25FF),  # Geometric shapes
    (0x2713, 0x2717),  # check and cross marks
    (0xFFFD, 0xFFFD),
]


# CJK punctuation and the full-width forms, beyond those GB 2312 has.
CJK_RANGES = [
    (0x3000, 0x303F),
    (0xFF01, 0xFF5E),
]


def _latin():
    return [c for lo, hi in UNICODE_RANGES for c in range(lo, hi + 1)]


def _gb2312():
    """Every character that GB 2312 encodes (rows 0xA1 to 0xF7 of its two-byte form): 7445."""
    chars = set()
    for first in range(0xA1, 0xF8):
        for second in range(0xA1, 0xFF):
            try:
                chars.add(ord(bytes([first, second]).decode("gb2312")))
            except UnicodeDecodeError:
                pass
    return chars


def _cjk_unicodes():
    return sorted(set(_latin()) | _gb2312() | {c for lo, hi in CJK_RANGES for c in range(lo, hi + 1)})


def _subset(font, out_path, unicodes, outlines_only=False):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    # The programs draw glyph outlines unhinted and shape no OpenType features; a large face drops both and
    # keeps less than half its size.
    options.layout_features = [] if outlines_only else ["*"]
    options.hinting = not outlines_only
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    font.flavor = None  # plain OpenType: the pixel face comes as WOFF
    font.save(out_path)
    print("wrote", out_path, os.path.getsize(out_path), "bytes")


def _rename(font, family, style):
    """Gives the face the family and style names the programs ask for."""
    name = font["name"]
    ps_name = (family + "-" + style).replace(" ", "")
    # Localised family names would still announce the CJK family: drop them all.
    for name_id in (1, 2, 4, 6, 16, 17, 21, 22):
        name.removeNames(nameID=name_id)
    for platform in ((3, 1, 0x409), (1, 0, 0)):
        name.setName(family, 1, *platform)
        name.setName(style, 2, *platform)
        name.setName(family + " " + style if style != "Regular" else family, 4, *platform)
        name.setName(ps_name, 6, *platform)
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [ps_name]
        top = cff.topDictIndex[0]
        top.FamilyName = family
        top.FullName = family + " " + style
        # CID-keyed faces also name each of their font dicts.
        if hasattr(top, "FDArray"):
            for fd in top.FDArray:
                if hasattr(fd, "FontName"):
                    fd.FontName = ps_name + "-" + fd.FontName.split("-")[-1]


def _cjk_sc_face(ttc_path):
    collection = TTCollection(ttc_path)
    for font in collection.fonts:
        if font["name"].getDebugName(1).startswith("Noto Sans CJK SC"):
            return font
    raise SystemExit("no SC face in " + ttc_path)


def make_cjk_faces():
    # Noto Sans CJK has no SemiBold weight: Medium is the nearest that differs visibly from Bold.
    cjk = [
        ("NotoSansCJK-Regular.ttc", "Noto Sans SC", "Regular", "NotoSansSC-Regular.otf"),
        ("NotoSansCJK-Bold.ttc", "Noto Sans SC", "Bold", "NotoSansSC-Bold.otf"),
        ("NotoSansCJK-Medium.ttc", "Noto Sans SC SemiBold", "Regular", "NotoSansSC-SemiBold.otf"),
        ("NotoSansCJK-Light.ttc", "Noto Sans SC Light", "Regular", "NotoSansSC-Light.otf"),
    ]
    for source, family, style, target in cjk:
        font = _cjk_sc_face(os.path.join(NOTO_CJK, source))
        _rename(font, family, style)
        _subset(font, os.path.join(HERE, target), _cjk_unicodes(), outlines_only=True)


def make_italic_face():
    _subset(TTFont(os.path.join(NOTO, "NotoSans-Italic.ttf")), os.path.join(HERE, "NotoSans-Italic.ttf"), _latin())


def make_pixel_face(pixel_package):
    # A proportional pixel face in its medium weight. Names hold only the text editor's characters, all Basic
    # Latin, which is the package's "latin" file; the family name stays (no reserved name).
    woff = os.path.join(pixel_package, "files", "pixelify-sans-latin-500-normal.woff")
    if not os.path.isfile(woff):
        raise SystemExit("no " + woff)
    _subset(TTFont(woff), os.path.join(HERE, "PixelifySans-Medium.ttf"), _latin())


def copy_display_face():
    # The display face carries a reserved font name, so it is shipped unmodified.
    shutil.copyfile("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                    os.path.join(HERE, "Comfortaa-Regular.ttf"))
    print("copied Comfortaa-Regular.ttf")


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: subset_fonts.py <unpacked @fontsource/pixelify-sans package folder>")
    make_cjk_faces()
    make_italic_face()
    make_pixel_face(sys.argv[1])
    copy_display_face()


if __name__ == "__main__":
    main()
