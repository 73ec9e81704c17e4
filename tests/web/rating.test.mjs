// The world rating across origins, in headless Chromium: a page served from
// one 127.0.0.1 port and the rating server on another (another origin).
// A server started with --origin naming the page's origin takes the
// browser's JSON POST (its preflight too) and answers 201 with the score it
// computed; a server without that origin is refused by the browser itself
// (CORS) at once, and nothing reaches its database.
//
//   SIXPOCKETS_BINARY (default build/sixpockets; record-replays and
//   rating-server are taken from beside it), CHROMIUM (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { get } from 'node:http';
import { startServer } from '../../scripts/web-server.mjs';
import { launchChromium } from './chromium.mjs';
import { RATING_SERVER, RECORDER, recordReplays, startRatingServer } from './native.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'sixpockets-rating-web-'));
const REPLAYS = join(scratch, 'replays');
const PAGE = join(scratch, 'page');

let pageServer, pageOrigin, browser, replay;
before(async () => {
  for (const f of [RECORDER, RATING_SERVER]) assert.ok(existsSync(f), `no ${f}: run scripts/build`);
  mkdirSync(REPLAYS);
  mkdirSync(PAGE);
  const [name] = recordReplays(REPLAYS, ['1:0:41']);
  replay = readFileSync(join(REPLAYS, name), 'utf8').trim();
  writeFileSync(join(PAGE, 'index.html'), '<!doctype html><title>page</title>');
  let port;
  ({ server: pageServer, port } = await startServer({ mounts: { '/': PAGE } }));
  pageOrigin = `http://127.0.0.1:${port}`;
  browser = await launchChromium(scratch);
});

after(async () => {
  await browser?.close();
  pageServer?.close();
  pageServer?.closeAllConnections();
  rmSync(scratch, { recursive: true, force: true });
});

// The page's own fetch of the rating server: what it got, or why not. A
// browser context of its own, whose connections end with it: a server's
// graceful stop would wait out kept-alive ones.
async function fromPage(url, body) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.goto(`${pageOrigin}/`);
    return await page.evaluate(async (u, b) => {
      const started = performance.now();
      try {
        const r = await fetch(u, b ? { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: b } : {});
        return { status: r.status, body: await r.text(), ms: performance.now() - started };
      } catch (e) {
        return { error: `${e.name}: ${e.message}`, ms: performance.now() - started };
      }
    }, url, body);
  } finally {
    await context.close();
  }
}

const submission = (installId) => `{"name":"Player","installId":"${installId}","replay":${replay}}`;
// The server's top list as seen from here, on a connection that closes after it.
const topOf = (server) => new Promise((resolveTop, reject) => {
  get(`${server.url}/rating/v1/top?difficulty=1`, { agent: false }, (res) => {
    let text = '';
    res.on('data', (d) => { text += d; });
    res.on('end', () => resolveTop(JSON.parse(text).entries));
  }).on('error', reject);
});

test('a page of another origin posts a replay to a server that names its origin: 201 with the computed score', { timeout: 60000 }, async () => {
  const server = await startRatingServer(join(scratch, 'allowed.sqlite'), ['--origin', pageOrigin]);
  try {
    const sent = await fromPage(`${server.url}/rating/v1/games`, submission('browser-install-1'));
    assert.equal(sent.status, 201, JSON.stringify(sent));
    const score = JSON.parse(replay).score;
    assert.deepEqual(JSON.parse(sent.body), { score, rank: 1 });
    const top = await fromPage(`${server.url}/rating/v1/top?difficulty=1`);
    assert.equal(top.status, 200, JSON.stringify(top));
    assert.deepEqual(JSON.parse(top.body).entries.map((e) => [e.rank, e.name, e.score]), [[1, 'Player', score]]);
  } finally {
    await server.stop();
  }
});

test('a server without the page\'s origin (none, or another) is refused by the browser at once and stores nothing', { timeout: 60000 }, async () => {
  for (const args of [[], ['--origin', 'http://127.0.0.1:1']]) {
    const server = await startRatingServer(join(scratch, `refused-${args.length}.sqlite`), args);
    try {
      const sent = await fromPage(`${server.url}/rating/v1/games`, submission('browser-install-2'));
      assert.match(sent.error ?? '', /^TypeError/, `${args}: ${JSON.stringify(sent)}`);
      assert.ok(sent.ms < 5000, `${args}: the refusal took ${sent.ms} ms`);
      const top = await fromPage(`${server.url}/rating/v1/top?difficulty=1`);
      assert.match(top.error ?? '', /^TypeError/, `${args}: ${JSON.stringify(top)}`);
      assert.deepEqual(await topOf(server), [], `${args}: the refused submission was stored`);
    } finally {
      await server.stop();
    }
  }
});
