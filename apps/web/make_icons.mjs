// Draws the page's icons as PNG files: a lit match on the game's dark board colour, at the sizes
// a phone, a desktop browser and an installed web app ask for. The drawing keeps inside the
// middle 80 %, so a launcher that cuts the icon to a circle (a "maskable" icon) loses nothing.
//   node make_icons.mjs OUTDIR
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const sizes = { 'icon-512.png': 512, 'icon-192.png': 192, 'apple-touch-icon.png': 180,
  'favicon-32.png': 32 };

const mix = (a, b, t) => a + (b - a) * t;
const clamp01 = (v) => Math.min(1, Math.max(0, v));

// Distance from p to the segment a-b, in icon units (the icon is 1 x 1, y down).
function segment(px, py, ax, ay, bx, by) {
  const dx = bx - ax, dy = by - ay;
  const t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
  return Math.hypot(px - ax - t * dx, py - ay - t * dy);
}

// The colour at (x, y) in [0,1]^2 as [r, g, b] in 0..255, and how much of the stick and flame
// cover it (antialiased by `px`, one pixel in icon units).
function shade(x, y, px) {
  // Background: the board's dark blue, lighter towards the top left.
  const glow = clamp01(1 - Math.hypot(x - 0.35, y - 0.3) * 1.4);
  let c = [mix(22, 44, glow), mix(25, 50, glow), mix(36, 70, glow)];
  const over = (col, cover) => {
    c = c.map((v, i) => mix(v, col[i], clamp01(cover)));
  };
  // The stick, from lower left to upper right, with a soft shadow under it.
  const ax = 0.3, ay = 0.76, bx = 0.6, by = 0.46;
  const shadow = segment(x - 0.025, y - 0.03, ax, ay, bx, by);
  over([8, 9, 14], 0.45 * clamp01((0.07 - shadow) / 0.04));
  const stick = segment(x, y, ax, ay, bx, by);
  over([222, 170, 96], (0.04 - stick) / px + 0.5);
  // The head: a dark red drop at the stick's upper end.
  const head = Math.hypot(x - 0.615, y - 0.445);
  over([150, 38, 30], (0.065 - head) / px + 0.5);
  // The flame above the head: a teardrop of orange (pointed above) with a yellow core.
  const fx = x - 0.635, fy = y - 0.36;
  const flame = Math.hypot(fx / (0.085 * (1 + Math.min(0, fy) * 3.5)), fy / (fy < 0 ? 0.2 : 0.085));
  over([247, 128, 38], (1 - flame) * 0.085 / px + 0.5);
  over([255, 214, 92], (0.55 - flame) * 0.085 / px + 0.5);
  return c;
}

function crc32(buf) {
  let c = ~0;
  for (const b of buf) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

function png(size) {
  const rows = [];
  const px = 1 / size;
  for (let j = 0; j < size; ++j) {
    const row = Buffer.alloc(1 + size * 3);  // filter byte 0, then RGB
    for (let i = 0; i < size; ++i) {
      // Four samples a pixel smooth the edges the coverage terms do not.
      const acc = [0, 0, 0];
      for (const [sx, sy] of [[0.25, 0.25], [0.75, 0.25], [0.25, 0.75], [0.75, 0.75]]) {
        const c = shade((i + sx) * px, (j + sy) * px, px);
        for (let k = 0; k < 3; ++k) acc[k] += c[k] / 4;
      }
      for (let k = 0; k < 3; ++k) row[1 + i * 3 + k] = Math.round(acc[k]);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows), { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const out = process.argv[2];
if (!out) {
  console.error('usage: node make_icons.mjs OUTDIR');
  process.exit(2);
}
mkdirSync(out, { recursive: true });
for (const [name, size] of Object.entries(sizes)) writeFileSync(path.join(out, name), png(size));
