#!/usr/bin/env python3
"""Paints the hall's pictures of the sample installation as PNG files (data/pack/hall/):
the room tiles (78 x 68), the rose task tile, the function pictures (32 x 32) and the two
heads (60 x 60), each in three looks: normal, under the mouse (a golden frame, brighter) and
pressed (darker, the motif one pixel down); and the prize pool's pictures: the digits 0 to 9
(20 x 28, gold on a dark plate), the rolling digit strip (twenty frames of the plate with its
digits passing upwards) and the flash over a new figure (274 x 40, six frames of a pulsing glow);
and the lucky draw's eight prizes (60 x 60), its highlight frame and its win marker.
Run it again after changing a motif:
    python3 tools/hallart/hallart.py data/pack/hall
Only the standard library: shapes are tested at 4 x 4 points a pixel for smooth edges."""
import math
import os
import struct
import sys
import zlib

SS = 4


def png(path, w, h, px):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            r, g, b, a = px[y * w + x]
            raw += bytes((int(r + .5), int(g + .5), int(b + .5), int(a * 255 + .5)))

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [(0.0, 0.0, 0.0, 0.0)] * (w * h)
        self.dy = 0

    def paint(self, inside, colour, box=None):
        """`inside(x, y)` in pixel units; `colour` an (r,g,b,a) or a function of (x, y)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0 + self.dy) - 1)
        x1, y1 = min(self.w, int(x1) + 2), min(self.h, int(y1 + self.dy) + 2)
        for y in range(y0, y1):
            for x in range(x0, x1):
                n = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + .5) / SS, y - self.dy + (sy + .5) / SS):
                            n += 1
                if not n:
                    continue
                c = colour(x + .5, y - self.dy + .5) if callable(colour) else colour
                a = c[3] * n / (SS * SS)
                r, g, b, da = self.px[y * self.w + x]
                oa = a + da * (1 - a)
                if oa <= 0:
                    continue
                mix = lambda s, d: (s * a + d * da * (1 - a)) / oa
                self.px[y * self.w + x] = (mix(c[0], r), mix(c[1], g), mix(c[2], b), oa)

    def adjust(self, f):
        self.px = [(min(255, r * f), min(255, g * f), min(255, b * f), a) for r, g, b, a in self.px]


def rrect(l, t, r, b, rad):
    def inside(x, y):
        if x < l or x > r or y < t or y > b:
            return False
        cx = min(max(x, l + rad), r - rad)
        cy = min(max(y, t + rad), b - rad)
        return (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad
    return inside


def ring(inner, outer):
    return lambda x, y: outer(x, y) and not inner(x, y)


def circle(cx, cy, rad):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def poly(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c
    return inside


def line(x1, y1, x2, y2, width):
    def inside(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = max(0, min(1, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        return (x - x1 - t * dx) ** 2 + (y - y1 - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def rotated(points, cx, cy, deg):
    a = math.radians(deg)
    return [(cx + (x - cx) * math.cos(a) - (y - cy) * math.sin(a), cy + (x - cx) * math.sin(a) + (y - cy) * math.cos(a))
            for x, y in points]


def vgrad(top, bottom, t0, t1):
    def colour(x, y):
        k = max(0, min(1, (y - t0) / (t1 - t0)))
        return tuple(top[i] + (bottom[i] - top[i]) * k for i in range(3)) + (1.0,)
    return colour


def star(cx, cy, ro, ri, deg=-90):
    pts = []
    for i in range(10):
        r = ro if i % 2 == 0 else ri
        a = math.radians(deg + i * 36)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


GOLD = (240, 196, 64, 1.0)
GOLD_DARK = (168, 120, 24, 1.0)
WHITE = (255, 255, 255, 1.0)
RED = (208, 32, 32, 1.0)
BLACK = (24, 24, 24, 1.0)

# 5 x 7 digits for the points rooms' numbers.
DIGITS = {"1": "..#...##....#....#....#....#...###.", "2": ".###.#...#....#...#...#...#...#####"}


def digit(c, ch, left, top, size, colour):
    rows = DIGITS[ch]
    for i, on in enumerate(rows):
        if on == "#":
            x, y = left + (i % 5) * size, top + (i // 5) * size
            c.paint(rrect(x, y, x + size, y + size, size * .3), colour, (x, y, x + size, y + size))


def card(c, cx, cy, deg, suit):
    w, h = 20, 28
    body = rotated([(cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2), (cx + w / 2, cy + h / 2), (cx - w / 2, cy + h / 2)], cx, cy, deg)
    c.paint(poly(rotated([(x + 1, y + 1) for x, y in body], cx + 1, cy + 1, 0)), (0, 0, 0, .35))
    c.paint(poly(body), (250, 250, 245, 1.0))
    edge = poly(rotated([(cx - w / 2 + 1, cy - h / 2 + 1), (cx + w / 2 - 1, cy - h / 2 + 1), (cx + w / 2 - 1, cy + h / 2 - 1),
                         (cx - w / 2 + 1, cy + h / 2 - 1)], cx, cy, deg))
    c.paint(ring(edge, poly(body)), (120, 120, 120, 1.0))
    colour = RED if suit in "hd" else BLACK
    if suit == "h":
        shape = lambda x, y: circle(cx - 3, cy - 2, 3.6)(x, y) or circle(cx + 3, cy - 2, 3.6)(x, y) or \
            poly([(cx - 6.4, cy - .8), (cx + 6.4, cy - .8), (cx, cy + 7)])(x, y)
    elif suit == "s":
        shape = lambda x, y: circle(cx - 3, cy + 1.5, 3.4)(x, y) or circle(cx + 3, cy + 1.5, 3.4)(x, y) or \
            poly([(cx - 6.2, cy + .6), (cx + 6.2, cy + .6), (cx, cy - 7)])(x, y) or poly([(cx, cy + 2), (cx - 2.5, cy + 7), (cx + 2.5, cy + 7)])(x, y)
    else:
        shape = poly([(cx, cy - 7), (cx + 5, cy), (cx, cy + 7), (cx - 5, cy)])
    a = math.radians(-deg)
    c.paint(lambda x, y: shape(cx + (x - cx) * math.cos(a) - (y - cy) * math.sin(a), cy + (x - cx) * math.sin(a) + (y - cy) * math.cos(a)), colour)


def coin(c, cx, cy, r):
    c.paint(circle(cx, cy + 1, r), GOLD_DARK)
    c.paint(circle(cx, cy, r), vgrad((255, 230, 120), (220, 160, 40), cy - r, cy + r))
    c.paint(ring(circle(cx, cy, r * .62), circle(cx, cy, r * .75)), GOLD_DARK)


def crown(c, cx, cy):
    pts = [(cx - 12, cy + 6), (cx - 13, cy - 6), (cx - 6, cy), (cx, cy - 9), (cx + 6, cy), (cx + 13, cy - 6), (cx + 12, cy + 6)]
    c.paint(poly(pts), vgrad((255, 236, 130), (214, 150, 30), cy - 9, cy + 6))
    for x in (-13, 0, 13):
        c.paint(circle(cx + x, cy - 7 if x else cy - 10, 2), (255, 80, 80, 1.0))
    c.paint(rrect(cx - 12, cy + 4, cx + 12, cy + 8, 1.5), GOLD_DARK)


def trophy(c, cx, cy):
    gold = vgrad((255, 236, 130), (200, 140, 24), cy - 14, cy + 14)
    c.paint(lambda x, y: ellipse(cx, cy - 8, 11, 4)(x, y) or (y >= cy - 8 and ellipse(cx, cy - 8, 11, 13)(x, y) and y <= cy + 2), gold)
    c.paint(ring(circle(cx - 11, cy - 3, 3.5), circle(cx - 11, cy - 3, 6)), gold)
    c.paint(ring(circle(cx + 11, cy - 3, 3.5), circle(cx + 11, cy - 3, 6)), gold)
    c.paint(rrect(cx - 2.5, cy + 2, cx + 2.5, cy + 9, 1), gold)
    c.paint(rrect(cx - 9, cy + 9, cx + 9, cy + 14, 1.5), (120, 70, 30, 1.0))
    c.paint(ellipse(cx, cy - 8, 8, 2.5), (150, 100, 20, 1.0))
    c.paint(star(cx, cy - 1, 4, 1.8), WHITE)


def medal(c, cx, cy):
    c.paint(poly([(cx - 10, cy - 16), (cx - 3, cy - 16), (cx + 2, cy - 2), (cx - 5, cy - 2)]), (210, 40, 40, 1.0))
    c.paint(poly([(cx + 10, cy - 16), (cx + 3, cy - 16), (cx - 2, cy - 2), (cx + 5, cy - 2)]), (40, 90, 210, 1.0))
    coin(c, cx, cy + 5, 10)
    c.paint(star(cx, cy + 5, 6, 2.6), (255, 250, 220, 1.0))


def rose(c, cx, cy, scale=1.0):
    s = scale
    c.paint(line(cx, cy + 4 * s, cx - 2 * s, cy + 24 * s, 2.4 * s), (40, 130, 50, 1.0))
    c.paint(ellipse(cx - 7 * s, cy + 15 * s, 6 * s, 3 * s), (60, 160, 60, 1.0))
    c.paint(ellipse(cx + 5 * s, cy + 11 * s, 5 * s, 2.6 * s), (60, 160, 60, 1.0))
    for dx, dy, r, col in ((-6, 0, 7, (170, 10, 40)), (6, 0, 7, (170, 10, 40)), (0, 4, 8, (190, 20, 50)),
                           (-3, -4, 6, (220, 40, 70)), (3, -4, 6, (220, 40, 70)), (0, -1, 4.5, (240, 80, 100))):
        c.paint(circle(cx + dx * s, cy + dy * s, r * s), col + (1.0,))
    c.paint(ring(circle(cx, cy - 1 * s, 2 * s), circle(cx, cy - 1 * s, 3 * s)), (150, 0, 30, 1.0))


def tile(motif, top, bottom, look):
    w, h = 78, 68
    c = Canvas(w, h)
    c.paint(rrect(1, 2, 77, 67, 9), (0, 0, 0, .45))
    c.paint(rrect(0, 0, 76, 65, 9), vgrad(top, bottom, 0, 65))
    c.paint(lambda x, y: rrect(3, 3, 73, 62, 7)(x, y) and y < 22 and ellipse(38, 6, 40, 18)(x, y), (255, 255, 255, .16))
    c.dy = 1 if look == 2 else 0
    motif(c)
    c.dy = 0
    if look == 1:
        c.adjust(1.16)
        c.paint(ring(rrect(3, 3, 73, 62, 7), rrect(0, 0, 76, 65, 9)), (255, 236, 96, 1.0))
        c.paint(ring(rrect(4.2, 4.2, 71.8, 60.8, 6), rrect(3, 3, 73, 62, 7)), (255, 255, 200, .6))
    else:
        c.paint(ring(rrect(1.6, 1.6, 74.4, 63.4, 8), rrect(0, 0, 76, 65, 9)), GOLD if look == 0 else GOLD_DARK)
    if look == 2:
        c.adjust(.8)
    return c


def icon(motif, base, look):
    c = Canvas(32, 32)
    c.paint(circle(16.5, 17, 15), (0, 0, 0, .4))
    c.paint(circle(16, 16, 15), vgrad(tuple(min(255, v * 1.3) for v in base), base, 1, 31))
    c.paint(ellipse(16, 9, 10, 5), (255, 255, 255, .22))
    c.dy = 1 if look == 2 else 0
    motif(c)
    c.dy = 0
    c.paint(ring(circle(16, 16, 13.6), circle(16, 16, 15)), (255, 236, 96, 1.0) if look == 1 else GOLD_DARK)
    if look == 1:
        c.adjust(1.15)
    if look == 2:
        c.adjust(.78)
    return c


def globe(c):
    c.paint(circle(16, 16, 9), (90, 170, 250, 1.0))
    c.paint(lambda x, y: poly([(10, 11), (15, 9), (17, 13), (13, 17), (14, 22), (11, 20), (9, 15)])(x, y) or
            poly([(18, 17), (23, 15), (24, 20), (20, 23)])(x, y), (70, 170, 80, 1.0))
    c.paint(ring(ellipse(16, 16, 3.4, 8.4), ellipse(16, 16, 4.4, 9)), (230, 245, 255, .8))
    c.paint(line(7, 16, 25, 16, 1), (230, 245, 255, .8))
    c.paint(ring(circle(16, 16, 8.3), circle(16, 16, 9.2)), (230, 245, 255, 1.0))


def bag(c):
    c.paint(ellipse(16, 19, 9, 8), (170, 110, 50, 1.0))
    c.paint(poly([(12, 12), (20, 12), (22, 7), (10, 7)]), (150, 95, 40, 1.0))
    c.paint(rrect(11, 11, 21, 13.5, 1), (240, 200, 80, 1.0))
    c.paint(star(16, 20, 4, 1.7), (255, 220, 100, 1.0))


def coins(c):
    for i, y in enumerate((22, 19, 16)):
        c.paint(ellipse(13, y + 1, 7, 3), GOLD_DARK)
        c.paint(ellipse(13, y, 7, 3), (250, 210, 90, 1.0))
    coin(c, 21, 13, 6)


def gift(c):
    c.paint(rrect(8, 14, 24, 25, 1.5), (220, 50, 60, 1.0))
    c.paint(rrect(7, 11, 25, 15, 1.5), (240, 70, 80, 1.0))
    c.paint(rrect(14.5, 11, 17.5, 25, 0), (255, 220, 90, 1.0))
    c.paint(lambda x, y: ellipse(12.5, 9, 4, 2.5)(x, y) or ellipse(19.5, 9, 4, 2.5)(x, y), (255, 220, 90, 1.0))


def scroll(c):
    c.paint(rrect(9, 9, 23, 24, 1.5), (245, 230, 190, 1.0))
    c.paint(lambda x, y: ellipse(9, 16.5, 2, 8)(x, y) or ellipse(23, 16.5, 2, 8)(x, y), (190, 140, 70, 1.0))
    for y in (13, 16.5, 20):
        c.paint(line(12, y, 20, y, 1.2), (120, 90, 60, 1.0))


def bell(c):
    c.paint(lambda x, y: (y >= 12 and ellipse(16, 12, 7, 8)(x, y) and y <= 21) or ellipse(16, 12, 7, 4.5)(x, y) or
            poly([(8, 21), (24, 21), (22, 17), (10, 17)])(x, y), vgrad((255, 236, 130), (210, 150, 30), 6, 22))
    c.paint(circle(16, 23, 2.2), GOLD_DARK)
    c.paint(circle(16, 6.5, 1.6), GOLD_DARK)


def wheel(c):
    cols = [(230, 60, 60), (250, 200, 60), (70, 160, 230), (90, 190, 90)]
    for i in range(8):
        a0 = i * math.pi / 4

        def inside(x, y, a0=a0):
            if (x - 16) ** 2 + (y - 16) ** 2 > 81:
                return False
            a = math.atan2(y - 16, x - 16) % (2 * math.pi)
            return a0 <= a < a0 + math.pi / 4
        c.paint(inside, cols[i % 4] + (1.0,))
    c.paint(ring(circle(16, 16, 9), circle(16, 16, 10)), WHITE)
    c.paint(circle(16, 16, 2.2), WHITE)
    c.paint(poly([(16, 3), (13.5, 8), (18.5, 8)]), (255, 255, 255, 1.0))


def head(male, look):
    c = Canvas(60, 60)
    c.paint(rrect(0, 0, 59, 59, 8), vgrad((120, 170, 230), (40, 80, 150), 0, 60) if male else vgrad((250, 180, 200), (190, 80, 120), 0, 60))
    c.dy = 1 if look == 2 else 0
    hair = (60, 40, 30, 1.0) if male else (110, 50, 30, 1.0)
    if not male:
        c.paint(rrect(13, 16, 47, 52, 10), hair)
    c.paint(ellipse(30, 58, 20, 12), (240, 240, 250, 1.0) if male else (250, 220, 90, 1.0))
    c.paint(rrect(26, 38, 34, 48, 2), (250, 214, 180, 1.0))
    c.paint(ellipse(30, 28, 13, 15), (252, 222, 190, 1.0))
    if male:
        c.paint(lambda x, y: ellipse(30, 18, 14, 8)(x, y) and y < 20, hair)
        c.paint(poly([(17, 20), (22, 14), (25, 22)]), hair)
    else:
        c.paint(lambda x, y: ellipse(30, 19, 15, 9)(x, y) and y < 21, hair)
        c.paint(circle(44, 14, 4), (240, 70, 110, 1.0))
    for x in (25, 35):
        c.paint(ellipse(x, 28, 1.6, 2.2), (40, 30, 30, 1.0))
    c.paint(lambda x, y: ellipse(30, 34, 5, 3)(x, y) and y > 34, (200, 80, 80, 1.0))
    c.paint(lambda x, y: circle(21, 33, 2.6)(x, y) or circle(39, 33, 2.6)(x, y), (250, 150, 150, .5))
    c.dy = 0
    c.paint(ring(rrect(2, 2, 57, 57, 7), rrect(0, 0, 59, 59, 8)), (255, 236, 96, 1.0) if look == 1 else GOLD)
    if look == 2:
        c.adjust(.8)
    return c


# The prize pool's digits: strokes in a 12 x 20 box, each a polyline (arcs sampled), drawn with
# round ends. Angles in degrees, 0 to the right, 90 downwards.
def arc(cx, cy, rx, ry, a0, a1, n=28):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)), cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n)))
            for i in range(n + 1)]


def six():
    return [arc(6, 13.6, 4.9, 5.4, 0, 360), [(1.15, 14), (1.5, 8.5), (3.2, 4), (6.2, 1.3), (9.8, 1.4)]]


DIGIT_STROKES = {
    0: [arc(6, 10, 4.9, 9, 0, 360)],
    1: [[(3.2, 4.2), (6.6, 1.2), (6.6, 19)], [(3.2, 19), (10, 19)]],
    2: [arc(6, 5.6, 4.8, 4.6, 195, 400) + [(1.2, 19), (11, 19)]],
    3: [arc(6, 5.2, 4.6, 4.2, 205, 450), arc(6, 14.4, 5, 4.8, 270, 515)],
    4: [[(8.6, 19), (8.6, 1.2), (0.9, 13.6), (11.4, 13.6)]],
    5: [[(10.6, 1.2), (2.2, 1.2), (1.7, 9.2)] + arc(6, 13.7, 4.9, 5.4, 235, 505)],
    6: six(),
    7: [[(1, 1.2), (11, 1.2), (4.8, 19)]],
    8: [arc(6, 5.2, 4.3, 4.1, 0, 360), arc(6, 14.4, 5, 4.9, 0, 360)],
    9: [[(12 - x, 20 - y) for x, y in stroke] for stroke in six()],
}

PLATE_W, PLATE_H = 20, 28


def strokes_inside(strokes, dx, dy, width):
    segs = []
    for stroke in strokes:
        for (x1, y1), (x2, y2) in zip(stroke, stroke[1:]):
            segs.append(line(x1 + dx, y1 + dy, x2 + dx, y2 + dy, width))
    return lambda x, y: any(s(x, y) for s in segs)


def plate(c):
    c.paint(rrect(0, 0, PLATE_W, PLATE_H, 3.5), vgrad((70, 40, 20), (22, 10, 4), 0, PLATE_H))
    c.paint(ring(rrect(1.2, 1.2, PLATE_W - 1.2, PLATE_H - 1.2, 2.6), rrect(0, 0, PLATE_W, PLATE_H, 3.5)), GOLD_DARK)


def plate_digit(c, d, dy=0.0, alpha=1.0, clip=None):
    inside = strokes_inside(DIGIT_STROKES[d], 4, 4 + dy, 2.5)
    shadow = strokes_inside(DIGIT_STROKES[d], 4.6, 4.8 + dy, 2.5)
    keep = clip if clip else (lambda x, y: True)
    c.paint(lambda x, y: keep(x, y) and shadow(x, y), (0, 0, 0, .6 * alpha))
    gold = vgrad((255, 244, 170), (236, 168, 36), 4 + dy, 24 + dy)
    c.paint(lambda x, y: keep(x, y) and inside(x, y), lambda x, y: gold(x, y)[:3] + (alpha,))


def digit_picture(d):
    c = Canvas(PLATE_W, PLATE_H)
    plate(c)
    plate_digit(c, d)
    c.paint(lambda x, y: rrect(2.4, 2.4, PLATE_W - 2.4, PLATE_H - 2.4, 2)(x, y) and y < 9, (255, 255, 255, .10))
    return c


def rolling_frame(f):
    """Frame f of 20: digit f // 2 leaving upwards, half way to the next one on odd frames."""
    c = Canvas(PLATE_W, PLATE_H)
    plate(c)
    window = rrect(2, 2, PLATE_W - 2, PLATE_H - 2, 2)
    shift = PLATE_H * (f % 2) / 2.0
    d = f // 2
    for k, off in ((d, -shift), ((d + 1) % 10, PLATE_H - shift)):
        for ghost, a in ((2.5, .28), (-2.5, .28), (0, 1.0)):
            plate_digit(c, k, off + ghost, a, window)
    c.paint(lambda x, y: window(x, y) and y < 7, lambda x, y: (0, 0, 0, .55 * (7 - y) / 5))
    c.paint(lambda x, y: window(x, y) and y > PLATE_H - 7, lambda x, y: (0, 0, 0, .55 * (y - PLATE_H + 7) / 5))
    return c


