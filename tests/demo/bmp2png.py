#!/usr/bin/env python3
"""Converts a 24-bit bottom-up BMP (56-byte header or any offset) into a PNG
for looking at, sampling every STEP-th pixel of an optional crop.

    bmp2png.py picture.bmp picture.png [STEP [LEFT TOP WIDTH HEIGHT]]

Standard library only (zlib and struct)."""
import struct
import sys
import zlib


def main():
    src, dst = sys.argv[1], sys.argv[2]
    step = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    data = open(src, 'rb').read()
    if data[:2] != b'BM':
        sys.exit('not a BMP file')
    offset, = struct.unpack_from('<I', data, 10)
    width, height = struct.unpack_from('<ii', data, 18)
    bits, = struct.unpack_from('<H', data, 28)
    if bits != 24 or height <= 0:
        sys.exit('only 24-bit bottom-up pictures')
    left, top, w, h = 0, 0, width, height
    if len(sys.argv) > 7:
        left, top, w, h = (int(v) for v in sys.argv[4:8])
    row_bytes = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(top, top + h, step):
        start = offset + (height - 1 - y) * row_bytes + left * 3
        row = data[start:start + w * 3]
        out = bytearray()
        for x in range(0, w * 3, step * 3):
            b, g, r = row[x], row[x + 1], row[x + 2]
            out += bytes((r, g, b))
        rows.append(b'\x00' + bytes(out))
    out_w = (w + step - 1) // step

    def chunk(kind, payload):
        crc = zlib.crc32(kind + payload) & 0xFFFFFFFF
        return struct.pack('>I', len(payload)) + kind + payload + struct.pack('>I', crc)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', out_w, len(rows), 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(b''.join(rows), 6))
    png += chunk(b'IEND', b'')
    open(dst, 'wb').write(png)


if __name__ == '__main__':
    main()
