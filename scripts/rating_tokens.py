"""Tokens for the measuring scripts' games, made as the rating server deals them.

A recorded game was never dealt: the script gives the server its own
--secret-file, signs each game's token with the same key (the form is
server/TokenSigner's) and keeps it in the server's tokens table, so the
server admits it as one it dealt. Each token is good for one game.
"""
import base64
import hashlib
import hmac
import os
import sqlite3
import subprocess


def write_secret(path, key):
    """The key as the server reads its --secret-file: hex, mode 0600."""
    with os.fdopen(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), 'w') as f:
        f.write(key.hex() + '\n')


def token_for(key, install, seed, dealt_at):
    signing = hmac.new(key, b'sixpockets rating token', hashlib.sha256).digest()
    field = lambda v: f'{len(v)}:{v}'
    data = (field(install) + field(str(seed)) + field(str(dealt_at)) + field('0')).encode()
    mac = base64.urlsafe_b64encode(hmac.new(signing, data, hashlib.sha256).digest()).decode().rstrip('=')
    return f'1.{dealt_at}.0.{mac}'


def keep_tokens(db, rows):
    """Rows of (token, install, seed, dealt_at) into the server's tokens table (db: sqlite:PATH or a PostgreSQL URL)."""
    values = [(hashlib.sha256(t.encode()).hexdigest(), i, str(s), d) for t, i, s, d in rows]
    if db.startswith('sqlite:'):
        with sqlite3.connect(db[len('sqlite:'):], timeout=30) as c:
            c.executemany("INSERT INTO tokens (digest, install_id, seed, dealt_at, daily, day, difficulty, used) "
                          "VALUES (?, ?, ?, ?, 0, '', 0, 0)", values)
        return
    # Digests, ids of our own making and numbers only: nothing to quote.
    sql = 'INSERT INTO tokens (digest, install_id, seed, dealt_at, daily, day, difficulty, used) VALUES ' + ','.join(
        f"('{d}', '{i}', '{s}', {t}, 0, '', 0, 0)" for d, i, s, t in values)
    subprocess.run(['psql', '-X', '-q', '-v', 'ON_ERROR_STOP=1', db, '-c', sql], check=True,
                   stdout=subprocess.DEVNULL, timeout=120)
