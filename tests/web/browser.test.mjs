// Six Pockets as a web page, in headless Chromium driven over the DevTools
// protocol: a whole game by touch, seeded scripts against the native binary
// (same log, same files, same final picture), files across a reload, a start
// with the network gone after one visit, two tabs, links, the page's policy,
// failed saves, safe areas, the fonts' characters and updates behind a host
// that caches long. Also measures what a player feels (printed, and written
// to build-web/measures.json for docs/performance.md): cold and warm visits
// under a mid-range phone's profile and the frame rate at high pixel ratios;
// the figures are not pass marks.
//
//   WEB_BUILD_DIR (default build-web), SIXPOCKETS_BINARY (default build/sixpockets),
//   CHROMIUM (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, writeFileSync, rmSync, existsSync, cpSync, appendFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname, basename } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { startServer } from '../../scripts/web-server.mjs';
import { publish } from '../../scripts/web-publish.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB = resolve(process.env.WEB_BUILD_DIR || join(ROOT, 'build-web'));
const NATIVE = resolve(process.env.SIXPOCKETS_BINARY || join(ROOT, 'build/sixpockets'));
const SCRIPTS = join(ROOT, 'tests/scripts');
const measures = {};
const scratch = mkdtempSync(join(tmpdir(), 'sixpockets-web-'));

const launch = () => launchChromium(scratch);

async function phonePage(browser, { width = 540, height = 960, scale = 1 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true });
  page.on('pageerror', (e) => console.log('page error:', e.message));
  // Whatever the page's policy blocks, for the tests that look.
  await page.evaluateOnNewDocument(() => {
    window.policyViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.policyViolations.push(`${e.violatedDirective} ${e.blockedURI}`));
    // Main-thread tasks over 50 ms, for the blocking time and the longest task.
    window.longTasks = [];
    try {
      new PerformanceObserver((list) => { for (const e of list.getEntries()) window.longTasks.push([e.startTime, e.duration]); })
        .observe({ type: 'longtask', buffered: true });
    } catch { /* no long-task timing here */ }
  });
  return page;
}

// The names a published build's page loads, read from its index.html.
function buildOf(dir) {
  const html = readFileSync(join(dir, 'index.html'), 'utf8');
  const id = /data-build="([0-9a-f]+)"/.exec(html)[1];
  const files = readdirSync(dir).filter((f) => /\.[0-9a-f]{16}\.[a-z0-9]+$/.test(f));
  return { id, files, html };
}

// A second build of the same game: the same code, other bytes (a comment in
// the script, a custom section in the wasm), so every hashed name differs.
function anotherBuild(stage, out, mark) {
  const dir = mkdtempSync(join(scratch, 'stage-'));
  cpSync(stage, dir, { recursive: true });
  appendFileSync(join(dir, 'sixpockets.js'), `\n// build ${mark}\n`);
  appendFileSync(join(dir, 'boot.js'), `\n// build ${mark}\n`);
  const name = Buffer.from('build'), payload = Buffer.from(mark);
  appendFileSync(join(dir, 'sixpockets.wasm'), Buffer.concat([Buffer.from([0, 1 + name.length + payload.length, name.length]), name, payload]));
  return publish({ stage: dir, out, quick: true });
}

const STAGE = join(WEB, 'obj/stage');

const sceneDrawn = (page, scene, count = 1, timeout = 30000) =>
  page.waitForFunction((s, n) => (globalThis.Module?.sixpocketsScenes || []).filter((x) => x.scene === s).length >= n,
    { timeout, polling: 50 }, scene, count);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's own log lines, without those that name this machine's folders,
