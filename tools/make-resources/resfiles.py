#!/usr/bin/env python3
"""Writes and checks the files the VORLAN RX47 updater embeds.

Python standard library only, so the resource build needs nothing beyond
what every developer machine already has.

    resfiles.py header RAW OUT      580x134 RGB raw pixels -> header PNG
    resfiles.py icon RAW OUT        1024x1024 RGBA raw pixels -> icon PNG
    resfiles.py uf2 BIN OUT         flash image binary -> UF2
    resfiles.py check-header PNG [RAW]
    resfiles.py check-icon PNG [RAW]

The application code and the installer packaging were laid out around these
files' exact sizes, so every property below is checked rather than assumed,
and nothing depends on the clock: running the tool twice gives identical
bytes. The UF2 file is judged by the project's UF2 reader (tools/uf2), as
every build judges it; here only the program going into it is checked.
"""

import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

# All times are fixed; resources must not change just because they were
# rebuilt on another day.
FIXED_TIME = (2026, 12, 15, 9, 0, 0)
CREATION_TIME_TEXT = b"Tue, 15 Dec 2026 09:00:00 GMT"

HEADER = {
    "name": "header",
    "width": 580,
    "height": 134,
    "colour_type": 2,
    "channels": 3,
    "size": 28523,
    "ppm": 11811,
    "text": None,
}

ICON = {
    "name": "icon",
    "width": 1024,
    "height": 1024,
    "colour_type": 6,
    "channels": 4,
    "size": 42232,
    "ppm": 2834,
    "text": (b"Creation Time", CREATION_TIME_TEXT),
}

GAMMA = 45455

UF2_MAGIC0 = 0x0A324655
UF2_MAGIC1 = 0x9E5D5157
UF2_MAGIC_END = 0x0AB16F30
UF2_FLAG_FAMILY = 0x00002000
RP2040_FAMILY = 0xE48BFF56
UF2_BLOCKS = 468
UF2_PAYLOAD = 256
FLASH_BASE = 0x10000000
IMAGE_SIZE = UF2_BLOCKS * UF2_PAYLOAD
# Erased NOR flash reads as 0xFF, so padding with it means the unused tail
# programs no bits and looks exactly like never-written flash.
IMAGE_PAD = 0xFF
BOOT2_SIZE = 256
VECTOR_ADDR = FLASH_BASE + BOOT2_SIZE
SRAM_START = 0x20000000
SRAM_END = 0x20042000

# Stored deflate blocks carry at most this many bytes.
STORED_MAX = 0xFFFF


class CheckError(Exception):
    pass


def fail(msg):
    raise CheckError(msg)


# --------------------------------------------------------------------------
# CRC used by the RP2040 boot ROM for boot2: MSB-first, no reflection.

def crc32_boot2(data):
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            if crc & 0x80000000:
                crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF
            else:
                crc = (crc << 1) & 0xFFFFFFFF
    return crc


# A wrong CRC routine would produce images the ROM refuses to boot; the
# standard check value catches that before anything is written.
assert crc32_boot2(b"123456789") == 0x0376E6E7


# --------------------------------------------------------------------------
# PNG filtering

# |signed byte|, the usual estimate of how well a filtered row compresses.
ABS_TABLE = bytes(min(b, 256 - b) for b in range(256))


def bytewise_sub(a, b):
    """(a[i] - b[i]) mod 256 for equal-length byte strings.

    Whole rows are done as one big integer with the borrow kept out of each
    byte's top bit; a per-byte Python loop over a 4 MiB icon is too slow
    to run for several filter candidates.
    """
    n = len(a)
    x = int.from_bytes(a, "big")
    y = int.from_bytes(b, "big")
    high = int.from_bytes(b"\x80" * n, "big")
    r = ((x | high) - (y & ~high)) ^ ((x ^ ~y) & high)
    return r.to_bytes(n, "big")


