#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_png, fuzz_framelist and fuzz_particles into corpus/. Run it again after changing it;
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


def particle_file(keys):
    body = "".join("<key>%s</key>%s\n" % (k, v) for k, v in keys)
    return '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>\n' + body + '</dict></plist>\n'


def real(x):
    return "<real>%s</real>" % x


def integer(n):
    return "<integer>%s</integer>" % n


def string(s):
    return "<string>%s</string>" % s


def particle_seeds():
    # The game's sparkle (as the asset tool writes it), with its picture beside the file.
    write("fuzz_particles", "sparkle.plist", particle_file([
        ("maxParticles", integer(60)), ("duration", real(-1)), ("emissionRate", real(30)),
        ("emitterType", integer(0)), ("particleLifespan", real(1.6)), ("particleLifespanVariance", real(0.5)),
        ("angle", real(90)), ("angleVariance", real(180)), ("sourcePositionVariancex", real(50)),
        ("sourcePositionVariancey", real(40)), ("speed", real(70)), ("speedVariance", real(25)),
        ("gravityy", real(-30)), ("tangentialAcceleration", real(10)), ("tangentialAccelVariance", real(20)),
        ("startParticleSize", real(26)), ("startParticleSizeVariance", real(10)), ("finishParticleSize", real(8)),
        ("finishParticleSizeVariance", real(4)), ("rotationStartVariance", real(180)), ("rotationEnd", real(180)),
        ("rotationEndVariance", real(90)), ("startColorRed", real(1.0)), ("startColorGreen", real(0.85)),
        ("startColorBlue", real(0.35)), ("startColorAlpha", real(1.0)), ("finishColorAlpha", real(0)),
        ("blendFuncSource", integer(770)), ("blendFuncDestination", integer(1)),
        ("textureFileName", string("dot.png"))]))
    # Radius mode for a short duration, rate from count and life, the picture through the search root.
    write("fuzz_particles", "radius.plist", particle_file([
        ("maxParticles", integer(12)), ("duration", real(0.3)), ("emissionRate", real(0)),
        ("emitterType", integer(1)), ("particleLifespan", real(0.4)), ("maxRadius", real(80)),
        ("maxRadiusVariance", real(10)), ("minRadius", real(5)), ("rotatePerSecond", real(360)),
        ("rotatePerSecondVariance", real(90)), ("finishParticleSize", real(-1)), ("rotationIsDir", integer(1)),
        ("startColorVarianceRed", real(0.5)), ("finishColorVarianceAlpha", real(1)),
        ("blendFuncSource", integer(1)), ("blendFuncDestination", integer(771)),
        ("textureFileName", string("root.png"))]))
    # Numbers at and past their ends: no life, a vanishing life, huge rates, sizes, speeds and colours.
    write("fuzz_particles", "extremes.plist", particle_file([
        ("maxParticles", integer(2000000000)), ("duration", real("1e38")), ("emissionRate", real("3e38")),
        ("particleLifespan", real("1e-40")), ("particleLifespanVariance", real("-3e38")),
        ("speed", real("3e38")), ("speedVariance", real("3e38")), ("gravityx", real("-3e38")),
        ("radialAcceleration", real("3e38")), ("startParticleSize", real("1e30")),
        ("finishParticleSize", real("-1e30")), ("startColorRed", real("3e38")), ("startColorVarianceRed", real("3e38")),
        ("finishColorGreen", real("-3e38")), ("angle", real("1e30")), ("rotationStart", real("nan")),
        ("blendFuncSource", integer(-5)), ("blendFuncDestination", string("12abc")),
        ("textureFileName", string("dot.png"))]))
    # Nothing but defaults; a life of zero; a picture that does not exist; not a dictionary at all.
    write("fuzz_particles", "empty.plist", particle_file([]))
    write("fuzz_particles", "no_life.plist", particle_file([
        ("maxParticles", integer(5)), ("particleLifespan", real(0)), ("emissionRate", real(0)),
        ("textureFileName", string("../fx/dot.png"))]))
    write("fuzz_particles", "no_texture.plist", particle_file([
        ("maxParticles", string("7")), ("textureFileName", string("nowhere.png"))]))
    write("fuzz_particles", "array.plist", '<plist><array><dict><key>maxParticles</key><integer>3</integer></dict></array></plist>')


if __name__ == "__main__":
    png_seeds()
    framelist_seeds()
    particle_seeds()