// its renderer or how long its frames took.
function gameLog(lines) {
  return lines
    .filter((l) => /^\[(info|error)\] /.test(l))
    .filter((l) => !/^\[info\] (data directory|renderer|first frame presented|long frame|longest frame|at rest after) /.test(l))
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

// From the start to the menu: total blocking time (the part of each task
// beyond 50 ms) and the longest task, in ms.
const blocking = (page) => page.evaluate(() => {
  const menuAt = Module.sixpocketsScenes.find((s) => s.scene === 1).at;
  const tasks = window.longTasks.filter(([start]) => start < menuAt);
  return { tbt: Math.round(tasks.reduce((sum, [, d]) => sum + Math.max(0, d - 50), 0)),
    longest: Math.round(Math.max(0, ...tasks.map(([, d]) => d))) };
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
    // Drawn at most a million pixels, scaled up to the screen by the browser.
    const [cw, ch] = shown.canvas;
    assert.ok(cw * ch <= 1.01e6 && cw * ch >= 0.95e6, `${cw} x ${ch}`);
    assert.ok(Math.abs(cw / ch - 390 / 844) < 0.01, `${cw} x ${ch} keeps the screen's shape`);
    assert.deepEqual(shown.scroll, shown.viewport, 'the page does not scroll');
    assert.equal(await page.$eval('#progress', (p) => p.value), 1, 'the bar counted every byte it waited for');
    // The wasm came as its brotli copy, the smallest.
    const wasm = await page.evaluate(() => {
      const e = performance.getEntriesByType('resource').find((r) => /\.wasm$/.test(r.name));
      return { name: e.name, encodedBodySize: e.encodedBodySize };
    });
    const wasmName = wasm.name.split('/').pop();
    assert.equal(wasm.encodedBodySize, statSync(join(WEB, wasmName + '.br')).size, wasmName);
    assert.ok(statSync(join(WEB, wasmName + '.br')).size < statSync(join(WEB, wasmName + '.gz')).size);
    assert.equal(await page.$eval('#turn', (t) => getComputedStyle(t).display), 'none');
    // On its side the phone is asked to turn back.
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    assert.equal(await page.$eval('#turn', (t) => getComputedStyle(t).display), 'flex');
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    assert.equal(shown.touchAction, 'none');
    assert.equal(shown.userSelect, 'none');
    assert.match(shown.zoomable, /user-scalable=no/);
    // The service worker fills its cache; everything a first visit downloads.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    await sleep(500);
    measures.firstFrameMs = Math.round(shown.firstFrameAt);
    measures.menuSceneMs = Math.round(shown.menuAt);
    measures.firstVisitBytes = stats.bytes - before;
    const b = await blocking(page);
    measures.unthrottledBlockingMs = b.tbt;
    measures.unthrottledLongestTaskMs = b.longest;
    const manifest = await page.evaluate(() => fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json()));
    assert.equal(manifest.orientation, 'portrait');
    assert.ok(manifest.icons.some((i) => i.sizes === '512x512'));
    // A home screen's own shape cuts the maskable icon: cloth to its corners.
    const maskable = manifest.icons.find((i) => i.purpose === 'maskable');
    assert.ok(maskable, 'a maskable icon');
    const corners = await page.evaluate(async (src) => {
      const bmp = await createImageBitmap(await (await fetch(src)).blob());
      const g = new OffscreenCanvas(bmp.width, bmp.height).getContext('2d');
      g.drawImage(bmp, 0, 0);
      return [[0, 0], [bmp.width - 1, 0], [0, bmp.height - 1], [bmp.width - 1, bmp.height - 1]]
        .map(([x, y]) => g.getImageData(x, y, 1, 1).data[3]);
    }, maskable.src);
    assert.deepEqual(corners, [255, 255, 255, 255]);
    // The page's icons wait for the game's bytes: asked for after the wasm had arrived.
    const order = await page.evaluate(() => {
      const entries = performance.getEntriesByType('resource');
      const wasm = entries.find((r) => /\.wasm$/.test(r.name));
      return { wasmEnd: wasm.responseEnd, icons: entries.filter((r) => /icon-192\.[0-9a-f]+\.png$/.test(r.name)).map((r) => r.startTime) };
    });
    assert.ok(order.icons.length > 0 && order.icons.every((t) => t >= order.wasmEnd), JSON.stringify(order));
    // Nothing inline, nothing blocked, and the page cannot be framed.
    assert.deepEqual(await page.evaluate(() => window.policyViolations), []);
    const html = readFileSync(join(WEB, 'index.html'), 'utf8');
    assert.doesNotMatch(html, /<style|<script(?![^>]*\bsrc=)|\son[a-z]+=/i, 'no inline script, style or handler');
    const headers = await page.evaluate(() => fetch('./', { cache: 'no-store' }).then((r) => r.headers.get('content-security-policy')));
    assert.match(headers, /frame-ancestors 'none'/);
    assert.match(headers, /script-src 'self' 'wasm-unsafe-eval'/);
    assert.doesNotMatch(headers, /unsafe-inline/);
  } finally {
    await browser.close();
  }
});