def filter_rows(pixels, width, height, bpp):
    stride = width * bpp
    if len(pixels) != stride * height:
        fail("raw pixel data is %d bytes, expected %d" % (len(pixels), stride * height))
    out = bytearray()
    prev = bytes(stride)
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride]
        candidates = (
            (0, row),
            (1, bytewise_sub(row, bytes(bpp) + row[:-bpp])),
            (2, bytewise_sub(row, prev)),
        )
        # Ties go to the lower filter type, which keeps the choice stable.
        ftype, data = min(candidates, key=lambda c: (sum(c[1].translate(ABS_TABLE)), c[0]))
        out.append(ftype)
        out += data
        prev = row
    return bytes(out)


def unfilter_rows(filtered, width, height, bpp):
    """Straightforward reference decoder, deliberately not sharing code with
    filter_rows so a bug there cannot hide itself in the round trip."""
    stride = width * bpp
    if len(filtered) != (stride + 1) * height:
        fail("decompressed data is %d bytes, expected %d" % (len(filtered), (stride + 1) * height))
    out = bytearray()
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        ftype = filtered[pos]
        row = bytearray(filtered[pos + 1:pos + 1 + stride])
        pos += stride + 1
        if ftype == 0:
            pass
        elif ftype == 1:
            for i in range(bpp, stride):
                row[i] = (row[i] + row[i - bpp]) & 0xFF
        elif ftype == 2:
            for i in range(stride):
                row[i] = (row[i] + prev[i]) & 0xFF
        else:
            fail("unexpected filter type %d" % ftype)
        out += row
        prev = row
    return bytes(out)


# --------------------------------------------------------------------------
# zlib stream of an exact length
#
# The deflate stream is a level-9 compressed prefix closed with a full flush
# (leaving it byte-aligned), followed by stored blocks holding the rest of
# the data verbatim. Moving the split point trades compressed for stored
# bytes almost one for one, which is what lets the stream hit an exact size.

