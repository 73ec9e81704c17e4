// Six Pockets as a web page, in headless Chromium driven over the DevTools
// protocol: a whole game by touch, seeded scripts against the native binary
// (same log, same files, same final picture), files across a reload, and a
// start with the network gone after one visit. Also measures what a player
// feels (printed, and written to build-web/measures.json for
// docs/performance.md); the figures are not pass marks.
//
//   WEB_BUILD_DIR (default build-web), SIXPOCKETS_BINARY (default build/sixpockets),
//   CHROMIUM (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, writeFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname, basename } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { startServer } from '../../scripts/web-server.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB = resolve(process.env.WEB_BUILD_DIR || join(ROOT, 'build-web'));
const NATIVE = resolve(process.env.SIXPOCKETS_BINARY || join(ROOT, 'build/sixpockets'));
const SCRIPTS = join(ROOT, 'tests/scripts');
const measures = {};
const scratch = mkdtempSync(join(tmpdir(), 'sixpockets-web-'));

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

async function launch() {
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
    `--user-data-dir=${mkdtempSync(join(scratch, 'profile-'))}`,
  ];
  // Chromium refuses to start as root with its sandbox; players are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args });
}

async function phonePage(browser, { width = 540, height = 960, scale = 1 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true });
  page.on('pageerror', (e) => console.log('page error:', e.message));
  return page;
}

const sceneDrawn = (page, scene, count = 1, timeout = 30000) =>
  page.waitForFunction((s, n) => (globalThis.Module?.sixpocketsScenes || []).filter((x) => x.scene === s).length >= n,
    { timeout, polling: 50 }, scene, count);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's own log lines, without those that name this machine's folders,
// its renderer or how long its frames took.
function gameLog(lines) {
  return lines
    .filter((l) => /^\[(info|error)\] /.test(l))
    .filter((l) => !/^\[info\] (data directory|renderer|first frame presented|long frame|at rest after) /.test(l))
    .map((l) => l.replace(/^(\[info\] screenshot ).*\/([^/]+)$/, '$1$2'));
}

function runNative(script, seed, extra = []) {
  const dir = mkdtempSync(join(scratch, 'native-'));
  const r = spawnSync(NATIVE, ['--headless', '--fast', '--seed', String(seed), '--data-dir', join(dir, 'data'),
    '--script', join(SCRIPTS, script), '--screenshots', join(dir, 'shots'), ...extra], { encoding: 'utf8', timeout: 300000 });
  assert.equal(r.status, 0, r.stderr);
  const files = {};
  // The desktop's lock file marks who may write the folder; it holds no game data.
  for (const f of readdirSync(join(dir, 'data'))) if (f !== 'sixpockets.lock') files[f] = readFileSync(join(dir, 'data', f), 'utf8');
  return { log: gameLog((r.stdout + r.stderr).split('\n')), shots: join(dir, 'shots'), files };
}

function pageAddress(port, args, files = []) {
  const q = new URLSearchParams();
  for (const a of args) q.append('arg', a);
  for (const f of files) q.append('file', f);
  return `http://127.0.0.1:${port}/?${q}`;
}

async function runInPage(page, port, script, seed, extra = []) {
  await page.goto(pageAddress(port, ['--headless', '--fast', '--seed', String(seed), '--script', `/in/${script}`,
    '--screenshots', '/shots', ...extra], [`/tests/${script}`]));
  await page.waitForFunction(() => window.sixpocketsSaved === true, { timeout: 240000, polling: 200 });
  return page.evaluate(() => {
    const files = {};
    for (const f of FS.readdir('/data')) if (f !== '.' && f !== '..') files[f] = FS.readFile('/data/' + f, { encoding: 'utf8' });
    return { log: window.sixpocketsLog, files, shots: FS.readdir('/shots').filter((f) => f.endsWith('.png')) };
  });
}

