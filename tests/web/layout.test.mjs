// The browser build lays itself out on the whole page: on a notched iPhone and a 19.5:9 Android
// phone, held upright and turned, the canvas fills the viewport at the capped pixel ratio and
// the board lies inside the page's safe-area insets. The insets are set on the page's probe
// element, which the game reads exactly as it reads env(safe-area-inset-*).
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

import { startServer } from './server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = process.env.MATCHFIRE_WEB_DIR || path.join(root, 'build/web');
const shots = path.join(root, 'build/web-test');
const chromium = process.env.MATCHFIRE_CHROMIUM || '/usr/bin/chromium';

const phones = [
  {
    name: 'iphone',
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 ' +
      '(KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1',
    // Upright: the notch above, the home bar below; turned: the notch at the side.
    insets: { top: 47, right: 0, bottom: 34, left: 0 },
    turnedInsets: { top: 0, right: 47, bottom: 21, left: 47 },
  },
  {
    name: 'android',
    viewport: { width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) ' +
      'Chrome/120.0.0.0 Mobile Safari/537.36',
    insets: { top: 30, right: 0, bottom: 0, left: 0 },
    turnedInsets: { top: 0, right: 0, bottom: 0, left: 30 },
  },
];

let server;
let profile;

before(async () => {
  server = await startServer(site);
  profile = await mkdtemp(path.join(os.tmpdir(), 'matchfire-layout-'));
});

after(async () => {
  await server?.close();
  if (profile) await rm(profile, { recursive: true, force: true });
});

function state(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._matchfire_state())));
}

// Sets the probe's padding, as a phone's env(safe-area-inset-*) would, and tells the page.
async function setInsets(page, i) {
  await page.evaluate((i) => {
    let style = document.getElementById('test-insets');
    if (!style) {
      style = document.createElement('style');
      style.id = 'test-insets';
      document.head.appendChild(style);
    }
    style.textContent = `#safe-area-probe { padding: ${i.top}px ${i.right}px ${i.bottom}px ` +
      `${i.left}px !important; }`;
    window.dispatchEvent(new Event('resize'));
  }, i);
}

// Until the layout shows the board inside the given insets, or the time is up; the last state.
async function settledLayout(page, viewport, insets) {
  const ok = (s) => {
    if (!s.boardPage || !s.safeAreaPage) return false;
    const [x, y, w, h] = s.boardPage;
    return x >= insets.left - 1 && y >= insets.top - 1 &&
      x + w <= viewport.width - insets.right + 1 && y + h <= viewport.height - insets.bottom + 1;
  };
  const end = Date.now() + 20000;
  let s = await state(page);
  while (!ok(s) && Date.now() < end) {
    await new Promise((r) => setTimeout(r, 100));
    s = await state(page);
  }
  return s;
}

async function checkFit(page, viewport, insets, label) {
  const s = await settledLayout(page, viewport, insets);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, rect: [r.left, r.top, r.width, r.height],
      page: [innerWidth, innerHeight] };
  });
  const ratio = Math.min(viewport.deviceScaleFactor, 2);
  assert.deepEqual(canvas.rect, [0, 0, viewport.width, viewport.height], `${label}: canvas fills`);
  assert.ok(Math.abs(canvas.width - viewport.width * ratio) <= 1, `${label}: canvas width`);
  assert.ok(Math.abs(canvas.height - viewport.height * ratio) <= 1, `${label}: canvas height`);
  assert.deepEqual(s.screen, [canvas.width, canvas.height], `${label}: the game's screen`);
  const [x, y, w, h] = s.boardPage;
  assert.ok(x >= insets.left - 1 && x + w <= viewport.width - insets.right + 1,
    `${label}: board across ${x}..${x + w} inside the insets`);
  assert.ok(y >= insets.top - 1 && y + h <= viewport.height - insets.bottom + 1,
    `${label}: board down ${y}..${y + h} inside the insets`);
  // Every match's centre on the board, and the board most of the width when upright.
  for (const c of s.cells)
    assert.ok(c.x > x && c.x < x + w && c.y > y && c.y < y + h, `${label}: cell ${c.cell}`);
  if (viewport.height > viewport.width) {
    assert.equal(s.arrangement, 'tall', label);
    assert.ok(w >= 0.85 * (viewport.width - insets.left - insets.right), `${label}: board width`);
  } else {
    assert.equal(s.arrangement, 'landscape', label);
  }
  return s;
}

for (const phone of phones) {
  test(`${phone.name}: the canvas fills the page and the board keeps inside the insets, ` +
    'upright and turned', { timeout: 120000 }, async () => {
    const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--mute-audio'];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
      userDataDir: path.join(profile, phone.name), args, protocolTimeout: 60000 });
    try {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.emulate({ viewport: phone.viewport, userAgent: phone.userAgent });
      await page.goto(server.url, { waitUntil: 'load' });
      await page.waitForFunction(() => {
        if (typeof Module === 'undefined' || !Module.calledRun || !Module._matchfire_state) {
          return false;
        }
        const s = JSON.parse(Module.UTF8ToString(Module._matchfire_state()));
        return s.scene >= 2 && s.cells.length > 0 && s.frame > 30;
      }, { timeout: 60000, polling: 100 });
      await setInsets(page, phone.insets);
      await checkFit(page, phone.viewport, phone.insets, `${phone.name} upright`);
      await page.screenshot({ path: path.join(shots, `layout-${phone.name}-upright.png`) });

      const turned = { ...phone.viewport, width: phone.viewport.height,
        height: phone.viewport.width };
      await page.setViewport(turned);
      await setInsets(page, phone.turnedInsets);
      await checkFit(page, turned, phone.turnedInsets, `${phone.name} turned`);
      await page.screenshot({ path: path.join(shots, `layout-${phone.name}-turned.png`) });
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}
