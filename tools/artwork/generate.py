#!/usr/bin/python3
"""Renders every image and icon the editor embeds, from this file alone.

Requires Debian's python3-cairo (apt-get install python3-cairo) and runs with the system
interpreter: /usr/bin/python3 tools/artwork/generate.py. The build needs none of this; the
rendered files are committed under resources/. The same inputs give the same bytes.

    /usr/bin/python3 tools/artwork/generate.py                      # writes resources/
    /usr/bin/python3 tools/artwork/generate.py --contact build/artwork-contact.png

Colours come from resources/tokens.json so the art stays on the editor's palette: ember on
graphite, with ceramic and steel for anything solid. Every image is drawn in 1x units and
rendered once per scale, so the @2x files are the same drawing at twice the resolution.
"""

import argparse
import json
import math
import os
import random

import cairo

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

ROOSTER_CELL = 256
ROOSTER_COLUMNS = 6
ROOSTER_ROWS = 4
ROOSTER_FRAMES = ROOSTER_COLUMNS * ROOSTER_ROWS
BEZEL_CELL = 240
OVERLAY_CELL = 260
GRAIN_TILE = 256
LOGO_SIZE = 128
WORDMARK_SIZE = (320, 64)
ICON_SIZE = 24
ICON_STROKE = 1.75

INK = (0.094, 0.063, 0.043)  # the outline brown-black of the cartoon work


# ---------------------------------------------------------------------------------------------
# Palette

def parse_colour(text):
    text = text.strip()
    if text.lower().startswith("rgba"):
        parts = text[text.index("(") + 1:text.index(")")].split(",")
        r, g, b = (int(p) / 255.0 for p in parts[:3])
        return (r, g, b, float(parts[3]))
    digits = text.lstrip("#")
    return tuple(int(digits[i:i + 2], 16) / 255.0 for i in (0, 2, 4)) + (1.0,)


def load_palette():
    with open(os.path.join(REPO, "resources", "tokens.json"), encoding="utf-8") as f:
        colours = json.load(f)["color"]
    return {name: parse_colour(entry["value"]) for name, entry in colours.items()}


P = load_palette()


def rgb(hex_text):
    return parse_colour(hex_text)[:3]


def col(name):
    return P[name][:3]


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ramp(stops, t):
    """Colour along (position, colour) stops."""
    t = min(max(t, 0.0), 1.0)
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0)
    return stops[-1][1]


def smooth(t, edge0, edge1):
    x = min(max((t - edge0) / (edge1 - edge0), 0.0), 1.0)
    return x * x * (3.0 - 2.0 * x)


def lighten(c, amount):
    return mix(c, (1.0, 1.0, 1.0), amount)


def darken(c, amount):
    return mix(c, (0.0, 0.0, 0.0), amount)


def source(ctx, c, alpha=1.0):
    ctx.set_source_rgba(c[0], c[1], c[2], alpha)


def linear(x0, y0, x1, y1, stops):
    pattern = cairo.LinearGradient(x0, y0, x1, y1)
    for stop in stops:
        pos, c = stop[0], stop[1]
        alpha = stop[2] if len(stop) > 2 else 1.0
        pattern.add_color_stop_rgba(pos, c[0], c[1], c[2], alpha)
    return pattern


def radial(cx, cy, r, stops, fx=None, fy=None):
    pattern = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, 0, cx, cy, r)
    for stop in stops:
        pos, c = stop[0], stop[1]
        alpha = stop[2] if len(stop) > 2 else 1.0
        pattern.add_color_stop_rgba(pos, c[0], c[1], c[2], alpha)
    return pattern


# ---------------------------------------------------------------------------------------------
# Shape helpers

def ellipse(ctx, cx, cy, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def polygon(ctx, points):
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def hexagon(ctx, cx, cy, r, rotation=0.0):
    polygon(ctx, [(cx + r * math.cos(rotation + k * math.pi / 3), cy + r * math.sin(rotation + k * math.pi / 3))
                  for k in range(6)])


def fill_outlined(ctx, fill, width=3.0, ink=INK):
    if isinstance(fill, cairo.Pattern):
        ctx.set_source(fill)
    else:
        source(ctx, fill)
    ctx.fill_preserve()
    source(ctx, ink)
    ctx.set_line_width(width)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def four_point_star(ctx, cx, cy, r, waist=0.22):
    points = []
    for k in range(8):
        a = k * math.pi / 4 - math.pi / 2
        rr = r if k % 2 == 0 else r * waist
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    polygon(ctx, points)


def with_alpha_group(ctx, alpha, draw):
    """Draws a whole group at one opacity, so overlapping parts do not stack up."""
    if alpha <= 0.001:
        return
    ctx.push_group()
    draw()
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(min(alpha, 1.0))


# ---------------------------------------------------------------------------------------------
# Rendering frame

def render(path, width, height, scale, draw):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(width * scale), int(height * scale))
    ctx = cairo.Context(surface)
    ctx.scale(scale, scale)
    draw(ctx)
    surface.flush()
    surface.write_to_png(path)
    return path


def scaled_name(name, scale):
    if scale == 1:
        return name
    stem, ext = os.path.splitext(name)
    return "%s@%dx%s" % (stem, scale, ext)


# ---------------------------------------------------------------------------------------------
# Maker logo: a hex bolt head seen from above with an ember bolt of lightning cut into it

def draw_logo(ctx):
    c = LOGO_SIZE / 2
    steel = col("steel")

    hexagon(ctx, c, c + 2.5, 58, math.pi / 6)
    source(ctx, (0, 0, 0), 0.55)
    ctx.fill()

    hexagon(ctx, c, c, 57, math.pi / 6)
    fill_outlined(ctx, linear(18, 10, 110, 118, [(0, lighten(steel, 0.45)), (0.45, steel), (1, darken(steel, 0.62))]),
                  3.0, col("graphite900"))

    # Chamfer facets: the light comes from the upper left.
    for k in range(6):
        a0 = math.pi / 6 + k * math.pi / 3
        a1 = a0 + math.pi / 3
        mid = (a0 + a1) / 2
        facet = 0.5 + 0.5 * math.cos(mid - math.radians(225))
        polygon(ctx, [(c + 54 * math.cos(a0), c + 54 * math.sin(a0)), (c + 54 * math.cos(a1), c + 54 * math.sin(a1)),
                      (c + 44 * math.cos(a1), c + 44 * math.sin(a1)), (c + 44 * math.cos(a0), c + 44 * math.sin(a0))])
        source(ctx, (1, 1, 1) if facet > 0.5 else (0, 0, 0), abs(facet - 0.5) * 0.5)
        ctx.fill()

    ctx.arc(c, c, 41, 0, 2 * math.pi)
    ctx.set_source(linear(30, 30, 98, 98, [(0, col("graphite700")), (1, col("graphite900"))]))
    ctx.fill_preserve()
    source(ctx, col("edgeTop"), 0.35)
    ctx.set_line_width(1.5)
    ctx.stroke()

    ctx.arc(c, c, 34, 0, 2 * math.pi)
    ctx.set_source(radial(c, c + 6, 40, [(0, col("danger"), 0.5), (1, col("graphite900"), 0.0)]))
    ctx.fill()

    bolt = [(c + 6, c - 30), (c - 13, c + 3), (c - 1, c + 3), (c - 7, c + 30), (c + 14, c - 6), (c + 2, c - 6)]
    polygon(ctx, bolt)
    source(ctx, col("ember500"), 0.35)
    ctx.set_line_width(7)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    polygon(ctx, bolt)
    ctx.set_source(linear(c, c - 30, c, c + 30, [(0, col("ember300")), (0.55, col("ember500")), (1, col("danger"))]))
    ctx.fill_preserve()
    source(ctx, darken(col("danger"), 0.5))
    ctx.set_line_width(1.5)
    ctx.stroke()


