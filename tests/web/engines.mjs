// The three browser engines the browser test drives, behind one small page interface:
//   Chromium      puppeteer-core over the DevTools protocol, headless, SwiftShader's WebGL 2,
//                 touch emulated at 390x844 @3;
//   Firefox ESR   puppeteer-core over WebDriver BiDi, on a virtual X display (headless Firefox
//                 offers no WebGL here), at 390x844 @3 with the mouse (its touch actions fail
//                 there: "synthesizeTouchAtPoint: NS_ERROR_ILLEGAL_VALUE");
//   WebKitGTK     its MiniBrowser through WebKitWebDriver and a W3C WebDriver client, on the
//                 same display, in a 447x844 page at 1x (the browser's narrowest window) with
//                 the mouse (WebKitGTK's driver has no touch emulation and no pixel-ratio
//                 override).
// Each engine says whether it emulates touch and has an audio output that plays here.
// A page offers: goto, reload, back, evaluate(fn, ...args), waitFor(fn, args, ms), tap and click
// at page pixels, key, screenshot, and problems(): the console errors and WebGL warnings seen.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import net from 'node:net';

import puppeteer from 'puppeteer-core';
import WebDriver from 'webdriver';

export const phone = { width: 390, height: 844 };
const phoneAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like ' +
  'Gecko) Chrome/120.0.0.0 Mobile Safari/537.36';

