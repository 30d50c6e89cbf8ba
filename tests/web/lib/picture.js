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
