// The world rating across origins, in headless Chromium: a page served from
// one 127.0.0.1 port and the rating server on another (another origin).
// A server started with --origin naming the page's origin takes the
// browser's JSON POST (its preflight too) and answers 201 with the score it
// computed; a server without that origin is refused by the browser itself
// (CORS) at once, and nothing reaches its database. Then the game itself:
// the web build, published for that rating server, plays an autoplay game,
// sends it from the end screen and takes the place the server gave for the
// score it computed; against a server that does not name the page's origin
// it says the game waits for a later send, keeps it in its data folder, and
// goes on to the menu and the next game.
//
//   WEB_BUILD_DIR (default build-web; its staged files are published again
//   for each rating server), SIXPOCKETS_BINARY (default build/sixpockets;
//   record-replays and rating-server are taken from beside it), CHROMIUM
//   (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { get, createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../scripts/web-server.mjs';
import { publish } from '../../scripts/web-publish.mjs';
import { launchChromium } from './chromium.mjs';
import { RATING_SERVER, RECORDER, recordReplays, startRatingServer } from './native.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB = resolve(process.env.WEB_BUILD_DIR || join(ROOT, 'build-web'));
const STAGE = join(WEB, 'obj/stage');
const scratch = mkdtempSync(join(tmpdir(), 'sixpockets-rating-web-'));
const REPLAYS = join(scratch, 'replays');
const PAGE = join(scratch, 'page');

