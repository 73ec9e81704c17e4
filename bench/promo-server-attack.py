#!/usr/bin/env python3
"""The banner server under the attacks that once stopped it, with figures:
14 half-open and 60 trickling connections, 300 idle ones, four 200 MB bodies
at once (Content-Length, chunked, no length). Prints, per attack, the probe
answers (a banner list request on a new connection) and their slowest time,
and the server's peak resident memory (VmHWM).

    bench/promo-server-attack.py build/promo-server

A developer's tool, not CI's (the test suite's PromoServer tests hold the
bounds); it talks only to the server it starts on 127.0.0.1.
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

LIST = "/Velmora/php/getstatistic.php"


def status_mib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return -1


def probe(port):
    begin = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as s:
            body = b"select=statistic&codeep=1234567"
            s.sendall(b"POST %s HTTP/1.1\r\nHost: p\r\nConnection: close\r\nContent-Length: %d\r\n\r\n%s"
                      % (LIST.encode(), len(body), body))
            got = b""
            while True:
                chunk = s.recv(4096)
                if not chunk:
                    break
                got += chunk
        return got.startswith(b"HTTP/1.1 200"), time.monotonic() - begin
    except OSError:
        return False, time.monotonic() - begin


def probes_during(port, seconds, until_done=None):
    results = []
    end = time.monotonic() + seconds
    while time.monotonic() < end and not (until_done and until_done()):
        results.append(probe(port))
        time.sleep(0.1)
    return results


def report(name, results, pid):
    ok = sum(1 for r in results if r[0])
    slowest = max((r[1] for r in results), default=0)
    print(f"{name}: {ok} of {len(results)} probes answered, slowest {slowest * 1000:.0f} ms, "
          f"server VmRSS {status_mib(pid, 'VmRSS'):.1f} MiB, VmHWM {status_mib(pid, 'VmHWM'):.1f} MiB")


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/promo-server"
    folder = tempfile.mkdtemp()
    with open(os.path.join(folder, "ball.png"), "wb") as f:
        f.write(b"picture")
    log = open(os.path.join(folder, "server.log"), "w+")
    server = subprocess.Popen([binary, "--port", "0", "--dir", folder], stdout=log, stderr=log)
    port = 0
    for _ in range(200):
        log.seek(0)
        text = log.read()
        if "listening on http://127.0.0.1:" in text:
            port = int(text.split("listening on http://127.0.0.1:")[1].split(" ")[0])
            break
        time.sleep(0.02)
    try:
        report("at rest", probes_during(port, 1), server.pid)

        # 14 half-open and 60 trickling connections for 15 s.
        idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(14)]
        slow = [socket.create_connection(("127.0.0.1", port)) for _ in range(60)]
        for s in slow:
            s.sendall(b"POST " + LIST.encode() + b" HTTP/1.1\r\nHost: t\r\nX-Slow: ")
        stop = threading.Event()

        def trickle():
            while not stop.is_set():
                for s in slow:
                    try:
                        s.send(b"x", socket.MSG_DONTWAIT)
                    except OSError:
                        pass
                time.sleep(0.3)
        t = threading.Thread(target=trickle)
        t.start()
        opened = time.monotonic()
        results = probes_during(port, 15)
        stop.set()
        t.join()
        dropped = 0
        for s in slow + idle:
            try:
                s.setblocking(False)
                dropped += s.recv(4096) == b""
            except BlockingIOError:
                pass
            except OSError:
                dropped += 1
            s.close()
        report(f"14 half-open + 60 trickling, {time.monotonic() - opened:.0f} s "
               f"({dropped} of 74 dropped by the server)", results, server.pid)

        # 300 idle connections, three times the cap.
        flood = []
        results = []
        for i in range(300):
            flood.append(socket.create_connection(("127.0.0.1", port)))
            if i % 50 == 49:
                results.append(probe(port))
        report("300 idle connections", results, server.pid)
        for s in flood:
            s.close()

        # Four 200 MB bodies at once, three rounds each.
        huge = 200 * 1024 * 1024
        block = b"z" * 65536
        chunk = b"%x\r\n" % len(block) + block + b"\r\n"
        heads = [
            b"POST %s HTTP/1.1\r\nHost: t\r\nContent-Length: %d\r\n\r\n" % (LIST.encode(), huge),
            b"POST %s HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" % LIST.encode(),
            b"POST %s HTTP/1.1\r\nHost: t\r\n\r\n" % LIST.encode(),
            b"POST /upload HTTP/1.1\r\nHost: t\r\nContent-Length: %d\r\n\r\n" % huge,
        ]
        sent = [0]
        finished = [0]

        def big(head, piece):
            for _ in range(3):
                try:
                    with socket.create_connection(("127.0.0.1", port)) as s:
                        s.sendall(head)
                        n = 0
                        while n < huge:
                            s.sendall(piece)
                            n += len(piece)
                            sent[0] += len(piece)
                except OSError:
                    pass
            finished[0] += 1
        senders = [threading.Thread(target=big, args=(h, chunk if b"chunked" in h else block)) for h in heads]
        for s in senders:
            s.start()
        results = probes_during(port, 30, until_done=lambda: finished[0] == len(senders))
        for s in senders:
            s.join()
        report(f"four 200 MB bodies x 3 ({sent[0] / 2**20:.0f} MiB taken by the socket before the server cut them off)",
               results, server.pid)
        log.seek(0)
        print(f"log: {len(log.read())} bytes")
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
