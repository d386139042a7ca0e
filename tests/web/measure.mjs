// Measures the browser build in headless Chromium (SwiftShader): start to the first drawn frame
// and to the level scene in fresh browsers, and the time between drawn frames, each
// the median of seven runs. `node measure.mjs [RUNS]`; prints one JSON object.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

import { startServer } from './server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.MATCHFIRE_WEB_DIR || path.resolve(here, '../../build/web');
const runs = Number(process.argv[2] || 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await startServer(site);
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--mute-audio'];
if (process.getuid?.() === 0) args.push('--no-sandbox');

// One fresh browser on an empty profile (nothing stored, nothing cached): ms from navigation to
// the first frame and to the level scene, then the median ms between drawn frames.
async function run(viewport, frames) {
  const profile = await mkdtemp(path.join(os.tmpdir(), 'matchfire-measure-'));
  const browser = await puppeteer.launch({ executablePath: process.env.MATCHFIRE_CHROMIUM ||
    '/usr/bin/chromium', headless: true, userDataDir: profile, args });
  try {
    const page = (await browser.pages())[0] || await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(server.url);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module._matchfire_state &&
      JSON.parse(Module.UTF8ToString(Module._matchfire_state())).scene >= 2, { polling: 10,
      timeout: 60000 });
    const level = await page.evaluate(() => performance.now());
    const first = await page.evaluate(() => Module.firstFrameMs);
    const frameMs = await page.evaluate((n) => new Promise((resolve) => {
      const times = [];
      const tick = (t) => {
        times.push(t);
        if (times.length <= n) requestAnimationFrame(tick);
        else {
          const gaps = times.slice(1).map((x, i) => x - times[i]).sort((a, b) => a - b);
          resolve(gaps[Math.floor(gaps.length / 2)]);
        }
      };
      requestAnimationFrame(tick);
    }), frames);
    return { first, level, frameMs };
  } finally {
    await browser.close();
    await rm(profile, { recursive: true, force: true });
  }
}

const result = {};
for (const [name, viewport] of Object.entries({
  window540x960: { width: 540, height: 960, deviceScaleFactor: 1 },
  phone390x844x3: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
})) {
  const all = [];
  for (let i = 0; i < runs; ++i) all.push(await run(viewport, 120));
  result[name] = {
    firstFrameMs: median(all.map((r) => r.first)),
    levelSceneMs: median(all.map((r) => r.level)),
    frameMs: median(all.map((r) => r.frameMs)),
    runs: all.length,
  };
}
await server.close();
console.log(JSON.stringify(result, null, 2));