let pageServer, pageOrigin, browser, replay;
before(async () => {
  for (const f of [RECORDER, RATING_SERVER]) assert.ok(existsSync(f), `no ${f}: run scripts/build`);
  assert.ok(existsSync(join(STAGE, 'sixpockets.wasm')), `no staged web build in ${STAGE}: run scripts/build-web`);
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

const submission = (server, installId) =>
  `{"name":"Player","installId":"${installId}","replay":${server.tokened(replay, installId)}}`;
// The server's top list of a difficulty as seen from here, on a connection that closes after it.
const topOf = (server, difficulty = 1) => new Promise((resolveTop, reject) => {
  get(`${server.url}/rating/v1/top?difficulty=${difficulty}`, { agent: false }, (res) => {
    let text = '';
    res.on('data', (d) => { text += d; });
    res.on('end', () => resolveTop(JSON.parse(text).entries));
  }).on('error', reject);
});

test('a page of another origin posts a replay to a server that names its origin: 201 with the computed score', { timeout: 60000 }, async () => {
  const server = await startRatingServer(join(scratch, 'allowed.sqlite'), ['--origin', pageOrigin]);
  try {
    const sent = await fromPage(`${server.url}/rating/v1/games`, submission(server, 'browser-install-1'));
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
      const sent = await fromPage(`${server.url}/rating/v1/games`, submission(server, 'browser-install-2'));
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

// Watches the page from its first script: the first send's outcome as the
// game logs it (or that no seeds were dealt), with the waiting file just
// after; then the menu and the next game, with the waiting file then. The game is stopped at `stopAt` ('sent': once the outcome is
// in; 'menu': at the next game after it), since a --fast autoplay plays on,
// game after game.
function watchTheSend(stopAt) {
  window.sixpocketsWatch = {};
  const watch = window.sixpocketsWatch;
  const queue = () => {
    const file = '/data/rating-queue.txt';
    return FS.analyzePath(file).exists ? FS.readFile(file, { encoding: 'utf8' }) : '';
  };
  let log, module;
  Object.defineProperty(window, 'sixpocketsLog', {
    configurable: true,
    get: () => log,
    set(v) {
      log = v;
      const push = v.push.bind(v);
      v.push = (line) => {
        if (!watch.sent && /^\[info\] rating: (ranked|refused|not sent|no seeds dealt)/.test(line)) {
          watch.sent = { line, at: performance.now() };
          // After the frames under way: the game has done what the answer asks.
          setTimeout(() => {
            watch.sent.queue = queue();
            if (stopAt === 'sent') module.pauseMainLoop();
          }, 0);
        }
        return push(line);
      };
    },
  });
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set(v) {
      module = v;
      const drawn = v.sixpocketsSceneDrawn;
      if (!drawn || drawn.watched) return;
      v.sixpocketsSceneDrawn = function (index) {
        drawn.call(this, index);
        if (!watch.sent) return;
        if (index === 1 && !watch.menu) watch.menu = { at: performance.now() };
        if (index === 2 && watch.menu && !watch.next) {
          watch.next = { at: performance.now(), queue: queue() };
          if (stopAt === 'menu') module.pauseMainLoop();
        }
      };
      v.sixpocketsSceneDrawn.watched = true;
    },
  });
}

// The game's page on a port of its own, published for a rating server that
// `startRating(pageOrigin)` starts; the page plays autoplay games until the
// watch stops it.
async function gameAgainst(startRating, stopAt) {
  const dir = mkdtempSync(join(scratch, 'game-'));
  const { server: web, port } = await startServer({ mounts: { '/': dir } });
  const origin = `http://127.0.0.1:${port}`;
  const rating = await startRating(origin);
  publish({ stage: STAGE, out: dir, ratingServer: rating.url });
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await page.evaluateOnNewDocument(watchTheSend, stopAt);
  const close = async () => {
    await context.close();
    await rating.stop();
    web.close();
    web.closeAllConnections();
  };
  try {
    const q = new URLSearchParams();
    for (const a of ['--headless', '--fast', '--autoplay', '--seed', '3']) q.append('arg', a);
    await page.goto(`${origin}/?${q}`);
    await page.waitForFunction((stop) => (stop === 'sent' ? window.sixpocketsWatch.sent?.queue !== undefined
      : window.sixpocketsWatch.next), { timeout: 150000, polling: 100 }, stopAt);
    const seen = await page.evaluate(() => ({
      ...window.sixpocketsWatch,
      policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    }));
    return { ...seen, rating, close };
  } catch (e) {
    console.log(await page.evaluate(() => (window.sixpocketsLog || []).slice(-20).join('\n')).catch(() => ''));
    await close();
    throw e;
  }
}

// Under --fast the end screen's few seconds of game time for the answer
// pass before the server has played the replay, so the screen says the game
// will go later and the answer comes in during the next game: the place is
// checked where the game takes it (its log), not on the screen.
test('the web build sends an autoplay game to a rating server of another origin, which ranks the score it computed', { timeout: 240000 }, async () => {
  // One game a minute from the install: a next game that ends before the
  // first one's answer is in cannot take its place in the top list.
  const game = await gameAgainst((origin) => startRatingServer(join(scratch, 'game-allowed.sqlite'),
    ['--origin', origin, '--per-install', '1']), 'sent');
  try {
    assert.match(game.policy, new RegExp(`connect-src 'self' ${game.rating.url}`));
    const m = /^\[info\] rating: ranked (\d+), place (\d+)$/.exec(game.sent.line);
    assert.ok(m, game.sent.line);
    // 201 at all means the server played the replay to the very total the
    // browser's game claimed.
    const score = Number(m[1]);
    const tops = await Promise.all([0, 1, 2].map((d) => topOf(game.rating, d)));
    // The autoplay plays Easy, the game's first difficulty.
    assert.deepEqual(tops.map((t) => t.map((e) => [e.rank, e.name, e.score])), [[[1, 'Player', score]], [], []]);
    assert.equal(m[2], '1');
    assert.ok(!game.sent.queue.includes(`"score":${score},`), 'the ranked game still waits to be sent');
  } finally {
    await game.close();
  }
});

test('against a rating server that does not name the page\'s origin the game gets no seeds, plays offline, keeps nothing and goes on', { timeout: 240000 }, async () => {
  const game = await gameAgainst(() => startRatingServer(join(scratch, 'game-refused.sqlite')), 'menu');
  try {
    // The menu's ask for seeds is refused by the browser at once: every game is an offline one.
    assert.match(game.sent.line, /^\[info\] rating: no seeds dealt/);
    // A whole offline game later, on to the menu and the next game: nothing waits to be sent.
    assert.equal(game.next.queue, '', `the waiting file: ${game.next.queue.slice(0, 300)}`);
    assert.deepEqual(await Promise.all([0, 1, 2].map((d) => topOf(game.rating, d))), [[], [], []]);
  } finally {
    await game.close();
  }
});

// A rating host that allows the page's origin but answers the game's post
// with a 307 to another path of its own (a login page, a captive portal):
// the post follows no redirect, so the other path hears nothing, the game
// says why in its log and keeps the game in its waiting file.
function startRedirectingHost(origin) {
  const heard = [];
  const server = createServer((req, res) => {
    const cors = { 'Access-Control-Allow-Origin': origin, 'Access-Control-Allow-Methods': 'POST, GET',
      'Access-Control-Allow-Headers': 'Content-Type' };
    if (req.method === 'OPTIONS') { res.writeHead(204, cors); res.end(); return; }
    if (req.url.startsWith('/elsewhere')) heard.push(`${req.method} ${req.url}`);
    if (req.method === 'POST' && req.url === '/rating/v1/seeds') {
      // Seeds are dealt as the rating server deals them, so the games are ones to send.
      const seeds = [1, 2, 3, 4, 5].map((i) => ({ seed: String(1000 + i), token: `dealt-${i}` }));
      res.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ seeds }));
      return;
    }
    if (req.method === 'POST' && req.url === '/rating/v1/games') {
      res.writeHead(307, { ...cors, Location: '/elsewhere/rating/v1/games' });
      res.end();
      return;
    }
    res.writeHead(req.url.startsWith('/elsewhere') ? 201 : 404, { ...cors, 'Content-Type': 'application/json' });
    res.end(req.url.startsWith('/elsewhere') ? '{"score":1,"rank":1}' : '{"error":"no such page"}');
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({
    url: `http://127.0.0.1:${server.address().port}`,
    heard,
    stop: () => new Promise((done) => { server.close(done); server.closeAllConnections(); }),
  })));
}

test('a rating host that redirects the post hears nothing where it points, and the game keeps the game', { timeout: 240000 }, async () => {
  const game = await gameAgainst((origin) => startRedirectingHost(origin), 'sent');
  try {
    assert.match(game.sent.line, /^\[info\] rating: not sent, the game waits for the next start: the server answered, but not to this page: .*redirect/);
    assert.deepEqual(game.rating.heard, [], 'the redirect was followed');
    const waiting = game.sent.queue.trim().split('\n');
    assert.equal(waiting.length, 1, `the waiting file: ${game.sent.queue.slice(0, 300)}`);
    assert.match(waiting[0], /^\{"format":2,.*"continued":false,/, 'the waiting game is its replay');
  } finally {
    await game.close();
  }
});
