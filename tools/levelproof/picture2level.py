#!/usr/bin/env python3
"""Turns a level picture into a level file (.bzlevel).

A picture is text: header lines "key: value" (title, author, scroll, and one "ball: X Y
DIRECTION SPEED [suspended]" per ball, in the order the game should list them), a line
"----", then 24 rows of 32 characters, one per cell:

    .  blank                #  block1        1-6  block1 .. block6
    p  pill                 P  pill50        a b  mirror a / mirror b (the player's kind)
    \\  fixed mirror a       /  fixed mirror b
    >  right   <  left   ^  up   v  down      (pushers)
    C  clockwise            K  anticlockwise R  random
    X  ballkiller           T  transporter   E  explosive
    S  shield               W  weakshield    M  slime
    I  ice                  F  fire          L  extralife
    G  glass                +  speedup       -  slowdown
    o  where a ball starts (blank; the ball comes from its "ball:" line)

    picture2level.py PICTURE OUT.bzlevel
"""
import sys

LEGEND = {
    '.': '_', 'o': '_', '#': 'block1', 'p': 'pill', 'P': 'pill50', 'a': 'mirror a', 'b': 'mirror b',
    '\\': 'fixed mirror a', '/': 'fixed mirror b', '>': 'right', '<': 'left', '^': 'up', 'v': 'down',
    'C': 'clockwise', 'K': 'anticlockwise', 'R': 'random', 'X': 'ballkiller', 'T': 'transporter',
    'E': 'explosive', 'S': 'shield', 'W': 'weakshield', 'M': 'slime', 'I': 'ice', 'F': 'fire',
    'L': 'extralife', 'G': 'glass', '+': 'speedup', '-': 'slowdown',
}
for digit in '123456':
    LEGEND[digit] = 'block' + digit


def quote(text):
    out = '"'
    for c in text:
        if c in '"\\|':
            out += '\\'
        out += c
    return out + '"'


def convert(source):
    lines = source.split('\n')
    split = lines.index('----')
    header, rows = lines[:split], [r for r in lines[split + 1:] if r != '']
    props, balls = {}, []
    for line in header:
        if not line.strip() or line.startswith(';'):
            continue
        key, value = line.split(':', 1)
        key, value = key.strip(), value.strip()
        if key == 'ball':
            words = value.split()
            balls.append((int(words[0]), int(words[1]), words[2], int(words[3]), 'suspended' in words[4:]))
        else:
            props[key] = value
    if len(rows) != 24 or any(len(r) != 32 for r in rows):
        raise SystemExit('a picture is 24 rows of 32 cells')
    tokens = [[LEGEND[c] if c in LEGEND else None for c in row] for row in rows]
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c not in LEGEND:
                raise SystemExit(f'unknown cell "{c}" at column {x}, row {y}')
    starts = {(x, y) for y, row in enumerate(rows) for x, c in enumerate(row) if c == 'o'}
    for x, y, direction, speed, suspended in balls:
        if (x, y) not in starts:
            raise SystemExit(f'ball at ({x}, {y}) is not on an "o" of the picture')
        param = f'direction {direction}\nspeed {speed}' + ('\nsuspended yes' if suspended else '')
        tokens[y][x] = 'ball:' + param
        starts.discard((x, y))
    if starts:
        raise SystemExit(f'"o" without a ball line at {sorted(starts)}')
    out = 'properties=\n{\n'
    for key, name in (('title', 'title'), ('author', 'author'), ('scroll', 'scroll text')):
        if key in props:
            out += f'\t{quote(name)}= {quote(props[key])}\n'
    out += '}\nmap=\n{\n\trows=\n\t{\n'
    for y, row in enumerate(tokens):
        # Trailing blanks need no token: a row ends where its last cell of substance is.
        while row and row[-1] == '_':
            row = row[:-1]
        if not row:
            continue
        cells = [t.replace('^', '^^').replace(',', '^,') for t in row]
        out += f'\t\t#{y}= {quote(",".join(cells))}\n'
    out += '\t}\n}\n'
    return out


if __name__ == '__main__':
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding='utf-8') as f:
        text = convert(f.read())
    with open(sys.argv[2], 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)