FLASH_W, FLASH_H = 274, 40


def flash_frame(f):
    """Frame f of 6: a golden glow around the figure, brightest on frame 3, with sparkles."""
    c = Canvas(FLASH_W, FLASH_H)
    k = 0.35 + 0.65 * math.sin(math.pi * (f + 0.5) / 6)
    outer = rrect(0, 0, FLASH_W, FLASH_H, 9)
    c.paint(ring(rrect(3.5, 3.5, FLASH_W - 3.5, FLASH_H - 3.5, 6), outer), (255, 210, 60, .45 * k))
    c.paint(ring(rrect(5, 5, FLASH_W - 5, FLASH_H - 5, 5), rrect(3.5, 3.5, FLASH_W - 3.5, FLASH_H - 3.5, 6)),
            (255, 248, 190, .95 * k))
    c.paint(rrect(5, 5, FLASH_W - 5, FLASH_H - 5, 5), (255, 230, 120, .16 * k))
    for i in range(5):
        x = 14 + ((i * 61 + f * 23) % (FLASH_W - 28))
        y = 4 if i % 2 == 0 else FLASH_H - 4
        c.paint(star(x, y, 4.5 * k + 1.5, 1.6), (255, 255, 230, 1.0), (x - 7, y - 7, x + 7, y + 7))
    return c