// A console line that fails the test: any error, and any warning from the graphics.
export function isProblem(type, text) {
  if (type === 'error' || type === 'pageerror') return true;
  return (type === 'warn' || type === 'warning') && /webgl|GL_|opengl|shader/i.test(text);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs fn in the page until it returns something truthy; that value, or an error after ms.
async function poll(page, fn, args, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await page.evaluate(fn, ...args);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what || fn}`);
    await sleep(50);
  }
}

class PuppeteerPage {
  constructor(page, touch) {
    this.page = page;
    this.touch = touch;
    this.seen = [];
    page.on('console', (m) => {
      if (isProblem(m.type(), m.text())) this.seen.push(`${m.type()}: ${m.text()}`);
    });
    page.on('pageerror', (e) => this.seen.push(`pageerror: ${e.message}`));
  }
  goto(url) { return this.page.goto(url, { waitUntil: 'load' }); }
  reload() { return this.page.reload({ waitUntil: 'load' }); }
  evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
  waitFor(fn, args = [], ms = 20000, what) { return poll(this, fn, args, ms, what); }
  async tap(x, y) {
    if (this.touch) await this.page.touchscreen.tap(x, y);
    else await this.click(x, y);
  }
  async click(x, y) {
    await this.page.mouse.move(x, y);
    await this.page.mouse.down();
    await sleep(50);
    await this.page.mouse.up();
  }
  key(name) { return this.page.keyboard.press(name); }
  back() { return this.page.goBack(); }
  screenshot(path) { return this.page.screenshot({ path }); }
  problems() { return this.seen; }
}

class WebDriverPage {
  constructor(client) {
    this.client = client;
    this.touch = false;
  }
  goto(url) { return this.client.navigateTo(url); }
  reload() { return this.client.refresh(); }
  back() { return this.client.back(); }
  evaluate(fn, ...args) {
    return this.client.executeScript(`return (${fn}).apply(null, arguments);`, args);
  }
  waitFor(fn, args = [], ms = 20000, what) { return poll(this, fn, args, ms, what); }
  tap(x, y) { return this.click(x, y); }
  async click(x, y) {
    await this.client.performActions([{
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0 },
        { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 50 },
        { type: 'pointerUp', button: 0 },
      ],
    }]);
    await this.client.releaseActions();
  }
  async key(name) {
    const keys = { Escape: '\uE00C' };
    const k = keys[name] || name;
    await this.client.performActions([{
      type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: k }, { type: 'keyUp', value: k }],
    }]);
    await this.client.releaseActions();
  }
  async screenshot(path) {
    await writeFile(path, Buffer.from(await this.client.takeScreenshot(), 'base64'));
  }
  // WebDriver reads no console: the page's own log of errors (index.html keeps it) stands in.
  async problems() {
    const list = await this.evaluate(() => window.matchfireProblems || []);
    return list.filter((p) => isProblem(p.type, p.text)).map((p) => `${p.type}: ${p.text}`);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// One virtual X display for the engines that need a real window; stopped with stop().
export async function startDisplay() {
  const proc = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const number = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.trim());
    });
    proc.once('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  return { display: `:${number}`, stop: () => proc.kill() };
}

const chromiumArgs = [
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-default-apps', '--mute-audio', '--autoplay-policy=user-gesture-required',
];

export const engines = {
  chromium: {
    available: () => existsSync(process.env.MATCHFIRE_CHROMIUM || '/usr/bin/chromium'),
    touch: true,
    audioOutput: true,  // a fake one, headless
    pageSize: [phone.width, phone.height],
    async launch({ profile }) {
      const args = [...chromiumArgs];
      // Chromium refuses to run as root inside its sandbox.
      if (process.getuid?.() === 0) args.push('--no-sandbox');
      const browser = await puppeteer.launch({
        executablePath: process.env.MATCHFIRE_CHROMIUM || '/usr/bin/chromium', headless: true,
        userDataDir: profile, args, protocolTimeout: 60000,
      });
      return {
        browser,
        async newPage() {
          const page = await browser.newPage();
          await page.emulate({
            viewport: { ...phone, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
            userAgent: phoneAgent,
          });
          return new PuppeteerPage(page, true);
        },
        close: () => browser.close(),
      };
    },
  },
  firefox: {
    available: () => existsSync('/usr/bin/firefox-esr'),
    touch: false,
    pageSize: [phone.width, phone.height],
    // With no sound server on the virtual display its audio context never leaves "suspended".
    audioOutput: false,
    async launch({ profile, display }) {
      const browser = await puppeteer.launch({
        browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: false,
        userDataDir: profile, protocolTimeout: 60000,
        env: { ...process.env, DISPLAY: display, MOZ_HEADLESS: '' },
        extraPrefsFirefox: {
          // Audio that waits for a gesture, as on a phone.
          'media.autoplay.default': 1,
          'media.autoplay.blocking_policy': 0,
        },
      });
      return {
        browser,
        async newPage() {
          const page = (await browser.pages())[0] || await browser.newPage();
          await page.setViewport({ ...phone, deviceScaleFactor: 3 });
          return new PuppeteerPage(page, false);
        },
        close: () => browser.close(),
      };
    },
  },
  webkit: {
    available: () => existsSync('/usr/bin/WebKitWebDriver'),
    touch: false,
    audioOutput: true,
    // Its MiniBrowser's window is never narrower than its toolbar.
    pageSize: [447, phone.height],
    async launch({ display }) {
      const port = await freePort();
      const driver = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`],
        { stdio: 'ignore', env: { ...process.env, DISPLAY: display } });
      const binary = ['4.1', '4.0'].map((v) => `/usr/lib/x86_64-linux-gnu/webkit2gtk-${v}/MiniBrowser`)
        .find((p) => existsSync(p));
      let client;
      for (let i = 0; ; ++i) {
        try {
          client = await WebDriver.newSession({
            hostname: '127.0.0.1', port, logLevel: 'silent', connectionRetryCount: 0,
            capabilities: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } },
          });
          break;
        } catch (e) {
          if (i > 50) {
            driver.kill();
            throw e;
          }
          await sleep(100);
        }
      }
      return {
        async newPage() {
          await client.setWindowRect(0, 0, phone.width, phone.height);
          // The window's frame takes part of it: the page gets its size from what is left.
          const inner = await client.executeScript('return [innerWidth, innerHeight];', []);
          await client.setWindowRect(0, 0, 2 * phone.width - inner[0], 2 * phone.height - inner[1]);
          return new WebDriverPage(client);
        },
        async close() {
          await client.deleteSession().catch(() => {});
          driver.kill();
        },
      };
    },
  },
};
