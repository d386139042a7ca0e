// The browser build's dev server: every fault is answered with a status and the server keeps
// serving; no symbolic link leads out of the served folder. Node only, no browser: cheap.
import assert from 'node:assert/strict';
import { promises as fs } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { startServer } from './server.mjs';

// GET of a path: { status, body } or { error } when the connection broke off.
function get(base, urlPath) {
  return new Promise((resolve) => {
    http
      .get(base + urlPath.replace(/^\//, ''), (res) => {
        let body = '';
        res.on('data', (d) => (body += d));
        res.on('end', () => resolve({ status: res.statusCode, body }));
        res.on('error', (e) => resolve({ error: e.code }));
      })
      .on('error', (e) => resolve({ error: e.code }));
  });
}

test('symbolic links never lead out of the served folder', async () => {
  const top = await fs.mkdtemp(path.join(os.tmpdir(), 'matchfire-server-'));
  const site = path.join(top, 'site');
  await fs.mkdir(path.join(site, 'sub'), { recursive: true });
  await fs.writeFile(path.join(site, 'index.html'), 'home');
  await fs.writeFile(path.join(site, 'sub', 'a.js'), 'inside');
  await fs.writeFile(path.join(top, 'secret.txt'), 'secret');
  await fs.symlink(path.join(top, 'secret.txt'), path.join(site, 'out.txt'));
  await fs.symlink(top, path.join(site, 'up'));
  await fs.symlink('/etc/passwd', path.join(site, 'passwd'));
  await fs.symlink(path.join(site, 'sub', 'a.js'), path.join(site, 'in.js'));
  const server = await startServer(site);
  try {
    assert.deepEqual(await get(server.url, '/'), { status: 200, body: 'home' });
    assert.deepEqual(await get(server.url, '/in.js'), { status: 200, body: 'inside' });
    for (const p of ['/out.txt', '/up/secret.txt', '/passwd', '/../secret.txt', '/%2e%2e/secret.txt'])
      assert.equal((await get(server.url, p)).status, 404, p);
  } finally {
    await server.close();
    await fs.rm(top, { recursive: true, force: true });
  }
});

test('a file that fails to read is answered, and the server serves on', async () => {
  // /proc/self/mem is a regular file that opens and then fails its first read (EIO), even for
  // root, who can open any file that permissions would close.
  const server = await startServer('/proc/self');
  try {
    const broken = await get(server.url, '/mem');
    assert.ok(broken.error || broken.status === 200, JSON.stringify(broken));
    assert.equal((await get(server.url, '/no-such-file')).status, 404);
    assert.equal((await get(server.url, '/mem')).status ?? 'broken off', broken.status ?? 'broken off');
  } finally {
    await server.close();
  }
  if (process.getuid?.() === 0) return;  // root reads a file whatever its permissions
  const dir = await fs.mkdtemp(path.join(os.tmpdir(), 'matchfire-server-'));
  await fs.writeFile(path.join(dir, 'locked.js'), 'x', { mode: 0o000 });
  const locked = await startServer(dir);
  try {
    assert.equal((await get(locked.url, '/locked.js')).status, 403);
  } finally {
    await locked.close();
    await fs.rm(dir, { recursive: true, force: true });
  }
});