FELT_GREEN = ((40, 150, 80), (12, 80, 40))
FELT_BLUE = ((60, 120, 210), (20, 50, 120))
FELT_RED = ((190, 60, 60), (100, 20, 30))

TILES = {
    11: (FELT_GREEN, lambda c: (card(c, 32, 34, -12, "s"), card(c, 44, 33, 10, "h"), coin(c, 19, 49, 7))),
    12: (FELT_GREEN, lambda c: (card(c, 27, 40, -18, "s"), card(c, 39, 38, 0, "h"), card(c, 51, 40, 18, "d"), crown(c, 39, 15))),
    21: (FELT_BLUE, lambda c: (c.paint(star(32, 34, 20, 8.5), vgrad((255, 240, 140), (230, 160, 30), 14, 54)),
                               digit(c, "1", 49, 38, 3, WHITE))),
    22: (FELT_BLUE, lambda c: (c.paint(star(32, 34, 20, 8.5), vgrad((255, 240, 140), (230, 160, 30), 14, 54)),
                               digit(c, "2", 49, 38, 3, WHITE))),
    31: (FELT_RED, lambda c: trophy(c, 38, 33)),
    32: (FELT_RED, lambda c: medal(c, 38, 32)),
    72: (((255, 200, 215), (220, 110, 150)), lambda c: rose(c, 38, 22, 1.3)),
}