# ---------------------------------------------------------------------------------------------
# Wordmark: our own condensed letters built from strokes, so no typeface is involved

STROKE = 0.17  # stroke width as a fraction of the letter height


def letter_paths(letter, w):
    """Centre lines of a letter in a box w wide and 1 high (y down); arcs as ('arc', ...)."""
    s = STROKE / 2
    r = 0.26
    if letter == "T":
        return [[(0, s), (w, s)], [(w / 2, s), (w / 2, 1)]]
    if letter == "H":
        return [[(s, 0), (s, 1)], [(w - s, 0), (w - s, 1)], [(s, 0.5), (w - s, 0.5)]]
    if letter == "E":
        return [[(w, s), (s, s), (s, 1 - s), (w, 1 - s)], [(s, 0.5), (w * 0.82, 0.5)]]
    if letter == "I":
        return [[(w / 2, 0), (w / 2, 1)]]
    if letter == "L":
        return [[(s, 0), (s, 1 - s), (w, 1 - s)]]
    if letter == "N":
        return [[(s, 1), (s, s), (w - s, 1 - s), (w - s, 0)]]
    if letter == "C":
        return [[(w, s), ("arc", s + r, s + r, r, -math.pi / 2, -math.pi), (s, 1 - s - r),
                 ("arc", s + r, 1 - s - r, r, math.pi, math.pi / 2), (w, 1 - s)]]
    if letter == "D":
        return [[(s, s), (w - s - r, s), ("arc", w - s - r, s + r, r, -math.pi / 2, 0), (w - s, 1 - s - r),
                 ("arc", w - s - r, 1 - s - r, r, 0, math.pi / 2), (s, 1 - s), (s, s)]]
    if letter == "R":
        bowl = 0.56
        br = (bowl - 2 * s) / 2
        return [[(s, 1), (s, s), (w - s - br, s), ("arc", w - s - br, s + br, br, -math.pi / 2, math.pi / 2),
                 (s, bowl - s)], [(w * 0.52, bowl - s), (w - s, 1)]]
    if letter == "A":
        return [[(s, 1), (w * 0.34, s), (w * 0.66, s), (w - s, 1)], [(w * 0.2, 0.66), (w * 0.8, 0.66)]]
    raise ValueError(letter)


LETTER_WIDTH = {"I": 0.2, "T": 0.58, "L": 0.5, "A": 0.62, "N": 0.6, "R": 0.58, "E": 0.5}


def trace_letter(ctx, letter, x, y, height):
    w = LETTER_WIDTH.get(letter, 0.56)
    for stroke in letter_paths(letter, w):
        first = True
        for point in stroke:
            if point[0] == "arc":
                _, cx, cy, r, a0, a1 = point
                (ctx.arc if a1 > a0 else ctx.arc_negative)(x + cx * height, y + cy * height, r * height, a0, a1)
            elif first:
                ctx.move_to(x + point[0] * height, y + point[1] * height)
            else:
                ctx.line_to(x + point[0] * height, y + point[1] * height)
            first = False
        ctx.new_sub_path()


def word_width(word, height, tracking):
    return sum(LETTER_WIDTH.get(ch, 0.56) * height for ch in word) + tracking * (len(word) - 1)


def stroke_word(ctx, word, x, y, height, tracking, paint):
    """Strokes each letter clipped to its own box, so square caps and sharp joins stay inside
    the cap height; `paint` sets the source."""
    for ch in word:
        w = LETTER_WIDTH.get(ch, 0.56) * height
        ctx.save()
        ctx.rectangle(x - 1, y, w + 2, height)
        ctx.clip()
        trace_letter(ctx, ch, x, y, height)
        ctx.set_line_width(STROKE * height)
        ctx.set_line_cap(cairo.LINE_CAP_SQUARE)
        ctx.set_line_join(cairo.LINE_JOIN_MITER)
        paint()
        ctx.stroke()
        ctx.restore()
        x += w + tracking


def draw_wordmark(ctx):
    width, height = WORDMARK_SIZE
    big, small = 44.0, 17.0
    tracking_big, tracking_small = 7.0, 3.0
    rule_gap, rule_width = 10.0, 2.5
    top = (height - big) / 2
    total = word_width("THE", small, tracking_small) + 2 * rule_gap + rule_width + word_width("CINDRAL", big, tracking_big)

    # "THE" small in steel, an ember rule, then "CINDRAL" in ceramic lit from above.
    x = (width - total) / 2
    stroke_word(ctx, "THE", x, (height - small) / 2, small, tracking_small, lambda: source(ctx, col("steel")))
    x += word_width("THE", small, tracking_small) + rule_gap

    ctx.rectangle(x, top + 3, rule_width, big - 6)
    ctx.set_source(linear(0, top, 0, top + big, [(0, col("ember300")), (1, col("ember500"))]))
    ctx.fill()
    x += rule_width + rule_gap

    ceramic = linear(0, top, 0, top + big, [(0, lighten(col("textPrimary"), 0.3)), (0.5, col("textPrimary")),
                                            (1, col("ceramicShade"))])
    stroke_word(ctx, "CINDRAL", x, top + 1.5, big, tracking_big, lambda: source(ctx, (0, 0, 0), 0.6))
    stroke_word(ctx, "CINDRAL", x, top, big, tracking_big, lambda: ctx.set_source(ceramic))

    # The A's bar glows: the one hot element in the mark.
    a_x = x + word_width("CINDR", big, tracking_big) + tracking_big
    w = LETTER_WIDTH["A"] * big
    ctx.move_to(a_x + w * 0.2, top + 0.66 * big)
    ctx.line_to(a_x + w * 0.8, top + 0.66 * big)
    ctx.set_line_width(STROKE * big)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    source(ctx, col("ember500"))
    ctx.stroke()


# ---------------------------------------------------------------------------------------------
# Icons: 24 x 24 line drawings in black, which the buttons recolour

def arc_point(cx, cy, r, degrees):
    a = math.radians(degrees)
    return (cx + r * math.sin(a), cy - r * math.cos(a))  # clockwise from straight up


def gear_points(cx, cy, teeth, outer, inner):
    points = []
    step = 360.0 / teeth
    for k in range(teeth):
        base = k * step
        for offset, radius in ((-0.30, inner), (-0.17, outer), (0.17, outer), (0.30, inner)):
            points.append(arc_point(cx, cy, radius, base + offset * step))
    return points


def arrow_head(cx, cy, r, degrees, size):
    """A chevron at a point of a circle, pointing counter-clockwise along it."""
    a = math.radians(degrees)
    tip = arc_point(cx, cy, r, degrees)
    back = (math.cos(a), math.sin(a))  # clockwise tangent: the head's wings trail this way
    outward = (math.sin(a), -math.cos(a))
    return [(tip[0] + back[0] * size + outward[0] * size, tip[1] + back[1] * size + outward[1] * size), tip,
            (tip[0] + back[0] * size - outward[0] * size, tip[1] + back[1] * size - outward[1] * size)]


