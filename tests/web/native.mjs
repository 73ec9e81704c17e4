// The native programs the browser tests start: the recorder of autoplay
// games (build/record-replays) and the rating server (build/rating-server),
// both taken from beside the game binary (SIXPOCKETS_BINARY).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const NATIVE = resolve(process.env.SIXPOCKETS_BINARY || join(ROOT, 'build/sixpockets'));
export const RECORDER = join(dirname(NATIVE), 'record-replays');
export const RATING_SERVER = join(dirname(NATIVE), 'rating-server');

// Autoplay games (difficulty:bonus type:seed) as replay files in dir; their names.
export function recordReplays(dir, cases, { jitter = false } = {}) {
  const r = spawnSync(RECORDER, [...(jitter ? ['--jitter'] : []), dir, ...cases], { encoding: 'utf8', timeout: 120000 });
  assert.equal(r.status, 0, r.stderr);
  return r.stdout.trim().split('\n').map((l) => l.split(' ')[0]);
}

// A rating server on a free port of 127.0.0.1 with its own SQLite file;
// `args` add to its command line (e.g. ['--origin', url]).
export function startRatingServer(db, args = []) {
  // Its key beside its database; games the page could not get dealt seeds for
  // yet are ranked as before tokens (a hidden test flag).
  const child = spawn(RATING_SERVER, ['--port', '0', '--db', `sqlite:${db}`, '--secret-file', `${db}.key`,
    '--test-untokened-games', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stderr.on('data', (d) => { output += d; });
  return new Promise((resolvePort, reject) => {
    const timer = setTimeout(() => reject(new Error(`rating-server did not start: ${output}`)), 20000);
    child.stdout.on('data', (d) => {
      output += d;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (m) {
        clearTimeout(timer);
        resolvePort({ url: m[1], stop: () => new Promise((done) => { child.once('exit', done); child.kill('SIGTERM'); }) });
      }
    });
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error(`rating-server ended (${code}): ${output}`)); });
  });
}
