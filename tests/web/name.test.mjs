// The world rating's name on a phone, in headless Chromium with a touch
// screen: a canvas gets no phone keyboard, so while the game asks for the
// name the page shows a text box of its own over the prompt's field. The
// built-in player plays a game to its end screen and sends it; when the
// prompt opens the test stops the game's frames (the built-in player would
// take "Player" at once), taps the box, types a name with a mistake taken
// back and presses the keyboard's "done"; the game goes on, sends the game
// under that name, and the real rating server stores it.
//
//   WEB_BUILD_DIR (default build-web), SIXPOCKETS_BINARY (default
//   build/sixpockets; rating-server is taken from beside it), CHROMIUM
//   (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { get } from 'node:http';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../scripts/web-server.mjs';
import { publish } from '../../scripts/web-publish.mjs';
import { launchChromium } from './chromium.mjs';
import { RATING_SERVER, startRatingServer } from './native.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB = resolve(process.env.WEB_BUILD_DIR || join(ROOT, 'build-web'));
const STAGE = join(WEB, 'obj/stage');
const scratch = mkdtempSync(join(tmpdir(), 'sixpockets-name-web-'));

let browser;
before(async () => {
  assert.ok(existsSync(RATING_SERVER), `no ${RATING_SERVER}: run scripts/build`);
  assert.ok(existsSync(join(STAGE, 'sixpockets.wasm')), `no staged web build in ${STAGE}: run scripts/build-web`);
  browser = await launchChromium(scratch);
});

after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

const topOf = (server, difficulty) => new Promise((resolveTop, reject) => {
  get(`${server.url}/rating/v1/top?difficulty=${difficulty}`, { agent: false }, (res) => {
    let text = '';
    res.on('data', (d) => { text += d; });
    res.on('end', () => resolveTop(JSON.parse(text).entries));
  }).on('error', reject);
});

// From the page's first script: the game's frames stop as soon as it asks
// for text, and the outcome of the send is noted as the game logs it.
function watchTheName() {
  window.nameWatch = { boxes: [] };
  const watch = window.nameWatch;
  let module, log;
  Object.defineProperty(window, 'sixpocketsLog', {
    configurable: true,
    get: () => log,
    set(v) {
      log = v;
      const push = v.push.bind(v);
      v.push = (line) => {
        if (!watch.sent && /^\[info\] rating: (ranked|refused|not sent)/.test(line)) {
          watch.sent = line;
          setTimeout(() => module.pauseMainLoop(), 0);  // no next game under --fast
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
      const box = v.sixpocketsTextBox;
      if (!box || box.watched) return;
      v.sixpocketsTextBox = function (on, ...area) {
        box.call(this, on, ...area);
        watch.boxes.push(on);
        if (on && !watch.asked) {
          watch.asked = true;
          module.pauseMainLoop();
        }
      };
      v.sixpocketsTextBox.watched = true;
    },
  });
}

test('on a touch screen the name is typed into the page\'s text box and the rating server stores it', { timeout: 240000 }, async () => {
  const dir = mkdtempSync(join(scratch, 'game-'));
  const { server: web, port } = await startServer({ mounts: { '/': dir } });
  const origin = `http://127.0.0.1:${port}`;
  const rating = await startRatingServer(join(scratch, 'name.sqlite'), ['--origin', origin]);
  publish({ stage: STAGE, out: dir, ratingServer: rating.url });
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  try {
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await page.evaluateOnNewDocument(watchTheName);
    const q = new URLSearchParams();
    for (const a of ['--fast', '--autoplay', '--seed', '3']) q.append('arg', a);
    await page.goto(`${origin}/?${q}`);
    assert.equal(await page.$eval('#text-box', (b) => b.hidden), true, 'no text box before the game asks for text');
    await page.waitForFunction(() => window.nameWatch.asked, { timeout: 180000, polling: 100 });

    const box = await page.$eval('#text-box', (b) => {
      const r = b.getBoundingClientRect();
      return { hidden: b.hidden, maxLength: b.maxLength, autocomplete: b.autocomplete,
        enterKeyHint: b.enterKeyHint, x: r.x, y: r.y, width: r.width, height: r.height };
    });
    assert.equal(box.hidden, false);
    assert.deepEqual([box.maxLength, box.autocomplete, box.enterKeyHint], [16, 'off', 'done']);
    // Over the prompt's field: 500 x 90 of the game's 720 x 1280 canvas, 100
    // above its middle, the canvas fitted to the 390 x 844 page.
    const u = Math.min(390 / 720, 844 / 1280);
    const want = { x: 195 - 250 * u, y: 422 - 100 * u - 45 * u, width: 500 * u, height: 90 * u };
    for (const k of Object.keys(want)) assert.ok(Math.abs(box[k] - want[k]) < 2, `${k}: ${box[k]} for ${want[k]}`);

    await page.tap('#text-box');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'text-box');
    await page.keyboard.type('Ольгб');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('а');
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.Module.resumeMainLoop());

    await page.waitForFunction(() => window.nameWatch.sent, { timeout: 120000, polling: 100 });
    const seen = await page.evaluate(() => ({
      sent: window.nameWatch.sent,
      boxes: window.nameWatch.boxes,
      hidden: document.getElementById('text-box').hidden,
      policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    }));
    assert.match(seen.sent, /^\[info\] rating: ranked \d+/);
    assert.equal(seen.hidden, true, 'the box goes once the name is kept');
    assert.deepEqual(seen.boxes.slice(-1), [0]);
    assert.doesNotMatch(seen.policy, /unsafe-inline/);
    // The built-in player plays Easy, the game's first difficulty.
    const top = await topOf(rating, 0);
    assert.deepEqual(top.map((e) => e.name), ['Ольга']);
  } catch (e) {
    console.log(await page.evaluate(() => (window.sixpocketsLog || []).slice(-20).join('\n')).catch(() => ''));
    throw e;
  } finally {
    await context.close();
    await rating.stop();
    web.close();
    web.closeAllConnections();
  }
});
