// The browser build as a player meets it, in each engine of engines.mjs (Chromium, Firefox ESR,
// WebKitGTK) on a phone-sized screen: level 1 comes up silent; a tap (touch where the engine
// emulates it, the mouse elsewhere) costs a move, turns the match and starts the sound; a
// hidden tab pauses; the pause button, Escape and Back open the pause panel; its QUIT saves and
// shows the quit screen; the taught move burns and wins; a reload keeps the stored level, and
// so does one with the network gone; no console error or WebGL warning shows. The game's own
// state (matchfire_state) says what happened; screenshots of the start, a burn, the pause
// panel and the win panel go to build/web-test/<engine>-*.png.
//   MATCHFIRE_ENGINES=chromium,firefox,webkit (the default: every engine installed)
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { engines, startDisplay } from './engines.mjs';
import { resolveInside, startServer } from './server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = process.env.MATCHFIRE_WEB_DIR || path.join(root, 'build/web');
const shots = path.join(root, 'build/web-test');
const wanted = (process.env.MATCHFIRE_ENGINES || 'chromium,firefox,webkit').split(',');

let server;
let display;
const scratch = [];

// The page's view of the game (null until the game runs).
const readState = () => (typeof Module !== 'undefined' && Module.calledRun &&
  Module._matchfire_state ? JSON.parse(Module.UTF8ToString(Module._matchfire_state())) : null);

function state(page) {
  return page.evaluate(readState);
}

// Until a level scene has run for two seconds of game time: its matches have dropped in and
// taps count from then on.
function waitForLevel(page, ms = 60000) {
  return page.waitFor(() => {
    if (typeof Module === 'undefined' || !Module.calledRun || !Module._matchfire_state) return false;
    const s = JSON.parse(Module.UTF8ToString(Module._matchfire_state()));
    return s.scene >= 2 && s.cells.length > 0 && s.frame > 120 && s.scene;
  }, [], ms, 'the level scene');
}

// Until the game's state passes check(state, arg); check runs in the page.
function waitForState(page, check, arg, what, ms = 20000) {
  return page.waitFor((source, a) => {
    const s = JSON.parse(Module.UTF8ToString(Module._matchfire_state()));
    // eslint-disable-next-line no-new-func
    return new Function('s', 'a', `return (${source})(s, a);`)(s, a) ? s : false;
  }, [check.toString(), arg], ms, what);
}

function button(s, pattern) {
  return s.buttons.find((b) => pattern.test(b.name));
}

before(async () => {
  server = await startServer(site);
  await mkdir(shots, { recursive: true });
});

after(async () => {
  await server?.close();
  display?.stop();
  for (const d of scratch) await rm(d, { recursive: true, force: true });
});

test('the server gives files of its folder only', () => {
  const cases = [
    ['/', path.join(site, 'index.html')],
    ['/matchfire.wasm?v=1', path.join(site, 'matchfire.wasm')],
    ['/../secret', path.join(site, 'secret')],  // normalised back inside
    ['/%2e%2e/%2e%2e/etc/passwd', path.join(site, 'etc/passwd')],
    ['/a%00b', null],
    ['/%zz', null],
  ];
  for (const [url, want] of cases) assert.equal(resolveInside(site, url), want, url);
});

