// The browser's storage in headless Chromium: one tab keeps the progress, a second plays without
// saving and says so, and failed copies or a failed first read never lose what was stored. The
// game's own state (matchfire_state) says what happened.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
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

const phone = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/120.0.0.0 Mobile Safari/537.36',
};

let server;
let profile;

// A fresh Chromium on its own profile: WebGL 2 through SwiftShader, nothing from the network.
async function launch(userDataDir) {
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--mute-audio',
  ];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir, args,
    protocolTimeout: 60000 });
}

async function openGame(browser) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.emulate(phone);
  // ?debug: the reload test wins a level with the debug key K.
  await page.goto(server.url + '?debug', { waitUntil: 'load' });
  await waitForLevel(page);
  return { page, errors };
}

function state(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._matchfire_state())));
}

// Until a level scene has run for two seconds of game time: its matches have dropped in and
// taps count from then on.
async function waitForLevel(page) {
  await page.waitForFunction(() => {
    if (typeof Module === 'undefined' || !Module.calledRun || !Module._matchfire_state) return false;
    const s = JSON.parse(Module.UTF8ToString(Module._matchfire_state()));
    return s.scene >= 2 && s.cells.length > 0 && s.frame > 120;
  }, { timeout: 60000, polling: 100 });
}

before(async () => {
  server = await startServer(site);
  profile = await mkdtemp(path.join(os.tmpdir(), 'matchfire-chromium-'));
  await mkdir(shots, { recursive: true });
});

after(async () => {
  await server?.close();
  if (profile) await rm(profile, { recursive: true, force: true });
});

test('one tab keeps the progress; failed copies and reads never lose it', { timeout: 180000 },
  async () => {
    const browser = await launch(profile);
    const noCopyFor = async (page, ms) => {
      await new Promise((r) => setTimeout(r, ms));
      const s = await state(page);
      assert.equal(s.persistRequested, 0, 'a tab that saves nothing never copies');
    };
    const winWith = async (page, scene) => {
      await page.keyboard.press('k');
      await page.waitForFunction((n) => {
        const s = JSON.parse(Module.UTF8ToString(Module._matchfire_state()));
        return s.stored.LevelIndex === n + 1;
      }, { timeout: 20000 }, scene);
    };
    try {
      const a = (await openGame(browser)).page;
      const stored = await state(a);
      assert.equal(stored.saveProblem, '');

      const b = (await openGame(browser)).page;
      const sb = await state(b);
      assert.equal(sb.saveProblem, 'the game is open in another tab');
      assert.equal(sb.scene, stored.scene, 'the second tab reads the stored progress');
      await pageShot(b, 'second-tab.png');
      await winWith(b, sb.scene);
      await noCopyFor(b, 1000);
      await b.close();

      // Two copies fail, as when the browser's quota is reached, then they work again.
      await a.evaluate(() => {
        let failures = 2;
        const syncfs = FS.syncfs;
        FS.syncfs = function (populate, done) {
          if (populate === false && failures > 0) {
            failures--;
            setTimeout(() => done(new Error('QuotaExceededError')), 0);
            return;
          }
          return syncfs.apply(FS, arguments);
        };
      });
      await winWith(a, stored.scene);
      await a.waitForFunction(() => {
        const s = JSON.parse(Module.UTF8ToString(Module._matchfire_state()));
        return s.saveProblem === 'the browser did not keep it' && s.persistRequested > 0 &&
          (Module.matchfirePersistedUpTo || 0) < s.persistRequested;
      }, { timeout: 20000 });
      await a.waitForFunction(() => {
        const s = JSON.parse(Module.UTF8ToString(Module._matchfire_state()));
        return s.saveProblem === '' && !s.unsaved &&
          Module.matchfirePersistedUpTo === s.persistRequested;
      }, { timeout: 20000 });
      await a.close();

      // A tab whose first read fails starts from the defaults and must not copy them over.
      const c = await browser.newPage();
      await c.evaluateOnNewDocument(() => {
        IDBFactory.prototype.open = function () { throw new Error('blocked for the test'); };
      });
      await c.emulate(phone);
      await c.goto(server.url + '?debug', { waitUntil: 'load' });
      await waitForLevel(c);
      const sc = await state(c);
      assert.equal(sc.saveProblem, 'the stored progress could not be read');
      await winWith(c, sc.scene);
      await noCopyFor(c, 1000);
      await c.close();

      const d = (await openGame(browser)).page;
      const sd = await state(d);
      assert.equal(sd.saveProblem, '', 'the failed tab let the lock go');
      assert.equal(sd.scene, stored.scene + 1, 'the first tab\'s win, and only that, is stored');
    } finally {
      await browser.close();
    }
  });

async function pageShot(page, name) {
  await page.screenshot({ path: path.join(shots, name) });
}
