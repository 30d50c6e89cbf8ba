'use strict';
// picture.js — a screenshot read back into pixels (the PNGs chromium writes: 8 bits per channel,
// RGB or RGBA, not interlaced), and the colour regions a test checks on it, as the windowed tests do:
// the share or count of pixels in a rectangle that pass a test of colour.
const zlib = require('zlib');

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

class Picture {
  // From PNG bytes.
  static decode(png) {
    if (png.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
    let offset = 8, width = 0, height = 0, channels = 0;
    const data = [];
    while (offset < png.length) {
      const length = png.readUInt32BE(offset);
      const type = png.toString('latin1', offset + 4, offset + 8);
      const body = png.subarray(offset + 8, offset + 8 + length);
      if (type === 'IHDR') {
        width = body.readUInt32BE(0);
        height = body.readUInt32BE(4);
        const depth = body[8], colour = body[9], interlace = body[12];
        if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
          throw new Error(`a PNG of depth ${depth}, colour type ${colour}, interlace ${interlace} is not read here`);
        channels = colour === 6 ? 4 : 3;
      } else if (type === 'IDAT') {
        data.push(body);
      } else if (type === 'IEND') {
        break;
      }
      offset += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const rgba = Buffer.alloc(width * height * 4);
    let previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
    for (let y = 0; y < height; ++y) {
      const filter = raw[y * (stride + 1)];
      const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
      for (let i = 0; i < stride; ++i) {
        const left = i >= channels ? row[i - channels] : 0, up = previous[i], corner = i >= channels ? previous[i - channels] : 0;
        const predictor = filter === 0 ? 0 : filter === 1 ? left : filter === 2 ? up
          : filter === 3 ? (left + up) >> 1 : paeth(left, up, corner);
        row[i] = (line[i] + predictor) & 0xff;
      }
      for (let x = 0; x < width; ++x) {
        const d = (y * width + x) * 4;
        rgba[d] = row[x * channels];
        rgba[d + 1] = row[x * channels + 1];
        rgba[d + 2] = row[x * channels + 2];
        rgba[d + 3] = channels === 4 ? row[x * channels + 3] : 255;
      }
      [previous, row] = [row, previous];
    }
    return new Picture(width, height, rgba);
  }

  constructor(width, height, rgba) {
    this.width = width;
    this.height = height;
    this.rgba = rgba;
  }

  pixel(x, y) {
    const d = (y * this.width + x) * 4;
    return [this.rgba[d], this.rgba[d + 1], this.rgba[d + 2]];
  }

  // Pixels of the rectangle {left, top, right, bottom} (picture pixels, top-left origin, clipped)
  // that pass `test([r, g, b])`.
  count(rect, test) {
    const x0 = Math.max(0, Math.round(rect.left)), x1 = Math.min(this.width, Math.round(rect.right));
    const y0 = Math.max(0, Math.round(rect.top)), y1 = Math.min(this.height, Math.round(rect.bottom));
    let n = 0;
    for (let y = y0; y < y1; ++y) {
      for (let x = x0; x < x1; ++x) {
        const d = (y * this.width + x) * 4;
        if (test([this.rgba[d], this.rgba[d + 1], this.rgba[d + 2]])) ++n;
      }
    }
    return n;
  }

  // The share of the rectangle's area that passes `test`.
  share(rect, test) {
    const area = Math.max(0, rect.right - rect.left) * Math.max(0, rect.bottom - rect.top);
    return area > 0 ? this.count(rect, test) / area : 0;
  }
}

// CRC-32 of PNG chunks.
const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(bytes) {
  let c = -1;
  for (const b of bytes) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

Object.assign(Picture.prototype, {
  // The picture `n` times smaller each way, every pixel the mean of the n x n it stands for.
  shrink(n) {
    const width = Math.floor(this.width / n), height = Math.floor(this.height / n);
    const rgba = Buffer.alloc(width * height * 4);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        for (let ch = 0; ch < 4; ++ch) {
          let sum = 0;
          for (let dy = 0; dy < n; ++dy)
            for (let dx = 0; dx < n; ++dx) sum += this.rgba[((y * n + dy) * this.width + x * n + dx) * 4 + ch];
          rgba[(y * width + x) * 4 + ch] = Math.round(sum / (n * n));
        }
      }
    }
    return new Picture(width, height, rgba);
  },

  // PNG bytes (RGB, 8 bits, no filter).
  png() {
    const raw = Buffer.alloc((this.width * 3 + 1) * this.height);
    for (let y = 0; y < this.height; ++y) {
      for (let x = 0; x < this.width; ++x) {
        for (let ch = 0; ch < 3; ++ch) raw[y * (this.width * 3 + 1) + 1 + x * 3 + ch] = this.rgba[(y * this.width + x) * 4 + ch];
      }
    }
    const chunk = (type, body) => {
      const head = Buffer.alloc(8);
      head.writeUInt32BE(body.length, 0);
      head.write(type, 4, 'latin1');
      const tail = Buffer.alloc(4);
      tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
      return Buffer.concat([head, body, tail]);
    };
    const ihdr = Buffer.alloc(13);
    ihdr.writeUInt32BE(this.width, 0);
    ihdr.writeUInt32BE(this.height, 4);
    ihdr[8] = 8;
    ihdr[9] = 2;
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
      chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
  },
});

// Colours, as the windowed flow test names them.
const colours = {
  white: (c) => c[0] > 215 && c[1] > 215 && c[2] > 215,
  gold: (c) => c[0] > 200 && c[1] > 160 && c[1] < 230 && c[2] < 120,
  salmon: (c) => c[0] > 210 && c[1] > 100 && c[1] < 170 && c[2] > 90 && c[2] < 160,
  green: (c) => c[1] > 110 && c[1] > c[0] + 50 && c[1] > c[2] + 40,
  red: (c) => c[0] > 130 && c[0] > c[1] + 60 && c[0] > c[2] + 60,
  blue: (c) => c[2] > 150 && c[2] > c[0] + 80 && c[2] > c[1] + 30,
  light: (c) => c[0] > 200 && c[1] > 205 && c[2] > 210,
  navy: (c) => c[2] > c[0] + 15 && c[0] < 50 && c[2] < 110,
  dark: (c) => c[0] < 90 && c[1] < 90 && c[2] < 110,
  bright: (c) => Math.max(c[0], c[1], c[2]) >= 110,
  black: (c) => c[0] < 16 && c[1] < 16 && c[2] < 16,
};

module.exports = { Picture, colours };

// node tests/web/lib/picture.js shrink IN.png OUT.png N: a screenshot at N device pixels per CSS pixel
// as a picture of the page's CSS pixels (the README's phone pictures are made so from the tests').
if (require.main === module) {
  const [verb, input, output, n] = process.argv.slice(2);
  if (verb !== 'shrink' || !output || !(Number(n) >= 1)) {
    console.error('usage: picture.js shrink IN.png OUT.png N');
    process.exit(2);
  }
  require('fs').writeFileSync(output, Picture.decode(require('fs').readFileSync(input)).shrink(Number(n)).png());
}