// How many pixels of two screenshots differ by more than `levels` in a
// channel, rows from skip[0] to skip[1] left out.
const differingPixels = (page, pngA, pngB, levels, skip = [0, 0]) => page.evaluate(async (a64, b64, most, skip) => {
  const decode = async (b64) => {
    const bmp = await createImageBitmap(new Blob([Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0))], { type: 'image/png' }));
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d', { willReadFrequently: true });
    g.drawImage(bmp, 0, 0);
    return g.getImageData(0, 0, bmp.width, bmp.height);
  };
  const [{ data: a, width }, { data: b }] = await Promise.all([decode(a64), decode(b64)]);
  let n = 0;
  for (let i = 0; i < a.length; i += 4) {
    const row = Math.floor(i / 4 / width);
    if (row >= skip[0] && row <= skip[1]) continue;
    if (Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2])) > most) n++;
  }
  return n;
}, pngA.toString('base64'), pngB.toString('base64'), levels, skip);

test('the page shows the start-up screen before the game has arrived, as the game then draws it', { timeout: 90000 }, async () => {
  const browser = await launch();
  try {
    const page = await phonePage(browser, { width: 412, height: 915 });
    // The game's script held back: all there is on screen is the page's own.
    let release;
    const held = new Promise((r) => { release = r; });
    await page.setRequestInterception(true);
    page.on('request', (req) => (/\/sixpockets\.[0-9a-f]{16}\.js$/.test(req.url()) ? held.then(() => req.continue()) : req.continue()));
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => performance.getEntriesByType('paint').some((e) => e.name === 'first-contentful-paint'));
    await page.evaluate(() => document.fonts.ready);
    const bar = await page.$eval('#progress', (p) => { const r = p.getBoundingClientRect(); return [r.top, r.bottom]; });
    const before = await page.screenshot();
    release();
    await sceneDrawn(page, 0);
    assert.equal(await page.$eval('#note', (n) => n.hidden), true, 'the game\'s own frame took over');
    const after = await page.screenshot();
    // The same screen: felt, band, title, "Loading..." and version where the
    // game puts them; only the bar and the letters' edges differ.
    const differ = await differingPixels(page, before, after, 24, [Math.floor(bar[0]) - 1, Math.ceil(bar[1]) + 1]);
    // (About 1,900 of 377,000 differ at the letters' edges; a title a fifth smaller makes 6,400.)
    assert.ok(differ < 0.008 * 412 * 915, `${differ} pixels differ`);
    assert.deepEqual(await page.evaluate(() => window.policyViolations), []);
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
    // (Again if the window was still sliding in on a busy machine.)
    for (let tries = 0; tries < 4; tries++) {
      await page.touchscreen.tap(270, 495);
      const quit = await page.waitForFunction(() => window.sixpocketsQuitAt !== undefined, { timeout: 3000 }).catch(() => null);
      if (quit) break;
    }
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

// A phone ends a page it has put away without another word: a page put away
// while its balls roll plays the shot out at once and keeps the game (and its
// replay) in the browser's storage; the next visit continues it from where
// the balls came to rest, as the same game. The strike buzzed the phone.
// Put away either way: the page left (pagehide) or its tab hidden.
const PUT_AWAY = {
  pagehide: () => window.dispatchEvent(new Event('pagehide')),
  'a hidden tab': () => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  },
};
for (const [how, putAway] of Object.entries(PUT_AWAY)) test(`a page put away in the middle of a shot (${how}) is continued in the next visit`, { timeout: 180000 }, async () => {
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    await page.evaluateOnNewDocument(() => {
      window.buzzes = [];
      navigator.vibrate = (ms) => { window.buzzes.push(ms); return true; };
    });
    await page.goto(pageAddress(port, ['--headless', '--fast', '--verbose', '--seed', '1', '--script',
      '/in/page-left-mid-shot.script'], ['/tests/page-left-mid-shot.script']));
    await page.waitForFunction(() => (window.sixpocketsLog || []).some((l) => l.includes('strike ')),
      { timeout: 90000, polling: 20 });
    await page.evaluate(putAway);
    const log = await page.evaluate(() => window.sixpocketsLog);
    assert.ok(log.some((l) => l.includes('the game is kept for the next start')), log.join('\n'));
    // What the next visit will read, once the sync has landed.
    const landed = (f) => (f['gamedata_v3.svd'] || '').includes('&') && (f['rating-saved-game.txt'] || '').includes('moves');
    let stored = {};
    for (let i = 0; i < 100 && !landed(stored); ++i) {
      stored = await storedFiles(page);
      if (!landed(stored)) await sleep(100);
    }
    const save = (stored['gamedata_v3.svd'] || '').trim().split('&');
    assert.equal(save.length, 50, stored['gamedata_v3.svd']);
    assert.equal(save[19], '1', 'one shot, played out');
    const kept = JSON.parse(stored['rating-saved-game.txt']);
    assert.equal(kept.moves.length, 1);
    assert.equal(String(kept.score), save[24]);
    assert.ok((await page.evaluate(() => window.buzzes)).length >= 1, 'the strike buzzed');
    await page.close();

    const next = await phonePage(browser);
    await next.goto(pageAddress(port, ['--headless', '--fast', '--seed', '2', '--script', '/in/page-continue.script'],
      ['/tests/page-continue.script']));
    await next.waitForFunction(() => (window.sixpocketsLog || []).some((l) => /played again to where|could not be played/.test(l)),
      { timeout: 90000, polling: 100 });
    const nextLog = await next.evaluate(() => window.sixpocketsLog);
    assert.ok(nextLog.some((l) => l.includes('continued game played again to where it was left: 1 strikes')),
      nextLog.join('\n'));
    assert.ok(!nextLog.some((l) => l.includes('could not be played again')), nextLog.join('\n'));
    assert.equal((await dataFiles(next))['gamedata_v3.svd'], '0\n', 'continued once');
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
  // This build's banner server is that one: its page's policy lets it in.
  const dir = mkdtempSync(join(scratch, 'banner-build-'));
  publish({ stage: STAGE, out: dir, bannerServer: host, quick: true });
  const own = await startServer({ mounts: { '/': dir } });
  const port = own.port;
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

    // Another server than the build's: the policy keeps the request in, and
    // start-up goes on as after a network error.
    const other = createServer((req, res) => { seen.push(`${req.method} other`); res.writeHead(200, { 'Access-Control-Allow-Origin': '*' }).end(''); });
    await new Promise((r) => other.listen(0, '127.0.0.1', r));
    const page = await phonePage(browser);
    await page.goto(pageAddress(port, ['--headless', '--server-host', `http://127.0.0.1:${other.address().port}/x`]));
    await sceneDrawn(page, 1);
    assert.ok(!seen.some((l) => l.endsWith(' other')), 'nothing reached the other server');
    assert.ok((await page.evaluate(() => window.policyViolations)).some((v) => v.startsWith('connect-src')));
    other.close();
  } finally {
    await browser.close();
    banners.closeAllConnections();
    banners.close();
    own.server.closeAllConnections();
    own.server.close();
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

// The page's files of the data folder, as the game sees them.
const dataFiles = (page) => page.evaluate(() => {
  const files = {};
  for (const f of FS.readdir('/data')) if (f !== '.' && f !== '..') files[f] = FS.readFile('/data/' + f, { encoding: 'utf8' });
  return files;
});
// What IndexedDB holds for the data folder (what the next visit reads).
const storedFiles = async (page, tries = 5) => {
  try {
    return await storedFilesOnce(page);
  } catch (e) {
    // Clearing site data closes connections a moment later too.
    if (tries <= 1 || !/closed/i.test(String(e))) throw e;
    await sleep(300);
    return storedFiles(page, tries - 1);
  }
};
const storedFilesOnce = (page) => page.evaluate(() => new Promise((done, fail) => {
  const open = indexedDB.open('/data');
  open.onerror = () => fail(open.error);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); done({}); return; }
    const all = {};
    const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) { db.close(); done(all); return; }
      if (c.value.contents) all[c.key.split('/').pop()] = new TextDecoder().decode(c.value.contents);
      c.continue();
    };
  };
}));
const noteText = (page) => page.$eval('#note', (n) => (n.hidden ? '' : document.getElementById('note-text').textContent));

