// Turns the staged web build (scripts/build-web) into what a host serves:
// every file but index.html and sw.js renamed with a hash of its content
// (name.HASH.ext), so a name always means the same bytes and a host's
// caching can never mix two builds; the page and the worker filled in with
// those names, the build's id and its Content-Security-Policy; PNGs packed
// tight; a brotli and a gzip copy of each file beside it (brotli: the wasm
// is a fifth smaller than gzipped, a second less of a first visit on a
// phone's 1.6 Mbit/s).
//
//   node scripts/web-publish.mjs --stage DIR --out DIR [--banner-server URL] [--quick]
//
// --quick (quick: true) packs the brotli copies at a lower level, in a
// fraction of the time: for the tests' throwaway builds. [--rating-server URL]
//
// The banner server (also SIXPOCKETS_SERVER_HOST) and the world rating's
// server (also SIXPOCKETS_RATING_HOST) are the only other origins the page
// may talk to; they are the game's hosts in this build.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync, readdirSync, rmSync, mkdirSync, statSync } from 'node:fs';
import { join, extname, basename } from 'node:path';
import { deflateSync, inflateSync, gzipSync, brotliCompressSync, constants } from 'node:zlib';

// What the game itself loads, in the order the page counts their bytes.
const GAME = ['sixpockets.js', 'sixpockets.wasm', 'DejaVuSans.ttf', 'DejaVuSans-Bold.ttf'];
const ICONS = ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];
const SHELL = ['page.css', 'boot.js'];

const hash = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 16);
const hashed = (name, bytes) => `${basename(name, extname(name))}.${hash(bytes)}${extname(name)}`;

// The policy of the page: its own files, the wasm compiled by the browser,
// and the banner and rating servers for the game's requests; nothing inline.
export function policyFor(bannerServer, ratingServer = '') {
  const connect = ["'self'"];
  for (const server of [bannerServer, ratingServer]) {
    if (server && !connect.includes(new URL(server).origin)) connect.push(new URL(server).origin);
  }
  return [
    "default-src 'none'", "script-src 'self' 'wasm-unsafe-eval'", "style-src 'self'", "img-src 'self'",
    `connect-src ${connect.join(' ')}`, "manifest-src 'self'", "worker-src 'self'", "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
}

// A PNG again with its image data deflated at the best level.
const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(bytes) {
  let c = -1;
  for (const b of bytes) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
export function packPng(png) {
  const parts = [], idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IDAT') {
      if (!idat.length) parts.push('IDAT');
      idat.push(data);
    } else parts.push(chunk(type, data));
    at += 12 + length;
  }
  const pixels = inflateSync(Buffer.concat(idat));
  const packed = chunk('IDAT', deflateSync(pixels, { level: 9, memLevel: 9, strategy: constants.Z_DEFAULT_STRATEGY }));
  const out = Buffer.concat([png.subarray(0, 8), ...parts.map((p) => (p === 'IDAT' ? packed : p))]);
  return out.length < png.length ? out : png;
}

export function publish({ stage, out, bannerServer = '', ratingServer = '', quick = false }) {
  const read = (name) => readFileSync(join(stage, name));
  const names = {}, bytes = {};
  const add = (name, content) => {
    names[name] = hashed(name, content);
    bytes[names[name]] = content;
  };
  for (const icon of ICONS) add(icon, packPng(read(icon)));
  let manifest = read('manifest.webmanifest').toString('utf8');
  for (const icon of ICONS) manifest = manifest.split(`"${icon}"`).join(`"${names[icon]}"`);
  add('manifest.webmanifest', Buffer.from(manifest));
  for (const name of [...SHELL, ...GAME]) add(name, read(name));

  const files = Object.values(names).sort();
  const build = hash(Buffer.from(files.join('\n')));
  const fill = (text) => text.replace(/@([A-Za-z0-9_.-]+)@/g, (whole, key) => {
    if (key in names) return names[key];
    if (key === 'BUILD') return build;
    if (key === 'SIZES') return GAME.map((n) => read(n).length).join(' ');
    if (key === 'BANNER_SERVER') return bannerServer;
    if (key === 'RATING_SERVER') return ratingServer;
    if (key === 'POLICY') return policyFor(bannerServer, ratingServer);
    // The large icons are only for a home screen, which asks for them itself.
    if (key === 'FILES') return JSON.stringify(files.filter((f) => f !== names['icon-512.png'] && f !== names['icon-maskable-512.png']));
    throw new Error(`web-publish: nothing to fill in for ${whole}`);
  });
  bytes['index.html'] = Buffer.from(fill(read('index.html').toString('utf8')));
  bytes['sw.js'] = Buffer.from(fill(read('sw.js').toString('utf8')));

  // The folder holds one build: the files of earlier ones go, and only
  // those (the folder may be a host's, with files of its own).
  mkdirSync(out, { recursive: true });
  const bases = [...ICONS, 'manifest.webmanifest', ...SHELL, ...GAME].map((n) => basename(n, extname(n)));
  const earlier = (f) => ['index.html', 'sw.js'].includes(f.replace(/\.(gz|br)$/, '')) ||
    bases.some((b) => new RegExp(`^${b.replace(/[.-]/g, '\\$&')}\\.[0-9a-f]{16}\\.[a-z0-9]+(\\.gz|\\.br)?$`).test(f));
  for (const f of readdirSync(out)) {
    if (earlier(f) && statSync(join(out, f)).isFile()) rmSync(join(out, f));
  }
  let gzipped = 0, brotli = 0;
  for (const [name, content] of Object.entries(bytes)) {
    writeFileSync(join(out, name), content);
    const gz = gzipSync(content, { level: 9 });
    gzipped += Math.min(gz.length, content.length);
    writeFileSync(join(out, name + '.gz'), gz);
    const br = brotliCompressSync(content, { params: {
      [constants.BROTLI_PARAM_QUALITY]: quick ? 5 : 11, [constants.BROTLI_PARAM_LGWIN]: 24,
      [constants.BROTLI_PARAM_SIZE_HINT]: content.length } });
    brotli += Math.min(br.length, content.length);
    writeFileSync(join(out, name + '.br'), br);
  }
  return { build, names, gzipped, brotli };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
  const result = publish({ stage: opt('--stage'), out: opt('--out'),
    bannerServer: opt('--banner-server', process.env.SIXPOCKETS_SERVER_HOST || ''),
    ratingServer: opt('--rating-server', process.env.SIXPOCKETS_RATING_HOST || ''), quick: args.includes('--quick') });
  console.log(`build ${result.build}: ${result.brotli} bytes brotli, ${result.gzipped} gzipped`);
}
