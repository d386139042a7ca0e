// Measures the browser build in headless Chromium (SwiftShader), each figure the median of
// fresh browsers on empty profiles (nothing stored, nothing cached):
//   node measure.mjs [RUNS]              start to the first drawn frame and to the level scene,
//                                        and the time between drawn frames, in a 540x960 window
//                                        and on a 390x844 @3 phone (7 runs by default);
//   node measure.mjs --network [RUNS]    on the phone over Chromium's "Fast 4G" preset: the
//                                        bytes sent over the network and the time from
//                                        navigation to the first board (5 runs by default).
// Prints one JSON object.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer, { PredefinedNetworkConditions } from 'puppeteer-core';

import { startServer } from './server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.MATCHFIRE_WEB_DIR || path.resolve(here, '../../build/web');
const network = process.argv[2] === '--network';
const runs = Number(process.argv[network ? 3 : 2] || (network ? 5 : 7));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await startServer(site);
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--mute-audio'];
if (process.getuid?.() === 0) args.push('--no-sandbox');

// One fresh browser: ms from navigation to the first frame and to the level scene, the median
// ms between drawn frames (when frames > 0), and the bytes the network carried.
async function run(viewport, frames, conditions) {
  const profile = await mkdtemp(path.join(os.tmpdir(), 'matchfire-measure-'));
  const browser = await puppeteer.launch({ executablePath: process.env.MATCHFIRE_CHROMIUM ||
    '/usr/bin/chromium', headless: true, userDataDir: profile, args });
  try {
    const page = (await browser.pages())[0] || await browser.newPage();
    await page.setViewport(viewport);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    if (conditions) await page.emulateNetworkConditions(conditions);
    await page.goto(server.url);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
      Module._matchfire_state &&
      JSON.parse(Module.UTF8ToString(Module._matchfire_state())).scene >= 2, { polling: 10,
      timeout: 120000 });
    // Page times count from the navigation's own start.
    const level = await page.evaluate(() => performance.now());
    const first = await page.evaluate(() => Module.firstFrameMs);
    let frameMs = null;
    if (frames > 0) {
      frameMs = await page.evaluate((n) => new Promise((resolve) => {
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
    }
    return { first, level, frameMs, bytes };
  } finally {
    await browser.close();
    await rm(profile, { recursive: true, force: true });
  }
}

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const result = {};
if (network) {
  const all = [];
  for (let i = 0; i < runs; ++i) all.push(await run(phone, 0, PredefinedNetworkConditions['Fast 4G']));
  result.phoneFast4G = {
    bytes: median(all.map((r) => r.bytes)),
    firstFrameMs: median(all.map((r) => r.first)),
    levelSceneMs: median(all.map((r) => r.level)),
    levelSceneMsEach: all.map((r) => Math.round(r.level)),
    runs: all.length,
  };
} else {
  for (const [name, viewport] of Object.entries({
    window540x960: { width: 540, height: 960, deviceScaleFactor: 1 },
    phone390x844x3: phone,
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
}
await server.close();
console.log(JSON.stringify(result, null, 2));
