// The same replay scores the same in the browser: autoplay games recorded
// natively (build/record-replays, some with a real window's jittered frame
// times), each played by the native game (`--play-replay`, the replay player
// the rating server uses) and by the web build in headless Chromium, which
// must answer the very same level scores, winner bonus, total and strikes.
// A replay with one strike changed must score alike in both as well.
//
//   WEB_BUILD_DIR (default build-web), SIXPOCKETS_BINARY (default build/sixpockets;
//   record-replays is taken from beside it), CHROMIUM (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../scripts/web-server.mjs';
import { launchChromium } from './chromium.mjs';
import { NATIVE, RECORDER, recordReplays } from './native.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB = resolve(process.env.WEB_BUILD_DIR || join(ROOT, 'build-web'));
const scratch = mkdtempSync(join(tmpdir(), 'sixpockets-replay-web-'));
const REPLAYS = join(scratch, 'replays');

// difficulty:bonus type:seed; every difficulty and bonus type among them.
const EVEN = ['0:0:11', '1:3:12', '2:1:13'];
const JITTERED = ['2:2:15', '0:1:16'];

// The one line `--play-replay` answers with.
function nativePlay(name) {
  const r = spawnSync(NATIVE, ['--play-replay', join(REPLAYS, name)], { encoding: 'utf8', timeout: 120000 });
  return r.stdout.split('\n').find((l) => l.startsWith('replay '));
}

let server, port, browser, names;
before(async () => {
  assert.ok(existsSync(join(WEB, 'index.html')), `no web build in ${WEB}: run scripts/build-web`);
  assert.ok(existsSync(RECORDER), `no ${RECORDER}: run scripts/build`);
  mkdirSync(REPLAYS);
  names = [...recordReplays(REPLAYS, EVEN), ...recordReplays(REPLAYS, JITTERED, { jitter: true })];
  // One strike of the first game a little harder: another game, which both must score alike.
  const forged = JSON.parse(readFileSync(join(REPLAYS, names[0]), 'utf8'));
  const i = forged.moves.findIndex((m) => Array.isArray(m));
  forged.moves[i] = [forged.moves[i][0], forged.moves[i][1] + 4096];
  writeFileSync(join(REPLAYS, 'forged.json'), JSON.stringify(forged));
  ({ server, port } = await startServer({ mounts: { '/': WEB, '/replays/': REPLAYS } }));
  browser = await launchChromium(scratch);
});

after(async () => {
  await browser?.close();
  server?.close();
  server?.closeAllConnections();
  rmSync(scratch, { recursive: true, force: true });
});

// The web build plays the replay instead of the game: the page's address
// carries the command line and the file to fetch, as for the scripted runs.
async function webPlay(name) {
  const page = await browser.newPage();
  try {
    page.on('pageerror', (e) => console.log('page error:', e.message));
    const q = new URLSearchParams();
    q.append('arg', '--play-replay');
    q.append('arg', `/in/${name}`);
    q.append('file', `/replays/${name}`);
    await page.goto(`http://127.0.0.1:${port}/?${q}`);
    await page.waitForFunction(() => (window.sixpocketsLog || []).some((l) => l.startsWith('replay ')),
      { timeout: 90000, polling: 100 });
    return await page.evaluate(() => ({
      line: window.sixpocketsLog.find((l) => l.startsWith('replay ')),
      // The visitor's own files: a replay plays in a scratch folder, never here.
      data: FS.readdir('/data').filter((f) => f !== '.' && f !== '..'),
    }));
  } finally {
    await page.close();
  }
}

test('each recorded replay scores the same in the browser as natively, level by level', { timeout: 240000 }, async () => {
  for (const name of names) {
    const native = nativePlay(name);
    const recorded = JSON.parse(readFileSync(join(REPLAYS, name), 'utf8'));
    assert.match(native ?? '', /^replay played: /, `${name}: native ${native}`);
    const outcome = JSON.parse(native.slice('replay played: '.length));
    assert.equal(outcome.total, recorded.score, `${name}: the native replay player gives the recorded total`);
    assert.equal(outcome.sameReplay, true, name);
    const web = await webPlay(name);
    assert.equal(web.line, native, `${name}: browser and native differ`);
    assert.deepEqual(web.data, [], `${name}: the page's data folder was written`);
    console.log(`${name}: ${native}`);
  }
});

test('a replay with one strike changed scores the same other game in the browser as natively', { timeout: 120000 }, async () => {
  const native = nativePlay('forged.json');
  const recorded = JSON.parse(readFileSync(join(REPLAYS, names[0]), 'utf8'));
  assert.ok(native, 'native answered nothing');
  assert.ok(!native.includes(`"total":${recorded.score},`) || !native.includes('"sameReplay":true'),
    `the changed strike changed nothing: ${native}`);
  const web = await webPlay('forged.json');
  assert.equal(web.line, native);
  console.log(`forged.json: ${native}`);
});