ICONS = {
    245: ((40, 90, 170), globe), 246: ((120, 70, 40), bag), 247: ((170, 110, 20), coins), 268: ((140, 40, 110), gift),
    248: ((90, 70, 50), scroll), 250: ((40, 120, 110), bell), 249: ((60, 40, 140), wheel),
}


# The lucky draw (draw.ini): the eight prizes 280 to 287 (60 x 60, a motif on a dark plate),
# the highlight frame 276 (66 x 66) that runs around the slots and the win marker 277 (40 x 40).
PRIZE = 60


def prize_plate(c):
    c.paint(rrect(1, 1, PRIZE - 1, PRIZE - 1, 8), vgrad((70, 40, 90), (30, 16, 44), 0, PRIZE))
    c.paint(ring(rrect(3, 3, PRIZE - 3, PRIZE - 3, 6), rrect(1, 1, PRIZE - 1, PRIZE - 1, 8)), (200, 160, 90, 1.0))


def prize_coins(c, n):
    for i in range(n):
        coin(c, 30 - (n - 1) * 4 + i * 8, 36 - i * 6, 12)


def prize_cigarettes(c):
    c.paint(rrect(17, 14, 43, 48, 2), vgrad((230, 50, 50), (150, 20, 20), 14, 48))
    c.paint(rrect(17, 14, 43, 24, 2), WHITE)
    for x in (22, 28, 34):
        c.paint(rrect(x, 8, x + 5, 16, 1.5), (250, 240, 220, 1.0))
        c.paint(rrect(x, 8, x + 5, 11, 1), (220, 150, 60, 1.0))
    c.paint(star(30, 36, 6, 2.6), GOLD)