test('two tabs: the second offers to take over, and no tab writes over the other\'s rows', { timeout: 300000 }, async () => {
  const browser = await launch();
  try {
    // Tab A idles in the menu.
    const a = await phonePage(browser);
    await a.goto(`http://127.0.0.1:${port}/`);
    await sceneDrawn(a, 1);
    // Tab B: told in both languages that the game is open elsewhere; it has not started.
    const b = await phonePage(browser);
    await b.goto(pageAddress(port, ['--headless', '--fast', '--seed', '1', '--script', '/in/menu-road-1.script', '--screenshots', '/shots'],
      ['/tests/menu-road-1.script']));
    await b.waitForFunction(() => /another tab/.test(document.getElementById('note-text').textContent), { timeout: 30000 });
    const told = await noteText(b);
    assert.match(told, /open in another tab/);
    assert.match(told, /открыта в другой вкладке/);
    assert.equal(await b.evaluate(() => Module.sixpocketsScenes.length), 0, 'the second tab does not play');
    // "Play here": A saves and stops, B plays a whole game and adds a row.
    await b.tap('#again');
    await b.waitForFunction(() => window.sixpocketsSaved === true, { timeout: 240000, polling: 200 });
    assert.match(await noteText(a), /now open in another tab/);
    const written = await dataFiles(b);
    const rows = (written['topdata_v3.svd'] || '').trim().split('\n');
    assert.ok(rows.length >= 2, `the bot row and B's game: ${rows.join(' | ')}`);
    // A is hidden (it would save on the way out) and closed; B closes.
    await a.evaluate(() => new Promise((done) => Module.sixpocketsSync(done)));
    await a.close();
    await b.close();
    // A new tab reads what B wrote, every row of it.
    const c = await phonePage(browser);
    await c.goto(`http://127.0.0.1:${port}/`);
    await sceneDrawn(c, 1);
    assert.deepEqual(await dataFiles(c), written);
    assert.deepEqual(await storedFiles(c), written);
    // A tab that waits starts by itself once the playing one is closed.
    const d = await phonePage(browser);
    await d.goto(`http://127.0.0.1:${port}/`);
    await d.waitForFunction(() => /another tab/.test(document.getElementById('note-text').textContent), { timeout: 30000 });
    await c.close();
    await sceneDrawn(d, 1);
  } finally {
    await browser.close();
  }
});