// Pixels of two PNGs compared in the page (the browser decodes both the same way).
async function comparePictures(page, nativePng, browserPath) {
  return page.evaluate(async (nativeB64, path) => {
    const decode = async (bytes) => {
      const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
        { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
      const c = new OffscreenCanvas(bmp.width, bmp.height);
      const g = c.getContext('2d', { willReadFrequently: true });
      g.drawImage(bmp, 0, 0);
      return g.getImageData(0, 0, bmp.width, bmp.height);
    };
    const a = await decode(Uint8Array.from(atob(nativeB64), (ch) => ch.charCodeAt(0)));
    const b = await decode(FS.readFile(path));
    if (a.width !== b.width || a.height !== b.height) return { size: false, a: [a.width, a.height], b: [b.width, b.height] };
    let differing = 0, visible = 0, maxDiff = 0;
    for (let i = 0; i < a.data.length; i += 4) {
      let d = 0;
      for (let k = 0; k < 4; k++) d = Math.max(d, Math.abs(a.data[i + k] - b.data[i + k]));
      if (d > 0) differing++;
      if (d > 4) visible++;
      maxDiff = Math.max(maxDiff, d);
    }
    return { size: true, pixels: a.width * a.height, differing, visible, maxDiff };
  }, readFileSync(nativePng).toString('base64'), browserPath);
}

let server, port, stats;
before(async () => {
  assert.ok(existsSync(join(WEB, 'index.html')), `no web build in ${WEB}: run scripts/build-web`);
  assert.ok(existsSync(NATIVE), `no native binary ${NATIVE}: run scripts/build`);
  ({ server, port, stats } = await startServer({ mounts: { '/': WEB, '/tests/': SCRIPTS } }));
});

after(() => {
  server?.close();
  server?.closeAllConnections();
  writeFileSync(join(WEB, 'measures.json'), JSON.stringify(measures, null, 2) + '\n');
  console.log('measures: ' + JSON.stringify(measures));
  rmSync(scratch, { recursive: true, force: true });
});

test('first visit: the menu draws, on a phone-shaped page that fills the screen at the pixel ratio', { timeout: 90000 }, async () => {
  const browser = await launch();
  try {
    const page = await phonePage(browser, { width: 390, height: 844, scale: 3 });
    const before = stats.bytes;
    await page.goto(`http://127.0.0.1:${port}/`);
    await sceneDrawn(page, 1);
    const shown = await page.evaluate(() => ({
      menuAt: Module.sixpocketsScenes.find((s) => s.scene === 1).at,
      firstFrameAt: Module.sixpocketsScenes[0].at,
      canvas: [Module.canvas.width, Module.canvas.height],
      scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
      viewport: [innerWidth, innerHeight],
      touchAction: getComputedStyle(Module.canvas).touchAction,
      userSelect: getComputedStyle(document.body).userSelect,
      zoomable: document.querySelector('meta[name=viewport]').content,
    }));
    assert.deepEqual(shown.canvas, [390 * 3, 844 * 3]);
    assert.deepEqual(shown.scroll, shown.viewport, 'the page does not scroll');
    assert.equal(shown.touchAction, 'none');
    assert.equal(shown.userSelect, 'none');
    assert.match(shown.zoomable, /user-scalable=no/);
    // The service worker fills its cache; everything a first visit downloads.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    await sleep(500);
    measures.firstFrameMs = Math.round(shown.firstFrameAt);
    measures.menuSceneMs = Math.round(shown.menuAt);
    measures.firstVisitBytes = stats.bytes - before;
    const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
    assert.equal(manifest.orientation, 'portrait');
    assert.ok(manifest.icons.some((i) => i.sizes === '512x512'));
  } finally {
    await browser.close();
  }
});

test('a new player plays a whole game by touch, and Exit leaves a way back in', { timeout: 150000 }, async () => {
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    await page.goto(pageAddress(port, ['--seed', '1']));
    await sceneDrawn(page, 1);
    await sleep(1500);
    await page.touchscreen.tap(270, 420);  // New Game
    await sleep(1500);
    await page.touchscreen.tap(270, 390);  // Random
    await sceneDrawn(page, 2);
    await sleep(7000);
    // Three soft strikes along the power ruler stop short of the rack: three
    // fouls, game over. Each strike once the last foul is told and the ball is back.
    const fouls = async () => gameLog(await page.evaluate(() => window.sixpocketsLog)).filter((l) => l === '[info] небыло удара').length;
    for (let shot = 0; shot < 3; shot++) {
      // The grip sits near the left end of the ruler, at the bottom of the window.
      await page.touchscreen.touchStart(40, 915);
      for (const x of [64, 88, 112, 136]) {
        await sleep(60);
        await page.touchscreen.touchMove(x, 915);
      }
      await sleep(60);
      await page.touchscreen.touchEnd();
      if (shot === 0) {
        // While the balls roll: frame rate and the longest frame.
        const frames = await page.evaluate(() => new Promise((done) => {
          const t = [];
          const f = (now) => { t.push(now); if (now - t[0] < 2000) requestAnimationFrame(f); else done(t); };
          requestAnimationFrame(f);
        }));
        const gaps = frames.slice(1).map((v, i) => v - frames[i]);
        measures.rollingFps = Math.round((gaps.length / ((frames.at(-1) - frames[0]) / 1000)) * 10) / 10;
        measures.rollingLongestFrameMs = Math.round(Math.max(...gaps) * 10) / 10;
      }
      const deadline = Date.now() + 20000;
      while ((await fouls()) < shot + 1) {
        assert.ok(Date.now() < deadline, `strike ${shot + 1} was not played`);
        await sleep(250);
      }
      await sleep(3500);
    }
    // The game-over popup, then back to the menu.
    await sceneDrawn(page, 1, 2, 30000).catch(async (e) => {
      throw new Error(e.message + '\n' + JSON.stringify(await page.evaluate(() => [Module.sixpocketsScenes, window.sixpocketsLog])));
    });
    const log = gameLog(await page.evaluate(() => window.sixpocketsLog));
    assert.equal(log.filter((l) => l === '[info] небыло удара').length, 3, log.join('\n'));
    assert.deepEqual(await page.evaluate(() => Module.sixpocketsScenes.map((s) => s.scene)), [0, 1, 2, 1]);

    // At rest in the menu: the page's share of one core.
    await sleep(1500);
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const t0 = await task(), w0 = performance.now();
    await sleep(10000);
    measures.menuCpuPercent = Math.round(((await task()) - t0) / ((performance.now() - w0) / 1000) * 1000) / 10;

    // The browser's back button is the game's back key: in the menu it asks
    // whether to leave, and the page stays.
    const here = page.url();
    await page.goBack();
    await sleep(800);
    assert.equal(page.url(), here);
    // "Yes": the game ends, the page says so and offers to play again.
    await page.touchscreen.tap(270, 495);
    await page.waitForFunction(() => window.sixpocketsQuitAt !== undefined, { timeout: 10000 });
    assert.equal(await page.$eval('#again', (b) => b.hidden), false);
    await page.waitForFunction(() => window.sixpocketsSaved === true, { timeout: 10000 });
    await page.tap('#again');
    await page.waitForFunction(() => (globalThis.Module?.sixpocketsScenes || []).some((s) => s.scene === 1), { timeout: 30000 });
  } finally {
    await browser.close();
  }
});