def sine_points(x0, x1, cy, amplitude, periods, count=33):
    return [(x0 + (x1 - x0) * i / (count - 1),
             cy - amplitude * math.sin(2 * math.pi * periods * i / (count - 1))) for i in range(count)]


def flame_path(cx, base, height, width):
    top = base - height
    return [("M", cx, top),
            ("C", cx + width * 0.15, top + height * 0.22, cx + width * 0.55, top + height * 0.38, cx + width * 0.5, top + height * 0.66),
            ("C", cx + width * 0.47, base - height * 0.1, cx + width * 0.2, base, cx, base),
            ("C", cx - width * 0.2, base, cx - width * 0.47, base - height * 0.1, cx - width * 0.5, top + height * 0.66),
            ("C", cx - width * 0.5, top + height * 0.48, cx - width * 0.3, top + height * 0.4, cx - width * 0.22, top + height * 0.3),
            ("C", cx - width * 0.12, top + height * 0.42, cx - width * 0.02, top + height * 0.2, cx, top),
            ("Z",)]


ICONS = {
    "check.svg": [("polyline", [(5, 12.5), (10, 17.5), (19, 6.5)])],
    "chevron.svg": [("polyline", [(6, 9), (12, 15), (18, 9)])],
    "close.svg": [("polyline", [(6, 6), (18, 18)]), ("polyline", [(18, 6), (6, 18)])],
    "icon_chaos.svg": [("polyline", [(10.5, 12.5), (5.2, 7.2)]), ("polyline", [(10.5, 12.5), (18.4, 9.8)]),
                       ("polyline", [(10.5, 12.5), (13.2, 19.2)]), ("polyline", [(10.5, 12.5), (4.4, 16.8)]),
                       ("circle", 4.2, 6.2, 1.7, False), ("circle", 19.6, 9.4, 1.7, False),
                       ("circle", 13.8, 20.4, 1.5, False), ("circle", 3.6, 17.6, 1.3, False),
                       ("circle", 10.5, 12.5, 1.6, True), ("circle", 17.5, 3.8, 0.9, True)],
    "icon_destroy.svg": [("path", flame_path(12, 21, 18, 14)), ("path", flame_path(12, 20.5, 7.5, 6.5))],
    "icon_dice.svg": [("rect", 3.5, 3.5, 17, 17, 3.5)] +
                     [("circle", x, y, 1.45, True) for x, y in ((8.3, 8.3), (15.7, 8.3), (12, 12), (8.3, 15.7), (15.7, 15.7))],
    "icon_motion.svg": [("polyline", sine_points(3, 21, 12, 6, 1.25))],
    "icon_simple.svg": [("circle", 12, 12, 8.5, False), ("polyline", [arc_point(12, 12, 2.5, -40), arc_point(12, 12, 6, -40)]),
                        ("circle", 12, 12, 1.2, True)],
    "info.svg": [("circle", 12, 12, 9, False), ("polyline", [(12, 11), (12, 16.5)]), ("circle", 12, 7.6, 1.2, True)],
    "power.svg": [("arc", 12, 13, 7.5, 38, 322), ("polyline", [(12, 3), (12, 11.5)])],
    "reset.svg": [("arc", 12, 12, 7.5, 300, 575), ("polyline", arrow_head(12, 12, 7.5, 300, 3.6))],
    "settings.svg": [("polygon", gear_points(12, 12, 8, 9.6, 7.2)), ("circle", 12, 12, 3, False)],
}


