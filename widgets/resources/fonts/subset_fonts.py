#!/usr/bin/python3
"""Builds the embedded font files of the widget toolkit from Debian's font packages.

Needs: fonts-noto-cjk, fonts-noto-cjk-extra, fonts-noto-core, fonts-comfortaa, fonts-dotgothic16, fonttools.
The programs only show Western text, so the faces are cut down to the Latin blocks, punctuation, symbols
and arrows; a full CJK face would add about 10 MB per weight to every program and to its start-up.
Run from anywhere: the files are written beside this script.
"""
import os
import shutil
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


def _unicodes():
    return [c for lo, hi in UNICODE_RANGES for c in range(lo, hi + 1)]


def _subset(font, out_path):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.layout_features = ["*"]
    options.hinting = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=_unicodes())
    subsetter.subset(font)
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


def main():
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
        _subset(font, os.path.join(HERE, target))

    _subset(TTFont(os.path.join(NOTO, "NotoSans-Italic.ttf")), os.path.join(HERE, "NotoSans-Italic.ttf"))
    # The pixel face: the family name stays (no reserved name), only the glyph set is cut.
    _subset(TTFont("/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf"),
            os.path.join(HERE, "DotGothic16-Regular.ttf"))
    # The display face carries a reserved font name, so it is shipped unmodified.
    shutil.copyfile("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                    os.path.join(HERE, "Comfortaa-Regular.ttf"))
    print("copied Comfortaa-Regular.ttf")


if __name__ == "__main__":
    main()