// Scripts that cover the table by keys and by touch, and the whole road
// through the menus and the files.
const SCRIPT_RUNS = { 'keyboard-shot.script': [], 'touch-game.script': ['--quit-after', '36'], 'menu-road-1.script': [] };
for (const [script, extra] of Object.entries(SCRIPT_RUNS)) {
  test(`${script}: the same log, files and final picture as the native game under the same seed`, { timeout: 300000 }, async () => {
    const native = runNative(script, 1, extra);
    const browser = await launch();
    try {
      const page = await phonePage(browser);
      const web = await runInPage(page, port, script, 1, extra);
      // Every picture both runs took, in the order taken: the first that differs tells where the games part.
      const order = native.log.filter((l) => l.startsWith('[info] screenshot ')).map((l) => l.slice(18));
      let firstDifference = null, final = null;
      for (const shot of order) {
        if (!web.shots.includes(shot)) continue;
        const d = await comparePictures(page, join(native.shots, shot), `/shots/${shot}`);
        if (shot === 'quit.png') final = d;
        // SDL's blitters round differently with and without SIMD: a few
        // levels of a channel here and there are the same picture to the eye.
        if (!firstDifference && (!d.size || d.visible > 0)) firstDifference = { shot, ...d };
      }
      assert.deepEqual(gameLog(web.log), native.log, `first differing picture: ${JSON.stringify(firstDifference)}`);
      assert.deepEqual(web.files, native.files);
      assert.deepEqual([...web.shots].sort(), [...order].sort());
      assert.ok(final?.size, JSON.stringify(final));
      measures[`${basename(script, '.script')}FinalPicture`] = final;
      assert.equal(firstDifference, null, JSON.stringify(firstDifference));

      if (script === 'menu-road-1.script') {
        // The files survive a reload (IndexedDB), read by the game itself at start-up.
        await page.goto(`http://127.0.0.1:${port}/`);
        await sceneDrawn(page, 1);
        const again = await page.evaluate(() => {
          const files = {};
          for (const f of FS.readdir('/data')) if (f !== '.' && f !== '..') files[f] = FS.readFile('/data/' + f, { encoding: 'utf8' });
          return files;
        });
        assert.ok(Object.keys(native.files).length >= 3, Object.keys(native.files).join(' '));
        assert.deepEqual(again, native.files);
      }
    } finally {
      await browser.close();
    }
  });
}