def fmt(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def svg_arc(cx, cy, r, a0, a1):
    x0, y0 = arc_point(cx, cy, r, a0)
    x1, y1 = arc_point(cx, cy, r, a1)
    large = 1 if (a1 - a0) % 360 > 180 else 0
    return "M%s %s A%s %s 0 %d 1 %s %s" % (fmt(x0), fmt(y0), fmt(r), fmt(r), large, fmt(x1), fmt(y1))


def svg_element(shape):
    stroke = 'fill="none" stroke="#000000" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % fmt(ICON_STROKE)
    solid = 'fill="#000000" stroke="none"'
    kind = shape[0]
    if kind == "polyline":
        return '<polyline points="%s" %s/>' % (" ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in shape[1]), stroke)
    if kind == "polygon":
        return '<polygon points="%s" %s/>' % (" ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in shape[1]), stroke)
    if kind == "circle":
        _, cx, cy, r, filled = shape
        return '<circle cx="%s" cy="%s" r="%s" %s/>' % (fmt(cx), fmt(cy), fmt(r), solid if filled else stroke)
    if kind == "rect":
        _, x, y, w, h, r = shape
        return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" ry="%s" %s/>' % (fmt(x), fmt(y), fmt(w), fmt(h), fmt(r), fmt(r), stroke)
    if kind == "arc":
        return '<path d="%s" %s/>' % (svg_arc(*shape[1:]), stroke)
    if kind == "path":
        parts = []
        for command in shape[1]:
            parts.append(command[0] + " ".join(fmt(v) for v in command[1:]))
        return '<path d="%s" %s/>' % (" ".join(parts), stroke)
    raise ValueError(kind)


def icon_svg(shapes):
    body = "\n".join("  " + svg_element(s) for s in shapes)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
            % (ICON_SIZE, ICON_SIZE, ICON_SIZE, ICON_SIZE, body))


def draw_icon(ctx, shapes, colour):
    """The same shapes drawn with cairo, for the contact sheet."""
    ctx.set_line_width(ICON_STROKE)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    source(ctx, colour)
    for shape in shapes:
        kind = shape[0]
        ctx.new_path()
        if kind in ("polyline", "polygon"):
            ctx.move_to(*shape[1][0])
            for p in shape[1][1:]:
                ctx.line_to(*p)
            if kind == "polygon":
                ctx.close_path()
            ctx.stroke()
        elif kind == "circle":
            _, cx, cy, r, filled = shape
            ctx.arc(cx, cy, r, 0, 2 * math.pi)
            ctx.fill() if filled else ctx.stroke()
        elif kind == "rect":
            rounded_rect(ctx, *shape[1:])
            ctx.stroke()
        elif kind == "arc":
            _, cx, cy, r, a0, a1 = shape
            ctx.arc(cx, cy, r, math.radians(a0 - 90), math.radians(a1 - 90))
            ctx.stroke()
        elif kind == "path":
            for command in shape[1]:
                if command[0] == "M":
                    ctx.move_to(*command[1:])
                elif command[0] == "C":
                    ctx.curve_to(*command[1:])
                elif command[0] == "Z":
                    ctx.close_path()
            ctx.stroke()


# ---------------------------------------------------------------------------------------------
# Chassis grain: sparse warm and dark specks and faint brushed streaks, seamless at the edges

def draw_grain(ctx):
    rng = random.Random(20240917)
    size = GRAIN_TILE
    light = col("textPrimary")

    def tiled(draw_at):
        for dx in (-size, 0, size):
            for dy in (-size, 0, size):
                draw_at(dx, dy)

    for _ in range(46):
        x, y = rng.uniform(0, size), rng.randrange(size) + 0.5
        length = rng.uniform(24, 110)
        alpha = rng.uniform(0.012, 0.03)

        def streak(dx, dy, x=x, y=y, length=length, alpha=alpha):
            ctx.move_to(x + dx, y + dy)
            ctx.line_to(x + dx + length, y + dy)
            ctx.set_line_width(1.0)
            source(ctx, light, alpha)
            ctx.stroke()

        tiled(streak)

    for _ in range(2600):
        x, y = rng.randrange(size), rng.randrange(size)
        bright = rng.random() < 0.45
        alpha = rng.uniform(0.03, 0.07) if bright else rng.uniform(0.08, 0.18)
        colour = light if bright else (0.0, 0.0, 0.0)

        def speck(dx, dy, x=x, y=y, colour=colour, alpha=alpha):
            ctx.rectangle(x + dx, y + dy, 1, 1)
            source(ctx, colour, alpha)
            ctx.fill()

        tiled(speck)


# ---------------------------------------------------------------------------------------------
# Hero bezels: the ring around the oven window, opening 184 px across in a 240 cell

BEZEL_INNER = 90.0
BEZEL_OUTER = 118.0


def bezel_ring(ctx, c, inner, outer):
    ctx.new_path()
    ctx.arc(c, c, outer, 0, 2 * math.pi)
    ctx.new_sub_path()
    ctx.arc_negative(c, c, inner, 2 * math.pi, 0)


def bezel_ticks(ctx, c, radius, colour, alpha_minor, alpha_major):
    for k in range(45):
        degrees = -132 + k * 6
        major = k % 5 == 0
        inner = radius - (5.5 if major else 3.0)
        ctx.move_to(*arc_point(c, c, inner, degrees))
        ctx.line_to(*arc_point(c, c, radius, degrees))
        ctx.set_line_width(1.6 if major else 1.0)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        source(ctx, colour, alpha_major if major else alpha_minor)
        ctx.stroke()


def gauge_stops(ctx, c, colour):
    """Marks at the two ends of the gauge's travel."""
    for degrees in (-132, 132):
        ctx.move_to(*arc_point(c, c, BEZEL_INNER + 9, degrees))
        ctx.line_to(*arc_point(c, c, BEZEL_OUTER - 4, degrees))
        ctx.set_line_width(2.2)
        source(ctx, colour, 0.9)
        ctx.stroke()


def hex_bolt(ctx, x, y, r):
    steel = col("steel")
    hexagon(ctx, x, y + 0.8, r, math.pi / 6)
    source(ctx, (0, 0, 0), 0.6)
    ctx.fill()
    hexagon(ctx, x, y, r, math.pi / 6)
    fill_outlined(ctx, linear(x - r, y - r, x + r, y + r, [(0, lighten(steel, 0.35)), (1, darken(steel, 0.55))]),
                  0.8, col("graphite900"))
    ctx.arc(x, y, r * 0.45, 0, 2 * math.pi)
    source(ctx, darken(steel, 0.6))
    ctx.fill()


def draw_bezel_steel(ctx):
    c = BEZEL_CELL / 2
    steel = col("steel")

    bezel_ring(ctx, c, BEZEL_INNER - 1, BEZEL_OUTER + 1)
    source(ctx, (0, 0, 0), 0.7)
    ctx.fill()

    bezel_ring(ctx, c, BEZEL_INNER, BEZEL_OUTER)
    ctx.set_source(linear(20, 10, 220, 230, [(0, mix(col("graphite700"), steel, 0.55)), (0.4, col("graphite700")),
                                              (0.75, col("graphite800")), (1, col("graphite900"))]))
    ctx.fill()

    # A turned face: fine concentric rings catch the light unevenly.
    for k, r in enumerate(range(int(BEZEL_INNER) + 8, int(BEZEL_OUTER) - 3, 3)):
        ctx.arc(c, c, r, 0, 2 * math.pi)
        source(ctx, (1, 1, 1) if k % 2 else (0, 0, 0), 0.035 if k % 2 else 0.08)
        ctx.set_line_width(1.0)
        ctx.stroke()

    # Upper-left light on the outer chamfer, shade on the lower right.
    ctx.arc(c, c, BEZEL_OUTER - 1.2, math.radians(150), math.radians(300))
    source(ctx, col("edgeTop")[:3], 0.55)
    ctx.set_line_width(1.6)
    ctx.stroke()
    ctx.arc(c, c, BEZEL_OUTER - 1.2, math.radians(330), math.radians(480))
    source(ctx, (0, 0, 0), 0.5)
    ctx.stroke()

    # Inner lip: a dark step down into the window.
    bezel_ring(ctx, c, BEZEL_INNER, BEZEL_INNER + 6)
    ctx.set_source(linear(40, 40, 200, 200, [(0, col("graphite900")), (1, mix(col("graphite700"), steel, 0.3))]))
    ctx.fill()
    ctx.arc(c, c, BEZEL_INNER + 6, 0, 2 * math.pi)
    source(ctx, (0, 0, 0), 0.7)
    ctx.set_line_width(1.0)
    ctx.stroke()

    bezel_ticks(ctx, c, BEZEL_OUTER - 6, col("textTertiary"), 0.35, 0.75)

    gauge_stops(ctx, c, col("ember500"))

    for degrees in (-90, 90, 180):
        hex_bolt(ctx, *arc_point(c, c, (BEZEL_INNER + BEZEL_OUTER) / 2 + 1, degrees), 6.0)


def draw_bezel_ceramic(ctx):
    c = BEZEL_CELL / 2
    face, shade = col("ceramicFace"), col("ceramicShade")

    bezel_ring(ctx, c, BEZEL_INNER - 1, BEZEL_OUTER + 1)
    source(ctx, (0, 0, 0), 0.75)
    ctx.fill()

    bezel_ring(ctx, c, BEZEL_INNER, BEZEL_OUTER)
    ctx.set_source(linear(30, 10, 210, 230, [(0, lighten(face, 0.2)), (0.45, face), (1, darken(shade, 0.25))]))
    ctx.fill()

    # Glaze: a soft sheen where the light falls, upper left.
    ctx.save()
    bezel_ring(ctx, c, BEZEL_INNER, BEZEL_OUTER)
    ctx.clip()
    ctx.set_source(radial(c - 60, c - 70, 90, [(0, (1, 1, 1), 0.35), (1, (1, 1, 1), 0.0)]))
    ctx.paint()
    ctx.restore()

    bezel_ring(ctx, c, BEZEL_INNER, BEZEL_INNER + 7)
    ctx.set_source(linear(40, 40, 200, 200, [(0, darken(shade, 0.45)), (1, shade)]))
    ctx.fill()

    ctx.arc(c, c, BEZEL_OUTER - 0.8, 0, 2 * math.pi)
    source(ctx, darken(shade, 0.5), 0.9)
    ctx.set_line_width(1.2)
    ctx.stroke()

    bezel_ticks(ctx, c, BEZEL_OUTER - 6, darken(shade, 0.55), 0.55, 0.9)

    gauge_stops(ctx, c, col("danger"))


# ---------------------------------------------------------------------------------------------
# Overlays for the hero window: flame, ghost, shimmer and smoke on transparent ground

def soft_blob(ctx, cx, cy, r, colour, alpha, squash=1.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(1.0, squash)
    ctx.arc(0, 0, r, 0, 2 * math.pi)
    ctx.set_source(radial(0, 0, r, [(0, colour, alpha), (0.55, colour, alpha * 0.55), (1, colour, 0.0)]))
    ctx.fill()
    ctx.restore()


def flame_tongue(ctx, cx, base, height, width, lean):
    top = base - height
    ctx.move_to(cx + lean, top)
    ctx.curve_to(cx + lean * 0.4 + width * 0.2, top + height * 0.3, cx + width * 0.62, base - height * 0.35, cx + width * 0.5, base - height * 0.12)
    ctx.curve_to(cx + width * 0.42, base, cx - width * 0.42, base, cx - width * 0.5, base - height * 0.12)
    ctx.curve_to(cx - width * 0.62, base - height * 0.35, cx + lean * 0.4 - width * 0.2, top + height * 0.3, cx + lean, top)
    ctx.close_path()


def draw_overlay_flame(ctx):
    size = OVERLAY_CELL
    soft_blob(ctx, size / 2, size - 18, 130, col("danger"), 0.35, 0.42)
    tongues = [(58, 92, 40, -8), (92, 150, 52, 6), (130, 182, 60, -4), (168, 140, 50, 9), (204, 96, 40, -6),
               (112, 110, 34, 10), (150, 118, 36, -9)]
    for layer, (stops, shrink) in enumerate((([(0, col("danger"), 0.55), (0.6, col("ember500"), 0.35), (1, col("ember500"), 0.0)], 1.0),
                                             ([(0, col("ember500"), 0.8), (0.7, col("ember400"), 0.5), (1, col("ember300"), 0.0)], 0.72),
                                             ([(0, col("ember300"), 0.85), (0.8, lighten(col("ember300"), 0.5), 0.4), (1, (1, 1, 1), 0.0)], 0.42))):
        for cx, height, width, lean in tongues:
            base = size - 6
            flame_tongue(ctx, cx, base, height * shrink, width * (0.55 + 0.45 * shrink), lean * shrink)
            ctx.set_source(linear(0, base, 0, base - height * shrink, stops))
            ctx.fill()


def draw_overlay_smoke(ctx):
    size = OVERLAY_CELL
    rng = random.Random(5150)
    grey = mix(col("steel"), col("textTertiary"), 0.5)
    for k in range(16):
        t = k / 15.0
        cy = size - 30 - t * (size - 70)
        cx = size / 2 + math.sin(t * 5.1 + 0.6) * 34 + rng.uniform(-10, 10)
        r = 26 + t * 46
        soft_blob(ctx, cx, cy, r, mix(grey, col("graphite700"), rng.random() * 0.5), 0.26 * (1 - t * 0.65), 0.8)
    for k in range(5):
        ctx.move_to(70 + k * 30, size - 40)
        for i in range(1, 20):
            ctx.line_to(70 + k * 30 + math.sin(i * 0.55 + k) * (4 + i * 0.6), size - 40 - i * 9)
        source(ctx, col("textSecondary"), 0.07)
        ctx.set_line_width(2.0)
        ctx.stroke()


def draw_overlay_shimmer(ctx):
    size = OVERLAY_CELL
    rng = random.Random(777)
    for k in range(11):
        y = 40 + k * 17
        ctx.move_to(20, y)
        for i in range(1, 45):
            x = 20 + i * 5
            ctx.line_to(x, y + math.sin(x * 0.07 + k * 1.3) * 3.5)
        fade = math.sin(math.pi * (k + 0.5) / 11)
        ctx.set_source(linear(20, 0, size - 20, 0, [(0, col("ember300"), 0.0), (0.5, col("ember300"), 0.16 * fade),
                                                    (1, col("ember300"), 0.0)]))
        ctx.set_line_width(2.2)
        ctx.stroke()
    for _ in range(14):
        x, y, r = rng.uniform(40, size - 40), rng.uniform(40, size - 50), rng.uniform(3, 8)
        soft_blob(ctx, x, y, r * 2.6, col("ember300"), 0.18)
        four_point_star(ctx, x, y, r)
        source(ctx, lighten(col("ember300"), 0.6), 0.75)
        ctx.fill()


def ghost_outline(ctx, cx, top, width, height):
    left, right = cx - width / 2, cx + width / 2
    bottom = top + height
    ctx.move_to(left, bottom)
    ctx.line_to(left, top + width / 2)
    ctx.arc(cx, top + width / 2, width / 2, math.pi, 2 * math.pi)
    ctx.line_to(right, bottom)
    waves = 4
    step = width / waves
    for k in range(waves):
        x0 = right - k * step
        ctx.curve_to(x0 - step * 0.25, bottom - 12, x0 - step * 0.75, bottom - 12, x0 - step, bottom)
    ctx.close_path()


def draw_overlay_ghost(ctx):
    size = OVERLAY_CELL
    cx, top = size / 2, 62
    pale = col("textPrimary")

    soft_blob(ctx, cx, 130, 120, pale, 0.12)

    # The halo and the comb say whose ghost this is.
    ellipse(ctx, cx, 38, 30, 8)
    source(ctx, col("ember300"), 0.7)
    ctx.set_line_width(3.0)
    ctx.stroke()

    ctx.move_to(cx - 26, top + 12)
    for k, (x, y) in enumerate(((-18, -10), (-8, -2), (0, -16), (10, -3), (20, -12), (26, 10))):
        ctx.curve_to(cx + x - 6, top + y - 6, cx + x + 2, top + y - 6, cx + x, top + y + 6)
    ctx.close_path()
    source(ctx, mix(pale, col("danger"), 0.35), 0.4)
    ctx.fill()

    ghost_outline(ctx, cx, top, 110, 150)
    ctx.set_source(linear(0, top, 0, top + 150, [(0, pale, 0.5), (0.7, pale, 0.3), (1, pale, 0.04)]))
    ctx.fill_preserve()
    source(ctx, lighten(pale, 0.5), 0.45)
    ctx.set_line_width(2.0)
    ctx.stroke()

    for dx in (-20, 20):
        ellipse(ctx, cx + dx, top + 52, 8, 11)
        source(ctx, col("graphite900"), 0.55)
        ctx.fill()
    polygon(ctx, [(cx - 8, top + 70), (cx + 8, top + 70), (cx, top + 80)])
    source(ctx, col("ember400"), 0.45)
    ctx.fill()


# ---------------------------------------------------------------------------------------------
# The mascot: a cartoon rooster on a spit, cool and smug at frame 0, golden and roasted at 23

SKIN_RAMP = [(0.0, rgb("#EFE9DC")), (0.22, rgb("#F1E1BE")), (0.45, rgb("#EDBB67")), (0.68, rgb("#DB8D38")),
             (0.86, rgb("#B8632A")), (1.0, rgb("#9A4C1E"))]
SHADE_RAMP = [(0.0, rgb("#A9AAB0")), (0.3, rgb("#BFA77E")), (0.6, rgb("#B36A2A")), (1.0, rgb("#5E2A10"))]
COMB_RAMP = [(0.0, col("danger")), (0.6, rgb("#B0260F")), (1.0, rgb("#6E1A0B"))]


def spit(ctx):
    steel = col("steel")
    y = 139.0
    ctx.rectangle(8, y - 3.2, 240, 6.4)
    ctx.set_source(linear(0, y - 3.2, 0, y + 3.2, [(0, lighten(steel, 0.5)), (0.45, steel), (1, darken(steel, 0.6))]))
    ctx.fill_preserve()
    source(ctx, INK)
    ctx.set_line_width(1.6)
    ctx.stroke()
    for x in (20, 236):
        hexagon(ctx, x, y, 7.5)
        fill_outlined(ctx, linear(x - 7, y - 7, x + 7, y + 7, [(0, lighten(steel, 0.3)), (1, darken(steel, 0.5))]), 1.6)


def spit_fork(ctx, x, direction):
    steel = col("steel")
    y = 139.0
    ctx.rectangle(x - 4, y - 14, 8, 28)
    fill_outlined(ctx, linear(x - 4, 0, x + 4, 0, [(0, lighten(steel, 0.35)), (1, darken(steel, 0.45))]), 1.6)
    for dy in (-10, 10):
        ctx.move_to(x, y + dy)
        ctx.line_to(x + direction * 20, y + dy * 0.8)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        source(ctx, INK)
        ctx.set_line_width(4.4)
        ctx.stroke_preserve()
        source(ctx, lighten(steel, 0.2))
        ctx.set_line_width(2.2)
        ctx.stroke()


def tail_feathers(ctx, t):
    keep = 1.0 - smooth(t, 0.3, 0.62)
    if keep <= 0.001:
        return
    plume = mix(col("graphite700"), col("steel"), 0.25)

    def draw():
        for angle, length in ((-44, 52), (-26, 62), (-8, 60), (12, 48)):
            a = math.radians(angle)
            root = (200, 140)
            length *= 0.55 + 0.45 * keep
            tip = (root[0] + length * math.cos(a), root[1] + length * math.sin(a))
            normal = (-math.sin(a), math.cos(a))
            w = 11
            ctx.move_to(*root)
            ctx.curve_to(root[0] + normal[0] * w + (tip[0] - root[0]) * 0.4, root[1] + normal[1] * w + (tip[1] - root[1]) * 0.4,
                         tip[0] + normal[0] * 6, tip[1] + normal[1] * 6, tip[0], tip[1])
            ctx.curve_to(tip[0] - normal[0] * 4, tip[1] - normal[1] * 4,
                         root[0] - normal[0] * 4 + (tip[0] - root[0]) * 0.5, root[1] - normal[1] * 4 + (tip[1] - root[1]) * 0.5,
                         *root)
            ctx.close_path()
            ctx.set_source(linear(root[0], root[1], tip[0], tip[1],
                                  [(0, plume), (0.75, mix(plume, col("steel"), 0.5)), (1, mix(col("ember500"), plume, 0.2 + 0.6 * (1 - t)))]))
            ctx.fill_preserve()
            source(ctx, INK)
            ctx.set_line_width(2.6)
            ctx.stroke()

    with_alpha_group(ctx, keep, draw)


def leg(ctx, t, hip, knee, skin, shade):
    """A thigh up in the air; a scaly shank and toes while the bird lounges, a paper frill on
    the bone once it is served."""
    hx, hy = hip
    kx, ky = knee
    angle = math.atan2(ky - hy, kx - hx)
    length = math.hypot(kx - hx, ky - hy)
    along = (math.cos(angle), math.sin(angle))

    ctx.save()
    ctx.translate(hx, hy)
    ctx.rotate(angle)
    ctx.move_to(0, -18)
    ctx.curve_to(length * 0.45, -21, length * 0.85, -10, length, -5)
    ctx.line_to(length, 5)
    ctx.curve_to(length * 0.85, 10, length * 0.45, 21, 0, 18)
    ctx.close_path()
    ctx.restore()
    fill_outlined(ctx, linear(hx - 10, hy - 10, hx + 10, hy + 14, [(0, lighten(skin, 0.18)), (1, shade)]), 3.0)

    alive = 1.0 - smooth(t, 0.34, 0.58)
    served = smooth(t, 0.56, 0.8)

    def shank_and_toes():
        ankle = (kx + along[0] * 24, ky + along[1] * 24)
        ctx.move_to(kx, ky)
        ctx.line_to(*ankle)
        for spread, toe in ((-0.7, 13), (0.0, 15), (0.7, 13), (math.pi, 8)):
            a = angle + spread
            ctx.move_to(*ankle)
            ctx.line_to(ankle[0] + toe * math.cos(a), ankle[1] + toe * math.sin(a))
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        source(ctx, INK)
        ctx.set_line_width(7.0)
        ctx.stroke_preserve()
        source(ctx, rgb("#EFAE3C"))
        ctx.set_line_width(3.6)
        ctx.stroke()

    def frill():
        points = []
        for k in range(11):
            across = -10 + k * 2.0
            reach = 7 + (3 if k % 2 else 11)
            points.append((kx + along[0] * reach - along[1] * across, ky + along[1] * reach + along[0] * across))
        polygon(ctx, [(kx + along[1] * 10, ky - along[0] * 10)] + points + [(kx - along[1] * 10, ky + along[0] * 10)])
        fill_outlined(ctx, rgb("#F6F1E8"), 2.0)

    with_alpha_group(ctx, alive, shank_and_toes)
    with_alpha_group(ctx, served, frill)
    ctx.arc(kx, ky, 7.0, 0, 2 * math.pi)
    fill_outlined(ctx, mix(skin, rgb("#F4EBDA"), served), 2.6)


def body_shape(ctx):
    ctx.move_to(74, 128)
    ctx.curve_to(80, 96, 130, 86, 170, 100)
    ctx.curve_to(204, 112, 214, 146, 200, 170)
    ctx.curve_to(184, 196, 120, 204, 92, 186)
    ctx.curve_to(70, 172, 68, 146, 74, 128)
    ctx.close_path()


def grill_marks(ctx, t):
    strength = smooth(t, 0.62, 0.95)
    if strength <= 0.001:
        return
    ctx.save()
    body_shape(ctx)
    ctx.clip()
    for k in range(5):
        x = 100 + k * 22
        ctx.move_to(x, 196)
        ctx.line_to(x + 34, 96)
    source(ctx, rgb("#4A1F0A"), 0.42 * strength)
    ctx.set_line_width(4.0)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    ctx.restore()


def wing(ctx, t, skin, shade):
    """Folded on the flank: scalloped flight feathers while cool, a plain roasted wing later."""
    feathered = 1.0 - smooth(t, 0.28, 0.6)
    ctx.move_to(102, 132)
    ctx.curve_to(118, 116, 150, 118, 158, 136)
    ctx.curve_to(162, 150, 150, 164, 134, 168)
    ctx.curve_to(116, 170, 98, 156, 102, 132)
    ctx.close_path()
    fill_outlined(ctx, linear(104, 118, 150, 170, [(0, lighten(skin, 0.12)), (1, mix(shade, skin, 0.35))]), 2.8)

    def feathers():
        for k in range(3):
            x = 122 + k * 11
            ctx.move_to(x, 128 + k * 2)
            ctx.curve_to(x + 7, 140, x + 5, 152, x - 3, 162 - k * 3)
        source(ctx, INK, 0.6)
        ctx.set_line_width(1.8)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()

    with_alpha_group(ctx, feathered, feathers)


def head(ctx, t, skin, shade):
    comb = ramp(COMB_RAMP, t)

    # The neck joins the head to the body.
    ctx.move_to(80, 142)
    ctx.curve_to(70, 124, 64, 112, 66, 96)
    ctx.line_to(96, 98)
    ctx.curve_to(96, 110, 100, 120, 110, 128)
    ctx.close_path()
    fill_outlined(ctx, linear(66, 96, 100, 140, [(0, skin), (1, shade)]), 3.0)

    # Comb: three lobes on top, drooping as the heat rises.
    droop = smooth(t, 0.4, 1.0) * 0.35
    ctx.save()
    ctx.translate(82, 70)
    ctx.rotate(-droop)
    ctx.move_to(-22, 4)
    ctx.curve_to(-30, -8, -20, -20, -12, -10)
    ctx.curve_to(-12, -26, 4, -28, 4, -12)
    ctx.curve_to(10, -24, 26, -18, 18, -2)
    ctx.curve_to(24, 2, 20, 8, 14, 8)
    ctx.close_path()
    ctx.restore()
    fill_outlined(ctx, linear(60, 44, 100, 80, [(0, lighten(comb, 0.25)), (1, darken(comb, 0.2))]), 3.0)

    ctx.arc(80, 88, 24, 0, 2 * math.pi)
    fill_outlined(ctx, radial(74, 80, 30, [(0, lighten(skin, 0.18)), (1, shade)]), 3.0)

    # Wattle under the beak.
    ctx.move_to(62, 100)
    ctx.curve_to(56, 116, 64, 124, 70, 118)
    ctx.curve_to(74, 112, 72, 104, 70, 100)
    ctx.close_path()
    fill_outlined(ctx, linear(60, 100, 72, 122, [(0, comb), (1, darken(comb, 0.25))]), 2.6)


def beak(ctx, t):
    gold = rgb("#F2B33D")
    open_amount = smooth(t, 0.42, 0.62) * (1 - smooth(t, 0.82, 0.96))
    # Upper beak.
    ctx.move_to(60, 84)
    ctx.curve_to(50, 84, 40, 88, 34, 93 - open_amount * 4)
    ctx.line_to(60, 96 - open_amount * 2)
    ctx.close_path()
    fill_outlined(ctx, linear(34, 84, 60, 96, [(0, lighten(gold, 0.2)), (1, darken(gold, 0.2))]), 2.6)
    # Lower beak: a smirk at first, hanging open in the heat, shut again when done.
    smirk = 1 - smooth(t, 0.2, 0.4)
    ctx.move_to(60, 96 - open_amount * 2)
    ctx.line_to(38 + open_amount * 4, 95 + open_amount * 10 - smirk * 1.5)
    ctx.curve_to(46, 102 + open_amount * 8, 54, 102 + open_amount * 4, 60, 100)
    ctx.close_path()
    fill_outlined(ctx, darken(gold, 0.15), 2.6)
    if smirk > 0.01:
        ctx.move_to(58, 99)
        ctx.curve_to(62, 101, 65, 99, 66, 96)
        source(ctx, INK, smirk)
        ctx.set_line_width(2.2)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()


def eyes(ctx, t):
    ex, ey = 78, 84
    shades = 1.0 - smooth(t, 0.22, 0.38)
    slide = smooth(t, 0.06, 0.3) * 9
    alarmed = smooth(t, 0.24, 0.38) * (1 - smooth(t, 0.7, 0.82))
    done = smooth(t, 0.72, 0.86)

    def open_eye():
        ctx.arc(ex, ey, 8.5, 0, 2 * math.pi)
        fill_outlined(ctx, rgb("#FBF7EF"), 2.4)
        ctx.arc(ex - 2.5, ey + 0.5, 3.0, 0, 2 * math.pi)
        source(ctx, INK)
        ctx.fill()
        ctx.arc(ex - 3.5, ey - 0.8, 1.0, 0, 2 * math.pi)
        source(ctx, (1, 1, 1))
        ctx.fill()
        # A raised brow and a bead of sweat.
        ctx.move_to(ex - 10, ey - 14)
        ctx.curve_to(ex - 4, ey - 19, ex + 4, ey - 19, ex + 9, ey - 15)
        source(ctx, INK)
        ctx.set_line_width(2.6)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()

    def smug_eye():
        # Half-lidded behind the shades, peeking once they slip.
        ctx.save()
        ctx.arc(ex, ey, 8.5, 0, 2 * math.pi)
        fill_outlined(ctx, rgb("#FBF7EF"), 2.4)
        ctx.arc(ex - 1.5, ey + 2.5, 2.6, 0, 2 * math.pi)
        source(ctx, INK)
        ctx.fill()
        ctx.rectangle(ex - 10, ey - 10, 20, 10)
        ctx.set_source(linear(0, ey - 10, 0, ey, [(0, rgb("#E9E2D4")), (1, rgb("#CFC7B8"))]))
        ctx.fill()
        ctx.move_to(ex - 9, ey)
        ctx.line_to(ex + 9, ey - 1)
        source(ctx, INK)
        ctx.set_line_width(2.4)
        ctx.stroke()
        ctx.restore()

    def closed_eye():
        # Cooked and content: the eye shut in a soft arc.
        ctx.move_to(ex - 8, ey + 1)
        ctx.curve_to(ex - 4, ey - 5, ex + 4, ey - 5, ex + 8, ey + 1)
        source(ctx, INK)
        ctx.set_line_width(3.0)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()

    def sunglasses():
        y = ey - 4 + slide
        ctx.move_to(ex - 16, y - 5)
        ctx.curve_to(ex - 8, y - 8, ex + 2, y - 12, ex + 9, y - 9)
        source(ctx, INK)
        ctx.set_line_width(3.0)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
        rounded_rect(ctx, ex - 20, y, 30, 13, 5)
        ctx.set_source(linear(0, y, 0, y + 13, [(0, col("graphite700")), (1, col("graphite900"))]))
        ctx.fill_preserve()
        source(ctx, INK)
        ctx.set_line_width(2.2)
        ctx.stroke()
        ctx.move_to(ex - 14, y + 4)
        ctx.line_to(ex - 8, y + 3)
        source(ctx, col("ember300"), 0.9)
        ctx.set_line_width(2.0)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
        ctx.move_to(ex + 10, y + 4)
        ctx.line_to(ex + 22, y + 1)
        source(ctx, INK)
        ctx.set_line_width(2.4)
        ctx.stroke()

    with_alpha_group(ctx, 1 - max(alarmed, done), smug_eye)
    with_alpha_group(ctx, alarmed, open_eye)
    with_alpha_group(ctx, done, closed_eye)
    with_alpha_group(ctx, shades, sunglasses)


def sweat(ctx, t):
    amount = smooth(t, 0.26, 0.42) * (1 - smooth(t, 0.7, 0.82))

    def drops():
        for x, y, s in ((104, 66, 1.0), (58, 62, 0.75)):
            ctx.move_to(x, y - 7 * s)
            ctx.curve_to(x + 5 * s, y, x + 4 * s, y + 5 * s, x, y + 5 * s)
            ctx.curve_to(x - 4 * s, y + 5 * s, x - 5 * s, y, x, y - 7 * s)
            ctx.close_path()
            fill_outlined(ctx, rgb("#BFE3F2"), 1.8)

    with_alpha_group(ctx, amount, drops)


def steam(ctx, t):
    amount = smooth(t, 0.8, 1.0)

    def wisps():
        for k, x in enumerate((112, 142, 172)):
            ctx.move_to(x, 92)
            for i in range(1, 8):
                ctx.line_to(x + math.sin(i * 0.9 + k * 1.7) * 5, 92 - i * 8)
            source(ctx, (1, 1, 1), 0.65)
            ctx.set_line_width(3.2)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.stroke()

    with_alpha_group(ctx, amount, wisps)


def glaze(ctx, t):
    shine = smooth(t, 0.5, 1.0)

    def highlights():
        ellipse(ctx, 132, 110, 26, 7, -0.18)
        source(ctx, (1, 1, 1), 0.45)
        ctx.fill()
        four_point_star(ctx, 176, 108, 9 * shine)
        source(ctx, lighten(col("ember300"), 0.6), 0.95)
        ctx.fill()

    with_alpha_group(ctx, shine, highlights)


def draw_rooster(ctx, t):
    skin = ramp(SKIN_RAMP, t)
    shade = ramp(SHADE_RAMP, t)

    spit(ctx)
    tail_feathers(ctx, t)

    leg(ctx, t, (178, 146), (214, 98), mix(skin, shade, 0.45), darken(shade, 0.2))
    body_shape(ctx)
    fill_outlined(ctx, radial(116, 120, 100, [(0, lighten(skin, 0.1)), (0.6, skin), (1, shade)], fx=110, fy=110), 3.4)
    grill_marks(ctx, t)
    wing(ctx, t, skin, shade)
    leg(ctx, t, (160, 162), (184, 96), skin, shade)

    spit_fork(ctx, 62, 1)
    spit_fork(ctx, 220, -1)

    head(ctx, t, skin, shade)
    beak(ctx, t)
    eyes(ctx, t)
    sweat(ctx, t)
    glaze(ctx, t)
    steam(ctx, t)


def draw_rooster_sheet(ctx):
    for frame in range(ROOSTER_FRAMES):
        column, row = frame % ROOSTER_COLUMNS, frame // ROOSTER_COLUMNS
        ctx.save()
        ctx.translate(column * ROOSTER_CELL, row * ROOSTER_CELL)
        ctx.rectangle(0, 0, ROOSTER_CELL, ROOSTER_CELL)
        ctx.clip()
        draw_rooster(ctx, frame / (ROOSTER_FRAMES - 1))
        ctx.restore()


# ---------------------------------------------------------------------------------------------
# The asset table: file name, size in 1x units, scales, drawing

IMAGES = [
    ("kelvane-hex-bolt.png", (LOGO_SIZE, LOGO_SIZE), (1,), draw_logo),
    ("wordmark.png", WORDMARK_SIZE, (1, 2), draw_wordmark),
    ("hero_bezel-v2.png", (BEZEL_CELL, BEZEL_CELL), (1,), draw_bezel_steel),
    ("hero_bezel.png", (BEZEL_CELL, BEZEL_CELL), (1, 2), draw_bezel_ceramic),
    ("overlay_flame.png", (OVERLAY_CELL, OVERLAY_CELL), (1, 2), draw_overlay_flame),
    ("overlay_ghost.png", (OVERLAY_CELL, OVERLAY_CELL), (1, 2), draw_overlay_ghost),
    ("overlay_shimmer.png", (OVERLAY_CELL, OVERLAY_CELL), (1, 2), draw_overlay_shimmer),
    ("overlay_smoke.png", (OVERLAY_CELL, OVERLAY_CELL), (1, 2), draw_overlay_smoke),
    ("rooster_zovaz_24.png", (ROOSTER_CELL * ROOSTER_COLUMNS, ROOSTER_CELL * ROOSTER_ROWS), (1, 2), draw_rooster_sheet),
    ("chassis_grain.png", (GRAIN_TILE, GRAIN_TILE), (1, 2), draw_grain),
]


def write_assets(out_dir):
    written = []
    for name, (width, height), scales, draw in IMAGES:
        for scale in scales:
            written.append(render(os.path.join(out_dir, scaled_name(name, scale)), width, height, scale, draw))
    for name, shapes in ICONS.items():
        path = os.path.join(out_dir, name)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(icon_svg(shapes))
        written.append(path)
    return written


# ---------------------------------------------------------------------------------------------
# Contact sheet for review (not embedded)

def draw_checker(ctx, x, y, w, h, size=8):
    for j in range(int(math.ceil(h / size))):
        for i in range(int(math.ceil(w / size))):
            source(ctx, col("graphite800") if (i + j) % 2 else col("canvasRaised"))
            ctx.rectangle(x + i * size, y + j * size, min(size, w - i * size), min(size, h - j * size))
            ctx.fill()


def write_contact_sheet(out_dir, path):
    width = 1600
    tiles = []
    for name, (w, h), scales, _ in IMAGES:
        for scale in scales:
            tiles.append(scaled_name(name, scale))

    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, 8000)
    ctx = cairo.Context(surface)
    source(ctx, col("canvas"))
    ctx.paint()
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(12)

    x, y, row_height = 20, 20, 0
    for name in tiles:
        image = cairo.ImageSurface.create_from_png(os.path.join(out_dir, name))
        iw, ih = image.get_width(), image.get_height()
        fit = min(1.0, 760.0 / iw, 520.0 / ih)
        dw, dh = iw * fit, ih * fit
        if x + dw > width - 20:
            x, y, row_height = 20, y + row_height + 36, 0
        draw_checker(ctx, x, y, dw, dh)
        if name.startswith("chassis_grain"):
            source(ctx, col("canvas"))
            ctx.rectangle(x, y, dw, dh)
            ctx.fill()
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(fit, fit)
        ctx.set_source_surface(image, 0, 0)
        ctx.paint()
        ctx.restore()
        source(ctx, col("textSecondary"))
        ctx.move_to(x, y + dh + 16)
        ctx.show_text("%s  %dx%d" % (name, iw, ih))
        x += dw + 24
        row_height = max(row_height, dh)

    y += row_height + 48
    x = 20
    for name, shapes in ICONS.items():
        for k, colour in enumerate((col("textSecondary"), col("ember400"), col("purple"))):
            ctx.save()
            ctx.translate(x, y + k * 60)
            ctx.scale(2.0, 2.0)
            draw_icon(ctx, shapes, colour)
            ctx.restore()
        source(ctx, col("textTertiary"))
        ctx.move_to(x, y + 190)
        ctx.show_text(name.replace(".svg", ""))
        x += 120

    # Every frame of the mascot at its drawn size on the oven's ember glow.
    y += 220
    sheet = cairo.ImageSurface.create_from_png(os.path.join(out_dir, "rooster_zovaz_24.png"))
    for frame in range(ROOSTER_FRAMES):
        fx, fy = 20 + (frame % 8) * 196, y + (frame // 8) * 200
        ctx.arc(fx + 94, fy + 94, 94, 0, 2 * math.pi)
        ctx.set_source(radial(fx + 94, fy + 94, 94, [(0, mix(col("graphite800"), col("danger"), frame / 40.0)), (1, col("graphite900"))]))
        ctx.fill()
        ctx.save()
        ctx.translate(fx, fy)
        ctx.scale(188.0 / ROOSTER_CELL, 188.0 / ROOSTER_CELL)
        ctx.rectangle(0, 0, ROOSTER_CELL, ROOSTER_CELL)
        ctx.clip()
        ctx.set_source_surface(sheet, -(frame % ROOSTER_COLUMNS) * ROOSTER_CELL, -(frame // ROOSTER_COLUMNS) * ROOSTER_CELL)
        ctx.paint()
        ctx.restore()
        source(ctx, col("textTertiary"))
        ctx.move_to(fx, fy + 196)
        ctx.show_text(str(frame))
    y += 3 * 200 + 20

    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, int(y))
    out_ctx = cairo.Context(out)
    out_ctx.set_source_surface(surface, 0, 0)
    out_ctx.paint()
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    out.write_to_png(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(REPO, "resources"), help="folder for the rendered files")
    parser.add_argument("--contact", help="also write a contact sheet of every asset to this PNG")
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    for path in write_assets(args.out):
        print(os.path.relpath(path, REPO))
    if args.contact:
        write_contact_sheet(args.out, args.contact)
        print(os.path.relpath(os.path.abspath(args.contact), REPO))


if __name__ == "__main__":
    main()
