// A small static server for the web build: the right types (wasm must be
// application/wasm to stream), the brotli or gzip copies scripts/build-web
// makes when the browser takes them, files named with a content hash cached for good
// and the page and the worker revalidated each time, and the page's own
// Content-Security-Policy sent as a header too, with frame-ancestors (which
// only a header can carry). Used by scripts/serve-web and by the browser test.
import { createServer } from 'node:http';
import { createReadStream, statSync, readFileSync } from 'node:fs';
import { join, normalize, extname, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json', '.txt': 'text/plain; charset=utf-8',
  '.script': 'text/plain; charset=utf-8', '.css': 'text/css; charset=utf-8', '.ttf': 'font/ttf',
};

// name.0123456789abcdef.ext: the same name always holds the same bytes.
const HASHED = /\.[0-9a-f]{16}\.[a-z0-9]+$/;

// The policy the page carries in its meta element, and what a header adds.
function pagePolicy(file) {
  const m = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(readFileSync(file, 'utf8'));
  return (m ? m[1] + '; ' : '') + "frame-ancestors 'none'";
}

// mounts: { '/': '/abs/build-web', '/tests/': '/abs/tests/scripts' }; the longest prefix wins.
// maxAge: send Cache-Control: max-age=N for every file instead (a host that caches long).
export function startServer({ mounts, host = '127.0.0.1', port = 0, log = () => {}, maxAge = null }) {
  const prefixes = Object.keys(mounts).sort((a, b) => b.length - a.length);
  const stats = { requests: 0, bytes: 0 };
  const server = createServer((req, res) => {
    stats.requests++;
    let path;
    try { path = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch { path = null; }
    const prefix = path && prefixes.find((p) => path.startsWith(p));
    if (!prefix || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(path ? 405 : 400).end();
      return;
    }
    const root = mounts[prefix];
    let rel = path.slice(prefix.length);
    if (rel === '' || rel.endsWith('/')) rel += 'index.html';
    const file = normalize(join(root, rel));
    // Nothing outside the served folder, whatever the address says.
    if (file !== root && !file.startsWith(root.endsWith(sep) ? root : root + sep)) {
      res.writeHead(403).end();
      return;
    }
    let info;
    try { info = statSync(file); } catch { info = null; }
    if (!info || !info.isFile()) {
      res.writeHead(404).end();
      log(`${req.method} ${req.url} 404`);
      return;
    }
    // Revalidation is cheap: the service worker's first fill costs no second download.
    const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
    const caching = maxAge !== null ? `max-age=${maxAge}` : HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache';
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, { ETag: etag, 'Cache-Control': caching }).end();
      log(`${req.method} ${req.url} 304`);
      return;
    }
    const headers = {
      ETag: etag,
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': caching,
      'X-Content-Type-Options': 'nosniff',
      'Referrer-Policy': 'no-referrer',
    };
    if (extname(file) === '.html') {
      headers['Content-Security-Policy'] = pagePolicy(file);
      headers['X-Frame-Options'] = 'DENY';
    }
    // The brotli copy if the browser takes it, else the gzip copy, else the file.
    let body = file, size = info.size;
    const accepts = req.headers['accept-encoding'] || '';
    for (const [encoding, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!new RegExp(`\\b${encoding}\\b`).test(accepts)) continue;
      try {
        const packed = statSync(file + ext);
        if (packed.isFile() && packed.mtimeMs >= info.mtimeMs) {
          body = file + ext; size = packed.size;
          headers['Content-Encoding'] = encoding;
          break;
        }
      } catch { /* no such copy */ }
    }
    headers['Vary'] = 'Accept-Encoding';
    headers['Content-Length'] = size;
    res.writeHead(200, headers);
    log(`${req.method} ${req.url} 200 ${size}`);
    if (req.method === 'HEAD') { res.end(); return; }
    stats.bytes += size;
    createReadStream(body).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve({ server, stats, port: server.address().port }));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
  const dir = normalize(opt('--dir', 'build-web'));
  const host = opt('--host', '127.0.0.1');
  const port = Number(opt('--port', '8000'));
  const root = dir.startsWith(sep) ? dir : join(process.cwd(), dir);
  const { port: p } = await startServer({ mounts: { '/': root }, host, port, log: (l) => console.log(l) });
  console.log(`Six Pockets on http://${host === '0.0.0.0' ? '<this machine\'s address>' : host}:${p}/ (Ctrl-C stops)`);
}
