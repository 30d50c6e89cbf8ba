"""The one PNG writer and reader of the content scripts: 8-bit RGBA or RGB, not interlaced, every row
unfiltered and the whole image compressed at level 9, so that the same pixels always give the same file.
A written file names the script that made it in a tEXt chunk ("Software")."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
COLOUR_TYPES = {3: 2, 4: 6}  # channels -> the PNG colour type


class PngError(Exception):
    pass


def _chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def encode(width, height, pixels, channels=4, software=None):
    """The PNG file of `pixels`: width * height * channels bytes, the top row first (or a sequence of
    rows of width * channels bytes each)."""
    if channels not in COLOUR_TYPES:
        raise PngError("only RGB (3) or RGBA (4) channels are written")
    if not isinstance(pixels, (bytes, bytearray, memoryview)):
        pixels = b"".join(bytes(r) for r in pixels)
    stride = width * channels
    if len(pixels) != stride * height:
        raise PngError("%d bytes of pixels for a %d x %d image of %d channels" % (len(pixels), width, height,
                                                                                 channels))
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw += pixels[y * stride:(y + 1) * stride]
    png = SIGNATURE + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, COLOUR_TYPES[channels], 0, 0, 0))
    if software:
        png += _chunk(b"tEXt", b"Software\0" + software.encode("latin-1"))
    return png + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b"")


def from_function(width, height, pixel):
    """RGBA bytes of pixel(x, y) -> (r, g, b, a), each rounded and clamped to 0..255; y = 0 the top row."""
    out = bytearray()
    for y in range(height):
        for x in range(width):
            out.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))
    return out


def decode(data, name="PNG"):
    """(width, height, channels, rows): an 8-bit RGB or RGBA, non-interlaced PNG file's pixels as one
    bytearray of width * channels bytes per row, the top row first."""
    if data[:8] != SIGNATURE:
        raise PngError("%s: not a PNG file" % name)
    pos, idat, header = 8, bytearray(), None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        raise PngError("%s: no IHDR chunk" % name)
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise PngError("%s: only 8-bit RGB or RGBA, non-interlaced PNG files are read" % name)
    raw = zlib.decompress(bytes(idat))
    stride, bpp = width * channels, channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride if kind else 0):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif kind != 0:
                raise PngError("%s: unknown row filter %d" % (name, kind))
        rows.append(line)
        prev = line
    return width, height, channels, rows


def read(path):
    with open(path, "rb") as f:
        return decode(f.read(), path)