for (const name of Object.keys(engines)) {
  const engine = engines[name];
  const skip = !wanted.includes(name) ? 'not asked for' :
    !engine.available() ? `${name} is not installed` : false;
  test(`${name}: a level on a phone, from the first tap to a reload without network`,
    { skip, timeout: 240000 }, async () => {
      if (name !== 'chromium' && !display) display = await startDisplay();
      const profile = await mkdtemp(path.join(os.tmpdir(), `matchfire-${name}-`));
      scratch.push(profile);
      const browser = await engine.launch({ profile, display: display?.display });
      const shot = (what) => page.screenshot(path.join(shots, `${name}-${what}.png`));
      let page;
      try {
        page = await browser.newPage();
        // ?debug: the debug keys are on (not used here, but the runs match the desktop's).
        await page.goto(server.url + '?debug');
        await waitForLevel(page);
        const s0 = await state(page);
        assert.equal(s0.scene, 2, 'a fresh profile opens level scene 2');
        assert.equal(s0.level, 1);
        assert.equal(s0.sound.open, false, 'no audio before the first gesture');
        assert.equal(await page.evaluate(() => Boolean(Module.SDL2 && Module.SDL2.audioContext)),
          false, 'no audio context before the first gesture');
        const size = await page.evaluate(() => [innerWidth, innerHeight]);
        assert.deepEqual(size, engine.pageSize, 'the page is phone-sized');
        if (name === 'chromium') {
          assert.equal(s0.model, 'Pixel 8', 'the model name comes from the user agent');
          // The canvas fills the page at the capped pixel ratio (2), not the phone's 3.
          const canvas = await page.evaluate(() => {
            const c = document.getElementById('canvas');
            return [c.width, c.height, document.documentElement.scrollHeight];
          });
          assert.deepEqual(canvas, [780, 1688, 844]);
        }
        await shot('start');

        // Cell 36 sits by the middle and its turn burns nothing on level 1 (its neighbour 35
        // is the taught move, which burns and wins), so the turn can be watched to its end.
        const cell = s0.cells.find((c) => c.cell === 36);
        assert.ok(cell, 'level 1 has a match in cell 36');
        await page.tap(cell.x, cell.y);
        await waitForState(page, (s, n) => s.moves === n - 1, s0.moves, 'one move spent');
        // The turn takes 0.2 s and ends on the next quarter turn.
        const turned = await waitForState(page, (s, a) => {
          const c = s.cells.find((x) => x.cell === 36);
          return c && c.angle !== a && c.angle % 90 === 0;
        }, cell.angle, 'the match turned');
        assert.equal(turned.cells.find((c) => c.cell === 36).angle, (cell.angle + 90) % 360);
        assert.equal(turned.moves, s0.moves - 1, 'one tap, one move');
        // The tap opened the sound; where the engine has an audio output here, the turn was
        // heard.
        await waitForState(page, (s) => s.sound.open, null, 'sound open');
        assert.ok(await page.evaluate(() => Boolean(Module.SDL2.audioContext)));
        if (engine.audioOutput) {
          await waitForState(page, (s) => s.sound.heard > 0, null, 'sound heard');
          assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'running');
        }

        // Hidden: the frames stop; shown again: they go on.
        const visibility = (hidden) => page.evaluate((h) => {
          Object.defineProperty(document, 'hidden', { value: h, configurable: true });
          Object.defineProperty(document, 'visibilityState',
            { value: h ? 'hidden' : 'visible', configurable: true });
          document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
        await visibility(true);
        const stopped = (await waitForState(page, (s) => s.paused, null, 'paused')).frame;
        await new Promise((r) => setTimeout(r, 500));
        assert.equal((await state(page)).frame, stopped, 'no frames while hidden');
        await visibility(false);
        await waitForState(page, (s, f) => !s.paused && s.frame > f + 5, stopped, 'running again');

        const pausePanel = (what) => waitForState(page,
          (s) => s.buttons.some((b) => /quit/i.test(b.name)), null, what);
        const resumeFrom = async (s) => {
          const resume = button(s, /resume/i);
          assert.ok(resume, 'the pause panel has RESUME');
          await page.click(resume.x, resume.y);
          await waitForState(page, (t) => !t.buttons.some((b) => /resume/i.test(b.name)), null,
            'the pause panel closed');
        };
        // The HUD's pause button opens the panel; RESUME closes it.
        const pauseButton = button(await state(page), /^pause(button)?$/i);
        assert.ok(pauseButton, 'the HUD has a pause button');
        await page.tap(pauseButton.x, pauseButton.y);
        await resumeFrom(await pausePanel('the pause panel from its button'));
        // Escape opens the pause panel and closes it again.
        await page.key('Escape');
        await pausePanel('the pause panel from Escape');
        await page.key('Escape');
        await waitForState(page, (s) => !s.buttons.some((b) => /quit/i.test(b.name)), null,
          'the pause panel closed by Escape');
        // A phone's Back (the history's) opens the pause panel, and keeps the page.
        await page.back();
        const paused = await pausePanel('the pause panel from Back');
        assert.match(await page.evaluate(() => location.href), /\?debug$/);
        await shot('pause');
        // Its QUIT: saved, the quit screen up, nothing frozen.
        const quit = button(paused, /quit/i);
        await page.click(quit.x, quit.y);
        await page.waitFor(() => !document.getElementById('quit-screen').hidden, [], 10000,
          'the quit screen');
        const atQuit = await waitForState(page, (s) => s.paused && !s.unsaved, null, 'saved');
        const back = await page.evaluate(() => {
          const r = document.getElementById('quit-back').getBoundingClientRect();
          return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
        });
        await page.click(back.x, back.y);
        const panel = await waitForState(page, (s) => !s.paused, null, 'back from the quit screen');
        assert.ok(panel.frame >= atQuit.frame);
        await resumeFrom(panel);

        // The taught move: cell 35 burns its group and wins the level (once the panel has
        // gone and the board takes taps again).
        await new Promise((r) => setTimeout(r, 500));
        const taught = (await state(page)).cells.find((c) => c.cell === 35);
        await page.tap(taught.x, taught.y);
        await waitForState(page, (s, n) => s.moves === n - 2, s0.moves, 'the second move');
        await new Promise((r) => setTimeout(r, 450));
        await shot('burn');
        const won = await waitForState(page, (s) => s.buttons.some((b) => /next/i.test(b.name)) &&
          s.stored.LevelIndex === 3 && !s.unsaved && Module.matchfirePersistedUpTo === s.persistRequested,
        null, 'the win panel, stored', 30000);
        assert.equal(won.stored.LevelIndex, 3);
        await new Promise((r) => setTimeout(r, 1500));  // the panel's entrance and its coins
        await shot('win');

        // The service worker has taken the page over by now.
        await page.waitFor(() => Boolean(navigator.serviceWorker && navigator.serviceWorker.controller),
          [], 20000, 'the service worker');
        // The build's files sit in one cache, named after this build's version.
        const worker = await (await fetch(server.url + 'sw.js')).text();
        const version = /const version = '([0-9a-f]+)'/.exec(worker);
        assert.ok(version, 'sw.js names its version');
        const cached = await page.evaluate(async () =>
          (await caches.keys()).filter((n) => n.startsWith('matchfire-')));
        assert.deepEqual(cached, [`matchfire-${version[1]}`]);
        // A reload keeps the stored level.
        await page.reload();
        // WebKit's driver once left a reload hanging on a loaded machine (no page came up in
        // 60 s, while the same run alone passes): the page is then opened again, which checks
        // the stored level the same way.
        const level = await waitForLevel(page, 30000).catch(async (e) => {
          console.log(`# ${name}: the reload did not come up (${e.message}); opening the page again`);
          await page.goto(server.url + '?debug');
          return waitForLevel(page);
        });
        assert.equal(level, 3, 'the level won before the reload');

        // Offline: the service worker serves the game's files once the network is gone. (The
        // page is opened again rather than reloaded: a driver's reload may bypass the cache,
        // and with it the service worker, as a forced reload does.)
        server.setOffline(true);
        try {
          await page.goto(server.url + '?debug');
          assert.equal(await waitForLevel(page), 3, 'the stored level, offline');
        } finally {
          server.setOffline(false);
        }
        assert.deepEqual(await page.problems(), [], 'no console error or WebGL warning');
      } finally {
        await browser.close();
      }
    });
}