// A phone may end a page that is put away without another word: the game
// writes its settings then, as its own Exit does, so a Random game left with
// "Save & End" keeps its level's bonus type.
test('the page put away keeps the settings, the saved level\'s bonus type among them', { timeout: 120000 }, async () => {
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    await page.goto(pageAddress(port, ['--headless', '--fast', '--seed', '1', '--script', '/in/random-save-end.script'],
      ['/tests/random-save-end.script']));
    await page.waitForFunction(() => (window.sixpocketsLog || []).some((l) => l.includes('записываем новое состояние')),
      { timeout: 60000, polling: 200 });
    const settings = () => page.evaluate(() => FS.readFile('/data/vardata_v3.svd', { encoding: 'utf8' }).trim().split('&'));
    assert.equal((await settings())[9], '0', 'nothing has written the bonus type yet');
    await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    const fields = await settings();
    assert.equal(fields[8], '3', 'a Random game');
    assert.ok(['1', '2'].includes(fields[9]), fields.join('&'));
  } finally {
    await browser.close();
  }
});

// The banner list over the browser's fetch, from a server of another origin:
// the same rules as natively (2xx only, a size cap, a 10 s time-out), and
// start-up reaches the menu whatever the server does.
test('banner requests keep the game\'s rules in the browser', { timeout: 120000 }, async () => {
  const { createServer } = await import('node:http');
  const seen = [];
  const banners = createServer((req, res) => {
    const kind = req.url.split('/')[1];
    seen.push(`${req.method} ${kind}`);
    const cors = { 'Access-Control-Allow-Origin': '*' };
    if (req.method === 'OPTIONS') return res.writeHead(204, { ...cors, 'Access-Control-Allow-Headers': 'Content-Type' }).end();
    if (kind === 'ok') return res.writeHead(200, cors).end('house^http://127.0.0.1:1/pics/house.png^http://127.0.0.1:1/');
    if (kind === 'refused') return res.writeHead(500, cors).end('no');
    if (kind === 'huge') return res.writeHead(200, cors).end(Buffer.alloc(3 * 1024 * 1024, 'a'));
    if (kind === 'nocors') return res.writeHead(200).end('house^http://127.0.0.1:1/p.png^http://127.0.0.1:1/');
    // 'silent': never answers.
  });
  await new Promise((r) => banners.listen(0, '127.0.0.1', r));
  const host = `http://127.0.0.1:${banners.address().port}`;
  const browser = await launch();
  try {
    const cases = [['ok', null], ['refused', '[info] HTTP 500'], ['huge', '[info] body too large'],
      ['nocors', /^\[info\] /], ['silent', /^\[info\] /]];
    for (const [kind, expected] of cases) {
      const page = await phonePage(browser);
      const started = Date.now();
      await page.goto(pageAddress(port, ['--headless', '--server-host', `${host}/${kind}`]));
      await sceneDrawn(page, 1);
      const log = gameLog(await page.evaluate(() => window.sixpocketsLog));
      const scenes = await page.evaluate(() => Module.sixpocketsScenes.map((s) => s.scene));
      assert.deepEqual(scenes, [0, 1], `${kind}: start-up reaches the menu\n${log.join('\n')}`);
      const between = log.slice(log.indexOf('[info] create new recordfile') + 1);
      if (expected === null) assert.deepEqual(between, [], kind);
      else if (typeof expected === 'string') assert.ok(between.includes(expected), `${kind}: ${between.join(' | ')}`);
      else assert.ok(between.some((l) => expected.test(l)), `${kind}: ${between.join(' | ')}`);
      if (kind === 'silent') assert.ok(Date.now() - started >= 9000, 'the time-out is the game\'s 10 s');
      await page.close();
    }
    assert.ok(seen.includes('POST ok'), seen.join(', '));
  } finally {
    await browser.close();
    banners.closeAllConnections();
    banners.close();
  }
});

test('after one visit the page starts with the network gone', { timeout: 90000 }, async () => {
  const own = await startServer({ mounts: { '/': WEB } });
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    await page.goto(`http://127.0.0.1:${own.port}/`);
    await sceneDrawn(page, 1);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    own.server.close();
    own.server.closeAllConnections();
    const served = own.stats.requests;
    await page.reload();
    await sceneDrawn(page, 1);
    assert.equal(own.stats.requests, served, 'nothing reached the server');
  } finally {
    await browser.close();
  }
});
