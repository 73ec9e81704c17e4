// Watching a game of the world top on a phone, in headless Chromium with a
// touch screen: the player taps the rating menu's world top, then its first
// row; the game fetches that game's replay from the rating server (another
// origin), plays it back on the table, is sped up to x4 and left with the
// watch bar's button, back to the world top. The player's data folder
// (IndexedDB's /data) is byte for byte what it was before the watch.
//
// The rating server is the real one on a free port of 127.0.0.1 (another
// origin), with a game sent to it as another install's.
//
//   WEB_BUILD_DIR (default build-web), SIXPOCKETS_BINARY (default
//   build/sixpockets; record-replays and rating-server are taken from beside
//   it), CHROMIUM
//   (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../scripts/web-server.mjs';
import { publish } from '../../scripts/web-publish.mjs';
import { launchChromium } from './chromium.mjs';
import { RATING_SERVER, RECORDER, recordReplays, startRatingServer } from './native.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB = resolve(process.env.WEB_BUILD_DIR || join(ROOT, 'build-web'));
const STAGE = join(WEB, 'obj/stage');
const scratch = mkdtempSync(join(tmpdir(), 'sixpockets-watch-web-'));

let browser, replay;
before(async () => {
  for (const f of [RECORDER, RATING_SERVER]) assert.ok(existsSync(f), `no ${f}: run scripts/build`);
  assert.ok(existsSync(join(STAGE, 'sixpockets.wasm')), `no staged web build in ${STAGE}: run scripts/build-web`);
  const dir = join(scratch, 'replays');
  mkdirSync(dir);
  const [name] = recordReplays(dir, ['0:0:43']);
  replay = readFileSync(join(dir, name), 'utf8').trim();
  browser = await launchChromium(scratch);
});

after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// The real rating server for the page's origin, with one game on its world
// top of Easy: the recorded replay, sent by another install as "Anna".
async function ratingServer(origin) {
  const server = await startRatingServer(join(scratch, 'watch.sqlite'), ['--origin', origin]);
  const body = `{"name":"Anna","installId":"browser-watch-anna","replay":${server.tokened(replay, 'browser-watch-anna')}}`;
  const status = await new Promise((done, fail) => {
    const req = request(`${server.url}/rating/v1/games`, { method: 'POST', agent: false,
      headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) } }, (res) => {
      res.resume();
      res.on('end', () => done(res.statusCode));
    });
    req.on('error', fail);
    req.end(body);
  });
  assert.equal(status, 201);
  return server;
}

// From the page's first script: each scene as it is drawn, and the log.
function watchTheScenes() {
  window.watchSeen = { scenes: [] };
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set(v) {
      module = v;
      const drawn = v.sixpocketsSceneDrawn;
      if (!drawn || drawn.watched) return;
      v.sixpocketsSceneDrawn = function (index) {
        drawn.call(this, index);
        window.watchSeen.scenes.push(index);
      };
      v.sixpocketsSceneDrawn.watched = true;
    },
  });
}

// Every file of the data folder with its bytes, as the page's file system has them.
const dataFolder = (page) => page.evaluate(() => {
  const out = {};
  const walk = (dir) => {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = `${dir}/${name}`;
      if (FS.isDir(FS.stat(path).mode)) walk(path);
      else out[path] = Array.from(FS.readFile(path)).join(',');
    }
  };
  walk('/data');
  return out;
});

test('on a phone a tapped world top row plays that game back on the table and leaving changes nothing', { timeout: 240000 }, async () => {
  const dir = mkdtempSync(join(scratch, 'game-'));
  const { server: web, port } = await startServer({ mounts: { '/': dir } });
  const origin = `http://127.0.0.1:${port}`;
  const rating = await ratingServer(origin);
  publish({ stage: STAGE, out: dir, ratingServer: rating.url });
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  // What the page asked the rating server for.
  const asked = [];
  page.on('request', (r) => {
    if (r.url().startsWith(rating.url)) asked.push(`${r.method()} ${r.url().slice(rating.url.length).replace(/\?.*/, '')}`);
  });
  // The game's 720 x 1280 canvas fitted to a 390 x 844 phone: a point of it on the page.
  const W = 390, H = 844, u = Math.min(W / 720, H / 1280);
  const at = (x, y) => [W / 2 + x * u, H / 2 - y * u];
  const tap = async (x, y) => {
    await page.touchscreen.tap(...at(x, y));
  };
  try {
    await page.setViewport({ width: W, height: H, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await page.evaluateOnNewDocument(watchTheScenes);
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.watchSeen.scenes.includes(1), { timeout: 60000, polling: 100 });

    // Taps go again until what they lead to has happened: a window slides in
    // for a while, and a list comes when it comes.
    const until = async (what, done, ...taps) => {
      for (const deadline = Date.now() + 60000; Date.now() < deadline;) {
        for (const [x, y] of taps.length ? taps : [[]]) {
          if (x !== undefined) await tap(x, y);
          await new Promise((r) => setTimeout(r, taps.length ? 1000 : 100));
          if (await done()) return;
        }
      }
      assert.fail(`no ${what}: ${asked.join(', ')}`);
    };
    const askedFor = (what, n = 1) => async () => asked.filter((a) => a.startsWith(what)).length >= n;
    const logged = (pattern) => async () => page.evaluate((p) => (window.sixpocketsLog || []).some((l) => new RegExp(p).test(l)), pattern);
    const drawn = (index, after = -1) => async () => page.evaluate((i, a) => window.watchSeen.scenes.lastIndexOf(i) > a, index, after);

    // TOP Rating, then Global Rating: the world top asks for its list.
    await until('world top', askedFor('GET /rating/v1/top'), [0, 80 - 2 * 116], [0, 120 - 116]);
    const before = await dataFolder(page);
    for (const f of ['vardata_v3.svd', 'rating-player.txt'])
      assert.ok(Object.keys(before).includes(`/data/${f}`), Object.keys(before).join(' '));
    // Its first row, once the list is in: the game's replay, then the table.
    await until('watched game', askedFor('GET /rating/v1/games/'), [0, 180]);
    assert.ok(asked.some((a) => /^GET \/rating\/v1\/games\/\d+\/replay$/.test(a)), asked.join(', '));
    await until('table', drawn(2), []);
    assert.ok(await logged('^\\[info\\] watch: a game of the world top')());
    const tableAt = await page.evaluate(() => window.watchSeen.scenes.lastIndexOf(2));

    // The watch bar stands in the band at the window's bottom: x4, a while, then Leave.
    const barY = -(H / 2 / u) + 60;
    await until('x4', logged('^\\[info\\] watch: x4$'), [186, barY]);
    await new Promise((r) => setTimeout(r, 5000));
    await page.screenshot({ path: join(process.env.SCREENSHOT_DIR || scratch, 'watching.png') });
    await until('menu', drawn(1, tableAt), [294, barY]);
    // Back on the world top, which asks for its list again.
    await until('world top again', askedFor('GET /rating/v1/top', 2), []);
    assert.deepEqual(await dataFolder(page), before, 'the data folder is byte for byte what it was');
  } catch (e) {
    console.log(await page.evaluate(() => (window.sixpocketsLog || []).slice(-30).join('\n')).catch(() => ''));
    throw e;
  } finally {
    await context.close();
    await rating.stop();
    web.close();
    web.closeAllConnections();
  }
});
