#!/usr/bin/env python3
# Seeds of animated cursors with step lists: a "seq " chunk that shows frames again and
# out of order, a "rate" chunk of its own delays, and a list longer than its frames; the
# fuzzer mutates the lists from there. Frames are cursors of the fixture pack.
# Run from this folder: python3 make_ani_seeds.py
import struct

pack = '../tests/fixtures/cursors/pack/'
frames = [open(pack + name, 'rb').read() for name in ('Link Select.cur', 'Text Select.cur')]

def chunk(tag, body):
    return tag + struct.pack('<I', len(body)) + body + (b'\0' if len(body) % 2 else b'')

def ani(name, sequence, rates):
    steps = len(sequence)
    header = struct.pack('<9I', 36, len(frames), steps, 0, 0, 0, 0, 5, 3)
    body = chunk(b'anih', header)
    body += chunk(b'seq ', struct.pack('<%dI' % steps, *sequence))
    if rates:
        body += chunk(b'rate', struct.pack('<%dI' % steps, *rates))
    body += chunk(b'LIST', b'fram' + b''.join(chunk(b'icon', f) for f in frames))
    open('corpus/fuzz_ani_reader/' + name, 'wb').write(b'RIFF' + struct.pack('<I', 4 + len(body)) + b'ACON' + body)

ani('steps-repeating.ani', [0, 1, 1, 0, 1, 0], [3, 0, 7, 1, 2, 60])
ani('steps-long.ani', [i % 2 for i in range(200)], [])