test('links open in a tab of their own that cannot reach back into the game', { timeout: 120000 }, async () => {
  const own = mkdtempSync(join(scratch, 'scripts-'));
  writeFileSync(join(own, 'privacy.script'), 'at 3.0 tap setting\nat 4.5 tap privacyPolicy\nat 6.0 screenshot after\n');
  const server = await startServer({ mounts: { '/': WEB, '/own/': own } });
  const browser = await launch();
  try {
    const page = await phonePage(browser);
    await page.evaluateOnNewDocument(() => {
      const open = window.open;
      window.opened = [];
      window.open = function (...args) { window.opened.push(args); return open.apply(this, args); };
    });
    const created = new Promise((resolve) => browser.on('targetcreated', (t) => { if (t.type() === 'page') resolve(t); }));
    await page.goto(pageAddress(server.port, ['--fast', '--script', '/in/privacy.script'], ['/own/privacy.script']));
    const target = await Promise.race([created, sleep(30000).then(() => null)]);
    assert.ok(target, 'the privacy page opened');
    const session = await browser.target().createCDPSession();
    const { targetInfos } = await session.send('Target.getTargets');
    const info = targetInfos.find((t) => t.type === 'page' && /Privacy_Policy/.test(t.url));
    assert.ok(info, JSON.stringify(targetInfos.map((t) => t.url)));
    assert.equal(info.canAccessOpener, false, 'the opened page cannot reach the game\'s tab');
    const opened = await page.evaluate(() => window.opened);
    assert.equal(opened.length, 1);
    assert.match(opened[0][0], /^https:\/\/.*\/Privacy_Policy\//);
    assert.deepEqual(opened[0].slice(1), ['_blank', 'noopener,noreferrer']);
  } finally {
    await browser.close();
    server.server.closeAllConnections();
    server.server.close();
  }
});

test('a failed save is told once, and cleared site data is written afresh', { timeout: 120000 }, async () => {
  const browser = await launch();
  try {
    // Site data cleared under an open tab: the next save writes every file again.
    const page = await phonePage(browser);
    await page.goto(`http://127.0.0.1:${port}/`);
    await sceneDrawn(page, 1);
    // The menu writes the top list after its first frame: clearing before it
    // is saved would race the game's own write and its sync.
    await page.waitForFunction(() => FS.analyzePath('/data/topdata_v3.svd').exists, { timeout: 20000 });
    await page.evaluate(() => new Promise((done) => Module.sixpocketsSync(done)));
    const cdp = await page.createCDPSession();
    await cdp.send('Storage.clearDataForOrigin', { origin: `http://127.0.0.1:${port}`, storageTypes: 'indexeddb' });
    assert.deepEqual(await storedFiles(page), {});
    await page.evaluate(() => new Promise((done) => { FS.writeFile('/data/probe.txt', 'x'); Module.sixpocketsSync(done); }));
    const stored = await storedFiles(page);
    assert.deepEqual(Object.keys(stored).sort(), Object.keys(await dataFiles(page)).sort());
    assert.equal(await page.$eval('#notice', (n) => n.hidden), true, 'nothing to tell: the save went through');
    await page.close();

    // A storage that refuses every write, as a full quota does (Chromium's
    // own quota override ends the page instead): the player hears it once,
    // in both languages, however many saves fail.
    const full = await phonePage(browser);
    await full.goto(`http://127.0.0.1:${port}/`);
    await sceneDrawn(full, 1);
    await full.evaluate(() => {
      const refuse = () => { throw new DOMException('Quota exceeded', 'QuotaExceededError'); };
      IDBDatabase.prototype.transaction = refuse;
      IDBFactory.prototype.open = refuse;
    });
    const save = (text) => full.evaluate((t) => new Promise((done) => { FS.writeFile('/data/probe.txt', t.repeat(4096)); Module.sixpocketsSync(done); }), text);
    await save('y');
    const text = await full.$eval('#notice', (n) => (n.hidden ? '' : n.textContent));
    assert.match(text, /could not be saved/);
    assert.match(text, /Не удалось сохранить/);
    await full.evaluate(() => { document.getElementById('notice').hidden = true; });
    await save('z');
    assert.ok(await full.evaluate(() => window.sixpocketsSaveFailures) >= 2);
    assert.equal(await full.$eval('#notice', (n) => n.hidden), true, 'told once only');
  } finally {
    await browser.close();
  }
});

test('with a notch and a home bar the grip moves up out of the gesture zone', { timeout: 120000 }, async () => {
  // 390 x 844 with insets of 47 (top) and 34 (bottom): the grip's centre is
  // about 66 px above the bottom; without insets it was 32.
  const own = mkdtempSync(join(scratch, 'scripts-'));
  const drag = (at, y) => [`at ${at} touch down 40 ${y}`, ...[60, 80, 100, 110].map((x, i) => `at ${(at + 0.06 * (i + 1)).toFixed(2)} touch move ${x} ${y}`),
    `at ${(at + 0.36).toFixed(2)} touch up`];
  writeFileSync(join(own, 'insets.script'), ['at 4 tap NewGame', 'at 6 tap FBRating', ...drag(13, 812), ...drag(22, 778), 'at 34 quit', ''].join('\n'));
  const server = await startServer({ mounts: { '/': WEB, '/own/': own } });
  const browser = await launch();
  try {
    const page = await phonePage(browser, { width: 390, height: 844 });
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
    await page.goto(pageAddress(server.port, ['--fast', '--seed', '1', '--script', '/in/insets.script'], ['/own/insets.script']));
    await page.waitForFunction(() => window.sixpocketsSaved === true, { timeout: 120000, polling: 200 });
    const insets = await page.$eval('#safe-area', (e) => [getComputedStyle(e).paddingTop, getComputedStyle(e).paddingBottom]);
    assert.deepEqual(insets, ['47px', '34px']);
    const log = gameLog(await page.evaluate(() => window.sixpocketsLog));
    // One strike: the drag in the home bar's zone found no grip, the one above it did.
    const shots = log.filter((l) => l === '[info] небыло удара' || l === '[info] Потеря шара в лузе');
    assert.equal(shots.length, 1, log.join('\n'));
  } finally {
    await browser.close();
    server.server.closeAllConnections();
    server.server.close();
  }
});

test('the fonts hold every character of the text tables and every character a name may hold', () => {
  // The texts as the sources hold them: every string literal of the tables.
  const source = readFileSync(join(ROOT, 'src/game/TextTables.cpp'), 'utf8');
  const texts = [...source.matchAll(/"((?:[^"\\\n]|\\.)*)"/g)].map((m) => JSON.parse(`"${m[1]}"`));
  const needed = new Set([...texts.join('')].filter((ch) => ch !== '\n'));
  assert.ok([...needed].some((ch) => ch >= 'А' && ch <= 'я'), 'Cyrillic is among them');
  // A player's name draws as the game's own texts do (the name rule's repertoire).
  const names = /kRepertoire = "([^"]*)"/.exec(readFileSync(join(ROOT, 'src/game/NameCharacters.cpp'), 'utf8'));
  assert.ok(names && names[1].includes('Ł') && names[1].includes('\u0301'), 'the name characters are found');
  for (const ch of names[1]) needed.add(ch);
  for (const f of readdirSync(WEB).filter((n) => /^DejaVuSans.*\.ttf$/.test(n))) {
    const r = spawnSync('/usr/bin/python3', ['-c',
      'import sys; from fontTools.ttLib import TTFont; print("".join(chr(c) for c in TTFont(sys.argv[1]).getBestCmap()))',
      join(WEB, f)], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    const has = new Set([...r.stdout.replace(/\n$/, '')]);
    const missing = [...needed].filter((ch) => !has.has(ch));
    assert.deepEqual(missing, [], f);
    assert.ok(has.size < 600, `${f}: ${has.size} characters, a subset`);
  }
});