def prize_beer(c):
    body = lambda x, y: rrect(21, 26, 39, 52, 4)(x, y) or poly([(24, 27), (36, 27), (33, 18), (27, 18)])(x, y) or \
        rrect(27, 8, 33, 20, 1.5)(x, y)
    c.paint(body, vgrad((90, 190, 90), (30, 110, 40), 8, 52))
    c.paint(rrect(22, 32, 38, 44, 1.5), (245, 230, 160, 1.0))
    c.paint(rrect(27, 6, 33, 10, 1), GOLD)
    c.paint(rrect(24, 28, 26, 50, 1), (255, 255, 255, .35))


def prize_card(c):
    c.paint(rrect(10, 17, 50, 43, 4), vgrad((80, 150, 240), (30, 70, 170), 17, 43))
    c.paint(rrect(15, 24, 25, 32, 1.5), GOLD)
    c.paint(ring(rrect(17, 26, 23, 30, .5), rrect(15, 24, 25, 32, 1.5)), GOLD_DARK)
    for y in (36, 39):
        c.paint(rrect(15, y, 45, y + 1.6, .5), (255, 255, 255, .8))
    c.paint(circle(42, 26, 4), (255, 255, 255, .9))


def prize_ticket(c):
    notch = lambda x, y: circle(10, 30, 4)(x, y) or circle(50, 30, 4)(x, y)
    c.paint(lambda x, y: rrect(10, 18, 50, 42, 3)(x, y) and not notch(x, y), vgrad((255, 190, 70), (230, 120, 20), 18, 42))
    c.paint(lambda x, y: abs(x - 37) < .6 and 19 < y < 41 and int(y) % 3 != 0, (120, 60, 10, 1.0))
    c.paint(star(24, 30, 8, 3.4), (200, 30, 30, 1.0))