def _stored_blocks(rest, extra_splits):
    nblocks = max(1, -(-len(rest) // STORED_MAX)) + extra_splits
    out = bytearray()
    start = 0
    for i in range(nblocks):
        end = len(rest) * (i + 1) // nblocks
        piece = rest[start:end]
        if len(piece) > STORED_MAX:
            fail("stored block too large")
        final = 1 if i == nblocks - 1 else 0
        out.append(final)  # BFINAL, BTYPE=00; the stream is byte-aligned here
        out += struct.pack("<HH", len(piece), len(piece) ^ 0xFFFF)
        out += piece
        start = end
    return bytes(out)


class ExactZlib:
    def __init__(self, data):
        self.data = data
        self.base = None
        self.base_obj = None
        self.base_out = b""
        self.adler = struct.pack(">I", zlib.adler32(data))

    def _set_base(self, base):
        co = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY)
        self.base_out = co.compress(self.data[:base])
        self.base_obj = co
        self.base = base

    def build(self, split, extra_splits=0):
        if self.base is None or split < self.base:
            # Compressing the bulk once and branching off copies keeps each
            # trial cheap even for the 4 MiB icon.
            self._set_base(max(0, split - 65536))
        co = self.base_obj.copy()
        head = self.base_out + co.compress(self.data[self.base:split]) + co.flush(zlib.Z_FULL_FLUSH)
        return head + _stored_blocks(self.data[split:], extra_splits) + self.adler

    def exact(self, target):
        n = len(self.data)
        full = len(zlib.compress(self.data, 9))
        # Leave room for the flush marker and stored-block headers.
        if full + 16 > target:
            fail("image compresses to %d bytes, more than the %d allowed" % (full, target))
        split = max(0, n - (target - full))
        tried = set()
        for _ in range(64):
            if split in tried:
                break
            tried.add(split)
            size = len(self.build(split))
            if size == target:
                return split, 0, self.build(split)
            split = min(n, max(0, split + (size - target)))
        # Near the answer but straddling it: walk a window around the last
        # estimate, and use extra stored-block splits (5 bytes each) to
        # bridge steps the compressed part cannot make.
        for extra in range(0, 4):
            for delta in range(0, 2048):
                for s in (split - delta, split + delta):
                    if 0 <= s <= n:
                        out = self.build(s, extra)
                        if len(out) == target:
                            return s, extra, out
        fail("could not reach exactly %d bytes" % target)


# --------------------------------------------------------------------------
# PNG writing and checking

def chunk(ctype, data):
    return (struct.pack(">I", len(data)) + ctype + data +
            struct.pack(">I", zlib.crc32(ctype + data) & 0xFFFFFFFF))


def ancillary_chunks(fmt):
    chunks = []
    if fmt["text"] is not None:
        keyword, value = fmt["text"]
        chunks.append((b"tEXt", keyword + b"\0" + value))
    chunks.append((b"tIME", struct.pack(">HBBBBB", *FIXED_TIME)))
    chunks.append((b"pHYs", struct.pack(">IIB", fmt["ppm"], fmt["ppm"], 1)))
    chunks.append((b"gAMA", struct.pack(">I", GAMMA)))
    return chunks


def ihdr_data(fmt):
    return struct.pack(">IIBBBBB", fmt["width"], fmt["height"], 8, fmt["colour_type"], 0, 0, 0)


def write_png(fmt, raw_path, out_path):
    with open(raw_path, "rb") as f:
        pixels = f.read()
    filtered = filter_rows(pixels, fmt["width"], fmt["height"], fmt["channels"])
    head = PNG_SIGNATURE + chunk(b"IHDR", ihdr_data(fmt))
    for ctype, data in ancillary_chunks(fmt):
        head += chunk(ctype, data)
    tail = chunk(b"IEND", b"")
    idat_len = fmt["size"] - len(head) - len(tail) - 12
    split, extra, idat = ExactZlib(filtered).exact(idat_len)
    print("%s: deflate covers %d of %d filtered bytes, %d stored (%d extra block split%s); "
          "fully compressed would be %d bytes" % (
              out_path, split, len(filtered), len(filtered) - split, extra,
              "" if extra == 1 else "s", len(zlib.compress(filtered, 9))))
    png = head + chunk(b"IDAT", idat) + tail
    with open(out_path, "wb") as f:
        f.write(png)
    check_png(fmt, out_path, raw_path)


def parse_chunks(png):
    if png[:8] != PNG_SIGNATURE:
        fail("not a PNG signature")
    pos = 8
    chunks = []
    while pos < len(png):
        if pos + 12 > len(png):
            fail("truncated chunk at offset %d" % pos)
        (length,) = struct.unpack(">I", png[pos:pos + 4])
        ctype = png[pos + 4:pos + 8]
        data = png[pos + 8:pos + 8 + length]
        if len(data) != length or pos + 12 + length > len(png):
            fail("truncated %s chunk" % ctype.decode("latin-1"))
        (crc,) = struct.unpack(">I", png[pos + 8 + length:pos + 12 + length])
        if crc != zlib.crc32(ctype + data) & 0xFFFFFFFF:
            fail("bad CRC on %s chunk" % ctype.decode("latin-1"))
        chunks.append((ctype, data))
        pos += 12 + length
        if ctype == b"IEND":
            break
    if pos != len(png):
        fail("%d bytes after IEND" % (len(png) - pos))
    return chunks


def check_png(fmt, path, raw_path=None):
    with open(path, "rb") as f:
        png = f.read()
    if len(png) != fmt["size"]:
        fail("%s: %d bytes, expected %d" % (path, len(png), fmt["size"]))
    chunks = parse_chunks(png)
    expected = [(b"IHDR", ihdr_data(fmt))] + ancillary_chunks(fmt) + [(b"IDAT", None), (b"IEND", b"")]
    names = [c for c, _ in chunks]
    want = [c for c, _ in expected]
    if names != want:
        fail("%s: chunks %s, expected %s" % (path, [n.decode() for n in names], [n.decode() for n in want]))
    for (ctype, data), (_, want_data) in zip(chunks, expected):
        if want_data is not None and data != want_data:
            fail("%s: %s chunk contents differ: %r" % (path, ctype.decode(), data))
    idat = chunks[names.index(b"IDAT")][1]
    d = zlib.decompressobj()
    filtered = d.decompress(idat)
    if not d.eof or d.unused_data or d.unconsumed_tail:
        fail("%s: IDAT zlib stream not cleanly terminated" % path)
    pixels = unfilter_rows(filtered, fmt["width"], fmt["height"], fmt["channels"])
    if raw_path is not None:
        with open(raw_path, "rb") as f:
            if f.read() != pixels:
                fail("%s: decoded pixels differ from the rendered ones" % path)
    print("%s: OK, %d bytes, %dx%d colour type %d, chunks %s, IDAT %d bytes (%d filtered bytes)" % (
        path, len(png), fmt["width"], fmt["height"], fmt["colour_type"],
        " ".join(n.decode() for n in names), len(idat), len(filtered)))


# --------------------------------------------------------------------------
# UF2

def check_program(image):
    """The stand-in's vector table must point into its own code, or boot2 would jump astray."""
    sp, reset, nmi, hardfault = struct.unpack("<IIII", image[BOOT2_SIZE:BOOT2_SIZE + 16])
    if not SRAM_START < sp <= SRAM_END or sp & 7:
        fail("initial stack pointer 0x%08x not an aligned SRAM address" % sp)
    for name, addr in (("reset", reset), ("NMI", nmi), ("HardFault", hardfault)):
        if not addr & 1:
            fail("%s handler 0x%08x lacks the Thumb bit" % (name, addr))
        if not VECTOR_ADDR <= (addr & ~1) < FLASH_BASE + len(image):
            fail("%s handler 0x%08x outside the program" % (name, addr))
    return sp, reset


def write_uf2(bin_path, out_path):
    with open(bin_path, "rb") as f:
        image = bytearray(f.read())
    if len(image) > IMAGE_SIZE:
        fail("flash image is %d bytes, more than %d" % (len(image), IMAGE_SIZE))
    if len(image) < BOOT2_SIZE + 16:
        fail("flash image too small to hold boot2 and a vector table")
    if image[252:256] != b"\0\0\0\0":
        fail("boot2 overruns its 252 bytes: CRC slot is not empty")
    sp, reset = check_program(image)
    used = len(image)
    image[252:256] = struct.pack("<I", crc32_boot2(image[:252]))
    image += bytes([IMAGE_PAD]) * (IMAGE_SIZE - len(image))
    out = bytearray()
    for n in range(UF2_BLOCKS):
        payload = image[n * UF2_PAYLOAD:(n + 1) * UF2_PAYLOAD]
        out += struct.pack("<IIIIIIII", UF2_MAGIC0, UF2_MAGIC1, UF2_FLAG_FAMILY,
                           FLASH_BASE + n * UF2_PAYLOAD, UF2_PAYLOAD, n, UF2_BLOCKS,
                           RP2040_FAMILY)
        out += payload + bytes(476 - UF2_PAYLOAD)
        out += struct.pack("<I", UF2_MAGIC_END)
    with open(out_path, "wb") as f:
        f.write(out)
    print("%s: %d blocks, SP 0x%08x, reset 0x%08x, %d bytes used, pad 0x%02X" % (
        out_path, UF2_BLOCKS, sp, reset, used, IMAGE_PAD))


def main(argv):
    cmds = {
        "header": (lambda a: write_png(HEADER, a[0], a[1]), 2),
        "icon": (lambda a: write_png(ICON, a[0], a[1]), 2),
        "uf2": (lambda a: write_uf2(a[0], a[1]), 2),
        "check-header": (lambda a: check_png(HEADER, a[0], a[1] if len(a) > 1 else None), 1),
        "check-icon": (lambda a: check_png(ICON, a[0], a[1] if len(a) > 1 else None), 1),
    }
    if len(argv) < 2 or argv[1] not in cmds or len(argv) - 2 < cmds[argv[1]][1]:
        sys.stderr.write(__doc__)
        return 2
    try:
        cmds[argv[1]][0](argv[2:])
    except CheckError as e:
        sys.stderr.write("resfiles.py: error: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