test('behind a host that caches for ten minutes a visit never runs two builds at once, and the next one gets the new build', { timeout: 180000 }, async () => {
  const live = mkdtempSync(join(scratch, 'host-'));
  const first = anotherBuild(STAGE, live, 'A');
  const mounts = { '/': live };
  const host = await startServer({ mounts, maxAge: 600 });
  const browser = await launch();
  // What a visit ran: the page's build and every hashed file it loaded.
  const visit = async (page) => {
    await page.reload();
    await sceneDrawn(page, 1);
    return page.evaluate(() => ({
      build: Module.sixpocketsBuild,
      loaded: performance.getEntriesByType('resource').map((e) => e.name.split('/').pop().split('?')[0])
        .filter((n) => /\.[0-9a-f]{16}\.[a-z0-9]+$/.test(n)),
    }));
  };
  try {
    const page = await phonePage(browser);
    await page.goto(`http://127.0.0.1:${host.port}/`);
    await sceneDrawn(page, 1);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    const filesOf = { [first.build]: new Set(Object.values(first.names)) };
    // A new build is published over the old one.
    const second = anotherBuild(STAGE, live, 'B');
    filesOf[second.build] = new Set(Object.values(second.names));
    assert.notEqual(first.build, second.build);
    for (let n = 0; n < 3; n++) {
      const seen = await visit(page);
      assert.ok(filesOf[seen.build], `visit ${n + 1}: a build of ours`);
      for (const f of seen.loaded) assert.ok(filesOf[seen.build].has(f), `visit ${n + 1}: ${f} is of build ${seen.build}`);
      assert.equal(seen.build, second.build, `visit ${n + 1} after publishing runs the new build`);
    }
    // The worker keeps the new build whole, and only it.
    await page.waitForFunction((id) => caches.keys().then((k) => k.length === 1 && k[0] === 'sixpockets-' + id), { timeout: 30000 }, second.build);
    const kept = await page.evaluate((id) => caches.open('sixpockets-' + id).then((c) => c.keys()).then((k) => k.map((r) => r.url.split('/').pop())), second.build);
    for (const f of kept.filter((n) => n !== 'index.html')) assert.ok(filesOf[second.build].has(f), f);
    // Offline, the new build starts.
    host.server.closeAllConnections();
    host.server.close();
    const offline = await visit(page);
    assert.equal(offline.build, second.build);
  } finally {
    await browser.close();
    host.server.closeAllConnections();
    host.server.close();
  }
});