def prize_picture(n):
    c = Canvas(PRIZE, PRIZE)
    prize_plate(c)
    if n == 280:
        prize_coins(c, 1)
    elif n == 281:
        prize_coins(c, 3)
    elif n == 282:
        prize_cigarettes(c)
    elif n == 283:
        prize_beer(c)
    elif n == 284:
        prize_card(c)
    elif n == 285:
        prize_ticket(c)
    elif n == 286:
        trophy(c, 30, 30)
        coin(c, 14, 46, 6)
        coin(c, 46, 46, 6)
    else:
        rose(c, 31, 20, 1.2)
    return c


def highlight_frame():
    c = Canvas(66, 66)
    c.paint(ring(rrect(5, 5, 61, 61, 7), rrect(0, 0, 66, 66, 10)), vgrad((255, 240, 140), (230, 150, 20), 0, 66))
    c.paint(ring(rrect(6, 6, 60, 60, 6), rrect(5, 5, 61, 61, 7)), (255, 255, 255, .8))
    return c


def win_marker():
    c = Canvas(40, 40)
    c.paint(star(20, 21, 19, 8), (120, 60, 0, .5))
    c.paint(star(20, 20, 18, 7.6), vgrad((255, 245, 150), (240, 150, 20), 2, 38))
    c.paint(star(20, 20, 7, 3), (255, 60, 60, 1.0))
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/pack/hall"
    os.makedirs(out, exist_ok=True)
    for look in range(3):
        for n, ((top, bottom), motif) in TILES.items():
            c = tile(motif, top, bottom, look)
            png(os.path.join(out, "tile_%d_%d.png" % (n, look)), c.w, c.h, c.px)
        for n, (base, motif) in ICONS.items():
            c = icon(motif, base, look)
            png(os.path.join(out, "icon_%d_%d.png" % (n, look)), c.w, c.h, c.px)
        for n, male in ((94, True), (95, False)):
            c = head(male, look)
            png(os.path.join(out, "head_%d_%d.png" % (n, look)), c.w, c.h, c.px)
    for d in range(10):
        c = digit_picture(d)
        png(os.path.join(out, "digit_%d.png" % d), c.w, c.h, c.px)
    for f in range(20):
        c = rolling_frame(f)
        png(os.path.join(out, "roll_%02d.png" % f), c.w, c.h, c.px)
    for f in range(6):
        c = flash_frame(f)
        png(os.path.join(out, "flash_%d.png" % f), c.w, c.h, c.px)
    for n in range(280, 288):
        c = prize_picture(n)
        png(os.path.join(out, "prize_%d.png" % n), c.w, c.h, c.px)
    for name, c in (("draw_frame", highlight_frame()), ("draw_marker", win_marker())):
        png(os.path.join(out, name + ".png"), c.w, c.h, c.px)


if __name__ == "__main__":
    main()
