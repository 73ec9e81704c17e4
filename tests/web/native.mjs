// The native programs the browser tests start: the recorder of autoplay
// games (build/record-replays) and the rating server (build/rating-server),
// both taken from beside the game binary (SIXPOCKETS_BINARY).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createHash, createHmac, randomBytes } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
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

// The server's key as its --secret-file holds it (hex, mode 0600): made here
// first, so the tests can sign tokens as the server deals them.
function secretBeside(db) {
  const file = `${db}.key`;
  if (!existsSync(file)) writeFileSync(file, `${randomBytes(32).toString('hex')}\n`, { mode: 0o600, flag: 'wx' });
  return { file, key: Buffer.from(readFileSync(file, 'utf8').trim(), 'hex') };
}

// Each token dealt a second before the last: never the same one twice.
let dealtBefore = 0;

// `replayJson` (as the recorder wrote it, an offline game's empty token) with
// a token the server behind `db` takes as one it dealt to `installId`: signed
// with its key (the form of server/TokenSigner) and kept in its tokens table.
function tokened(db, key, replayJson, installId) {
  assert.match(installId, /^[A-Za-z0-9._-]{1,64}$/);
  const seed = /"seed":"(\d{1,20})"/.exec(replayJson)?.[1];
  assert.ok(seed, 'a replay with its seed');
  assert.equal(replayJson.split('"token":""').length, 2, 'a replay with an empty token');
  const dealtAt = Math.floor(Date.now() / 1000) - ++dealtBefore;
  const signing = createHmac('sha256', key).update('sixpockets rating token').digest();
  const field = (v) => `${v.length}:${v}`;
  const mac = createHmac('sha256', signing)
    .update(field(installId) + field(seed) + field(String(dealtAt)) + field('0')).digest('base64url');
  const token = `1.${dealtAt}.0.${mac}`;
  const digest = createHash('sha256').update(token).digest('hex');
  // Hex, checked characters and digits only: nothing to quote.
  const r = spawnSync('sqlite3', ['-cmd', '.timeout 10000', db,
    'INSERT INTO tokens (digest, install_id, seed, dealt_at, daily, day, difficulty, used) ' +
    `VALUES ('${digest}', '${installId}', '${seed}', ${dealtAt}, 0, '', 0, 0)`], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return replayJson.replace('"token":""', `"token":"${token}"`);
}

// A rating server on a free port of 127.0.0.1 with its own SQLite file;
// `args` add to its command line (e.g. ['--origin', url]). Its `tokened`
// gives a recorded replay a token it dealt (it ranks no game without one).
export function startRatingServer(db, args = []) {
  const secret = secretBeside(db);
  const child = spawn(RATING_SERVER, ['--port', '0', '--db', `sqlite:${db}`, '--secret-file', secret.file,
    ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stderr.on('data', (d) => { output += d; });
  return new Promise((resolvePort, reject) => {
    const timer = setTimeout(() => reject(new Error(`rating-server did not start: ${output}`)), 20000);
    child.stdout.on('data', (d) => {
      output += d;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (m) {
        clearTimeout(timer);
        resolvePort({
          url: m[1],
          stop: () => new Promise((done) => { child.once('exit', done); child.kill('SIGTERM'); }),
          tokened: (replayJson, installId) => tokened(db, secret.key, replayJson, installId),
        });
      }
    });
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error(`rating-server ended (${code}): ${output}`)); });
  });
}
