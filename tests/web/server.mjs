// A static file server for the browser build, on 127.0.0.1 only: GET and HEAD of files under
// one folder, nothing outside it, each sent gzip-compressed where a compressed copy lies beside
// it and the browser accepts one. Run as `node server.mjs DIR [PORT]`, or import startServer.
import { promises as fs } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The gzip copy beside a file (scripts/web.sh makes them), when the request accepts gzip.
async function compressedCopy(file, req) {
  if (!/\bgzip\b/.test(req.headers['accept-encoding'] || '')) return null;
  const stat = await fs.stat(file + '.gz').catch(() => null);
  return stat && stat.isFile() ? { file: file + '.gz', stat } : null;
}

// The file a request path names inside root, or null when it names none (or leaves root).
export function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  if (decoded.endsWith('/')) decoded += 'index.html';
  const file = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
  const base = path.resolve(root);
  return file === base || file.startsWith(base + path.sep) ? file : null;
}

// The real path of a file inside root, or null when a symbolic link on the way leads out of it.
async function realInside(root, file) {
  const [base, real] = await Promise.all([fs.realpath(root), fs.realpath(file)]);
  return real === base || real.startsWith(base + path.sep) ? real : null;
}

// Serves root on 127.0.0.1:port (0 picks a free port); resolves to { url, setOffline(on),
// close() }. setOffline(true) makes it drop every request unanswered, as a lost network would.
// Every fault is answered with a status: 404 for what is not there or lies outside root,
// 403 for a file that cannot be opened, 500 otherwise; a read that fails midway ends the reply.
export function startServer(root, port = 0) {
  let offline = false;
  const server = http.createServer(async (req, res) => {
    if (offline) {
      req.socket.destroy();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let handle = null;
    try {
      const named = resolveInside(root, req.url || '/');
      const file = named && (await realInside(root, named).catch(() => null));
      const stat = file && (await fs.stat(file).catch(() => null));
      if (!stat || !stat.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      // The gzip copy, when the browser takes one and it too lies inside root.
      const gz = await compressedCopy(file, req);
      const gzInside = gz && (await realInside(root, gz.file).catch(() => null));
      const served = gzInside ? { file: gzInside, stat: gz.stat } : { file, stat };
      handle = await fs.open(served.file, 'r').catch(() => null);
      if (!handle) {
        res.writeHead(403, { 'Content-Type': 'text/plain' }).end('cannot be read\n');
        return;
      }
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': served.stat.size,
        'Cache-Control': 'no-cache',
        Vary: 'Accept-Encoding',
      };
      if (gzInside) headers['Content-Encoding'] = 'gzip';
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      const stream = handle.createReadStream();
      handle = null;  // the stream closes it
      stream.on('error', () => res.destroy());
      stream.pipe(res);
    } catch {
      if (!res.headersSent) res.writeHead(500, { 'Content-Type': 'text/plain' }).end('error\n');
      else res.destroy();
    } finally {
      await handle?.close().catch(() => {});
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: bound } = server.address();
      resolve({
        url: `http://127.0.0.1:${bound}/`,
        setOffline: (on) => {
          offline = on;
          if (on) server.closeAllConnections?.();
        },
        close: () => new Promise((done) => {
          server.closeAllConnections?.();
          server.close(() => done());
        }),
      });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const [dir, portText = '8080'] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node server.mjs DIR [PORT]');
    process.exit(2);
  }
  const port = Number(portText);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`server: expected a port number, got '${portText}'`);
    process.exit(2);
  }
  const { url } = await startServer(dir, port);
  console.log(`serving ${path.resolve(dir)} at ${url}`);
}
