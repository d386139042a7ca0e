// A static file server for the browser build, on 127.0.0.1 only: GET and HEAD of files under
// one folder, nothing outside it, each sent gzip-compressed where a compressed copy lies beside
// it and the browser accepts one. Run as `node server.mjs DIR [PORT]`, or import startServer.
import { createReadStream, promises as fs } from 'node:fs';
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

// Serves root on 127.0.0.1:port (0 picks a free port); resolves to { url, setOffline(on),
// close() }.
// setOffline(true) makes it drop every request unanswered, as a lost network would.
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
    const file = resolveInside(root, req.url || '/');
    let stat = null;
    if (file) stat = await fs.stat(file).catch(() => null);
    if (!stat || !stat.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const gz = await compressedCopy(file, req);
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': (gz ? gz.stat : stat).size,
      'Cache-Control': 'no-cache',
      Vary: 'Accept-Encoding',
    };
    if (gz) headers['Content-Encoding'] = 'gzip';
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    createReadStream(gz ? gz.file : file).pipe(res);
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
