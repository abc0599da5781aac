#!/usr/bin/env python3
"""Paints the goods pictures of the sample installation (engine pictures of kind 7, ids 301 to
324, one frame each) as 48 x 48 PNG files into data/pack/goods/: a round plate in the colour of
the goods' quality with the goods' motif, drawn with the hall pictures' shapes (tools/hallart).
Run it again after changing a motif:
    python3 tools/goodsart/goodsart.py data/pack/goods"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hallart"))
import hallart as h  # noqa: E402

# picture id: (plate colour, motif drawn on a 32 x 32 grid)
QUALITY = {1: (96, 104, 120), 2: (40, 150, 70), 3: (130, 50, 170)}


def cigarette(c):
    c.paint(h.rrect(6, 14, 24, 18.5, 1), (245, 245, 240, 1.0))
    c.paint(h.rrect(20, 14, 26, 18.5, 1), (220, 130, 60, 1.0))
    c.paint(h.circle(6.5, 16.2, 1.8), (255, 90, 40, 1.0))
    c.paint(h.line(6, 11, 9, 7, 1), (200, 200, 210, .8))


def bottle(c):
    c.paint(h.rrect(11, 13, 21, 27, 3), (60, 150, 70, 1.0))
    c.paint(h.rrect(14, 6, 18, 14, 1), (60, 150, 70, 1.0))
    c.paint(h.rrect(11, 17, 21, 22, 0), (250, 230, 150, 1.0))


def card_(c):
    c.paint(h.rrect(7, 9, 25, 23, 2), (70, 140, 230, 1.0))
    c.paint(h.rrect(9, 12, 14, 16, 1), (250, 210, 90, 1.0))
    c.paint(h.line(10, 20, 22, 20, 1.2), h.WHITE)


def ticket(c):
    c.paint(h.rrect(6, 10, 26, 22, 2), (250, 200, 60, 1.0))
    c.paint(h.line(12, 10, 12, 22, 1), (180, 120, 20, 1.0))
    c.paint(h.star(19, 16, 4, 1.7), (200, 40, 40, 1.0))


def petals(c):
    h.rose(c, 16, 12, .6)


def jade(c):
    """A round jade disc with a hole, hung on a red cord with a knot."""
    def stone(x, y):
        k = min(1, ((x - 12.5) ** 2 + (y - 15) ** 2) ** .5 / 14)
        return (150 - 110 * k, 235 - 85 * k, 170 - 80 * k, 1.0)
    c.paint(h.line(16, 4, 16, 10, 1.4), (210, 40, 40, 1.0))
    c.paint(h.ring(h.circle(16, 19, 3.2), h.circle(16, 19, 9.5)), stone)
    c.paint(h.ring(h.circle(16, 19, 8.2), h.circle(16, 19, 9.5)), (20, 110, 60, .45))
    c.paint(h.ellipse(12.5, 14.5, 2.6, 1.4), (255, 255, 255, .55))
    c.paint(h.rrect(14, 6.5, 18, 9.5, 1), (240, 60, 50, 1.0))


def gem(c):
    c.paint(h.poly([(16, 6), (25, 14), (16, 26), (7, 14)]), (70, 200, 120, 1.0))
    c.paint(h.poly([(16, 6), (20, 14), (16, 26), (12, 14)]), (140, 240, 170, 1.0))


def coin_(c):
    h.coin(c, 16, 16, 9)


MOTIFS = [cigarette, bottle, card_, ticket, petals, jade, coin_, h.bag, h.coins, h.gift, h.scroll, h.bell]
# The second dozen repeats the first, but for the gem (318): a crystal, apart from the jade disc.
MOTIFS += MOTIFS[:5] + [gem] + MOTIFS[6:]


def goods_picture(motif, quality):
    c = h.Canvas(48, 48)
    base = QUALITY[quality]
    c.paint(h.circle(24.5, 25, 22), (0, 0, 0, .4))
    c.paint(h.circle(24, 24, 22), h.vgrad(tuple(min(255, v * 1.35) for v in base), base, 2, 46))
    c.paint(h.ellipse(24, 13, 15, 7), (255, 255, 255, .2))
    small = h.Canvas(32, 32)
    motif(small)
    for y in range(32):
        for x in range(32):
            r, g, b, a = small.px[y * 32 + x]
            if a <= 0:
                continue
            for dy in (0, 1):
                for dx in (0, 1):
                    px, py = (x * 3) // 2 + dx, (y * 3) // 2 + dy
                    rr, gg, bb, da = c.px[py * 48 + px]
                    oa = a + da * (1 - a)
                    mix = lambda s, d: (s * a + d * da * (1 - a)) / oa
                    c.px[py * 48 + px] = (mix(r, rr), mix(g, gg), mix(b, bb), oa)
    c.paint(h.ring(h.circle(24, 24, 20.6), h.circle(24, 24, 22)), h.GOLD_DARK)
    return c


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for i in range(24):
        c = goods_picture(MOTIFS[i], 1 + i % 3)
        h.png(os.path.join(out, "goods_%d.png" % (301 + i)), c.w, c.h, c.px)


if __name__ == "__main__":
    main()