// Total blocking time on a DevTools trace, as audits count it: the part
// beyond 50 ms of each task of the page's main thread from its first
// contentful paint to the end of the trace (the menu usable), in ms.
function traceBlocking({ traceEvents }) {
  const mains = new Set(traceEvents.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
    .map((e) => `${e.pid}:${e.tid}`));
  const paint = traceEvents.find((e) => e.name === 'firstContentfulPaint');
  const tasks = traceEvents.filter((e) => e.name === 'RunTask' && e.ph === 'X' && mains.has(`${e.pid}:${e.tid}`));
  // The page's own renderer: the main thread that painted (else the busiest).
  const busiest = (list) => {
    const by = {};
    for (const t of list) by[`${t.pid}:${t.tid}`] = (by[`${t.pid}:${t.tid}`] || 0) + t.dur;
    return Object.entries(by).sort((a, b) => b[1] - a[1])[0]?.[0];
  };
  const main = paint ? `${paint.pid}:${paint.tid}` : busiest(tasks);
  const from = paint ? paint.ts : 0;
  return Math.round(tasks.filter((t) => `${t.pid}:${t.tid}` === main && t.ts + t.dur > from)
    .reduce((sum, t) => sum + Math.max(0, (t.ts + t.dur - Math.max(t.ts, from)) / 1000 - 50), 0));
}

// A mid-range phone as phone-page audits take it: 4x CPU slow-down, about
// 1.6 Mbit/s down, 150 ms round trip, 750 kbit/s up, 412 x 915 at 2.6.
async function phoneProfile(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  return cdp;
}

