#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_png and fuzz_framelist into corpus/. Run it again after changing it;
the seeds are committed, so the fuzz tests do not need it."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)


def png(width, height, color_type, bit_depth, rows, extra=b"", interlaced=False):
    """rows: list of per-row sample bytes (without filter bytes)."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    bits_per_pixel = channels * bit_depth

    def row_bytes(w):
        return (w * bits_per_pixel + 7) // 8

    if not interlaced:
        raw = b"".join(b"\x00" + r for r in rows)
    else:
        # Adam7 for byte-aligned samples only (bit depth >= 8), which is all the seeds use.
        bpp = bits_per_pixel // 8
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        raw = b""
        for x0, y0, dx, dy in passes:
            for y in range(y0, height, dy):
                line = b"".join(rows[y][x * bpp:(x + 1) * bpp] for x in range(x0, width, dx))
                if line:
                    raw += b"\x00" + line
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def png_seeds():
    write("fuzz_png", "gray1x1.png", png(1, 1, 0, 8, [b"\x80"]))
    write("fuzz_png", "gray_bits2.png", png(5, 2, 0, 2, [b"\x1b\xc0", b"\xe4\x40"]))
    write("fuzz_png", "rgba2x2.png", png(2, 2, 6, 8, [b"\xff\x00\x00\xff\x00\xff\x00\x80", b"\x00\x00\xff\x00\xc8\x64\x32\x40"]))
    write("fuzz_png", "rgb16.png", png(2, 1, 2, 16, [b"\xff\xff\x00\x00\x12\x34" + b"\x00\x00\xff\xff\x80\x80"],
                                       extra=chunk(b"gAMA", struct.pack(">I", 45455))))
    write("fuzz_png", "palette_trns.png", png(3, 2, 3, 8, [b"\x00\x01\x02", b"\x02\x01\x00"],
                                              extra=chunk(b"PLTE", b"\xff\x00\x00\x00\xff\x00\x00\x00\xff") +
                                              chunk(b"tRNS", b"\xff\x00\x80")))
    write("fuzz_png", "graya_interlaced.png",
          png(9, 9, 4, 8, [bytes((x * 28 + y) & 0xff for x in range(18)) for y in range(9)], interlaced=True))
    write("fuzz_png", "rgba16_interlaced.png",
          png(3, 3, 6, 16, [bytes((x * 7 + y * 13) & 0xff for x in range(24)) for y in range(3)], interlaced=True,
              extra=chunk(b"sRGB", b"\x00")))


def frame(name, body):
    return "<key>%s</key><dict>%s</dict>\n" % (name, body)


def frame_list(frames, metadata='<key>format</key><integer>2</integer>'
                                '<key>textureFileName</key><string>sheet.png</string>'
                                '<key>size</key><string>{128,64}</string>'):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>\n<key>frames</key><dict>\n' + frames +
            '</dict>\n<key>metadata</key><dict>' + metadata + '</dict>\n</dict></plist>\n')


def framelist_seeds():
    write("fuzz_framelist", "format2.plist", frame_list(
        frame("a.png", "<key>frame</key><string>{{0,0},{16,8}}</string><key>offset</key><string>{1,-2}</string>"
                       "<key>rotated</key><false/><key>sourceColorRect</key><string>{{3,4},{16,8}}</string>"
                       "<key>sourceSize</key><string>{20,14}</string>") +
        frame("b.png", "<key>frame</key><string>{{16,0},{30,10}}</string><key>offset</key><string>{0,0}</string>"
                       "<key>rotated</key><true/><key>sourceSize</key><string>{30,10}</string>")))
    write("fuzz_framelist", "format0.plist", frame_list(
        frame("old.png", "<key>x</key><integer>2</integer><key>y</key><integer>3</integer>"
                         "<key>width</key><integer>10</integer><key>height</key><real>12.5</real>"
                         "<key>offsetX</key><real>1.5</real><key>offsetY</key><real>-1</real>"
                         "<key>originalWidth</key><integer>14</integer><key>originalHeight</key><integer>-16</integer>"),
        metadata="<key>format</key><integer>0</integer>"))
    write("fuzz_framelist", "format3.plist", frame_list(
        frame("new.png", "<key>textureRect</key><string>{{4,4},{8,20}}</string><key>textureRotated</key><true/>"
                         "<key>spriteOffset</key><string>{ 2 , 2 }</string>"
                         "<key>spriteSourceSize</key><string>{12,24}</string>"
                         "<key>aliases</key><array><string>alias.png</string></array>"),
        metadata="<key>format</key><integer>3</integer><key>textureFileName</key><string>s.png</string>"))
    write("fuzz_framelist", "broken.plist", frame_list(
        frame("out.png", "<key>frame</key><string>{{120,60},{16,8}}</string>") +
        frame("bad.png", "<key>frame</key><string>{{1,2},{3}}</string><key>offset</key><string>{x}</string>") +
        "<key>s.png</key><string>{{0,0},{1,1}}</string>\n<key>lonely</key>"))
    write("fuzz_framelist", "values.plist",
          '<plist><array><integer>12x</integer><real>1e999</real><real>-0.5</real><string>YES</string>'
          '<date>2020-01-01T00:00:00Z</date><data>AAEC</data><dict><key>k</key><array><array/></array></dict>'
          '<unknown/></array></plist>')


if __name__ == "__main__":
    png_seeds()
    framelist_seeds()