test('measures: cold and warm visits on a mid-range phone, and the frame rate while balls roll at 3x', { timeout: 300000 }, async () => {
  const own = await startServer({ mounts: { '/': WEB } });
  const browser = await launch();
  try {
    const page = await phonePage(browser, { width: 412, height: 915, scale: 2.6 });
    await phoneProfile(page);
    const visit = async (kind, go) => {
      const before = own.stats.bytes;
      await page.tracing.start({ categories: ['loading', 'devtools.timeline', 'disabled-by-default-devtools.timeline'] });
      await go();
      await sceneDrawn(page, 1, 1, 120000);
      await page.waitForFunction(() => Module.sixpocketsMenuUsableAt > 0, { timeout: 60000, polling: 50 });
      const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
      // The start-up screen is first drawn by the page (its first contentful
      // paint), then by the game itself.
      const at = await page.evaluate(() => ({
        first: performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint').startTime,
        game: Module.sixpocketsScenes[0].at, menu: Module.sixpocketsScenes.find((s) => s.scene === 1).at,
        usable: Module.sixpocketsMenuUsableAt }));
      if (kind === 'cold') {
        // Everything a first visit downloads, the worker's share included.
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
        await sleep(1000);
      }
      const b = await blocking(page);
      measures[`${kind}FirstFrameMs`] = Math.round(at.first);
      measures[`${kind}GameFirstFrameMs`] = Math.round(at.game);
      measures[`${kind}MenuMs`] = Math.round(at.menu);
      measures[`${kind}UsableMs`] = Math.round(at.usable);
      measures[`${kind}TraceBlockingMs`] = traceBlocking(trace);
      measures[`${kind}Bytes`] = own.stats.bytes - before;
      measures[`${kind}BlockingMs`] = b.tbt;
      measures[`${kind}LongestTaskMs`] = b.longest;
    };
    await visit('cold', () => page.goto(`http://127.0.0.1:${own.port}/`));
    await visit('warm', () => page.reload());
    await page.close();

    // Balls rolling after a break, 390 x 844 at 3x with the CPU as it is:
    // at the page's own cap, and at the full ratio for comparison.
    const scripts = mkdtempSync(join(scratch, 'scripts-'));
    writeFileSync(join(scripts, 'break.script'), 'at 3.5 tap NewGame\nat 5.0 tap FBRating\nat 10.0 key Keypad9\nat 10.2 key Space\n');
    const srv = await startServer({ mounts: { '/': WEB, '/own/': scripts } });
    for (const [name, ratio] of [['rollingFps3xCapped', null], ['rollingFps3xFull', 3]]) {
      const p = await phonePage(browser, { width: 390, height: 844, scale: 3 });
      const q = new URLSearchParams();
      for (const a of ['--seed', '1', '--script', '/in/break.script']) q.append('arg', a);
      q.append('file', '/own/break.script');
      if (ratio) q.append('ratio', String(ratio));
      await p.goto(`http://127.0.0.1:${srv.port}/?${q}`);
      await sceneDrawn(p, 2, 1, 30000);
      const fps = await p.evaluate(() => new Promise((done) => {
        const from = Module.sixpocketsScenes[0].at + 10500;
        const t = [];
        const f = (now) => {
          if (now >= from) t.push(now);
          if (t.length < 2 || now - t[0] < 2000) requestAnimationFrame(f); else done({ t, canvas: Module.canvas.width });
        };
        requestAnimationFrame(f);
      }));
      const gaps = fps.t.slice(1).map((v, i) => v - fps.t[i]);
      measures[name] = Math.round((gaps.length / ((fps.t.at(-1) - fps.t[0]) / 1000)) * 10) / 10;
      measures[name.replace('Fps', 'CanvasWidth')] = fps.canvas;
      await p.close();
    }
    srv.server.closeAllConnections();
    srv.server.close();
  } finally {
    await browser.close();
    own.server.closeAllConnections();
    own.server.close();
  }
});

test('publishing into a folder replaces the last build and leaves the folder\'s own files', () => {
  const dir = mkdtempSync(join(scratch, 'host-'));
  writeFileSync(join(dir, 'robots.txt'), 'User-agent: *\n');
  const first = anotherBuild(STAGE, dir, 'one');
  const second = anotherBuild(STAGE, dir, 'two');
  const left = readdirSync(dir);
  assert.ok(left.includes('robots.txt'));
  for (const name of Object.values(first.names))
    if (!Object.values(second.names).includes(name)) assert.ok(!left.includes(name), `${name} of the last build is gone`);
  for (const name of Object.values(second.names)) assert.ok(left.includes(name) && left.includes(name + '.gz') && left.includes(name + '.br'), name);
});
