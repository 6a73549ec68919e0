"""A line like a customer's between any FTP client and any FTP server: delay, a
narrow pipe shared by every connection, and connections that drop.

A TCP relay that never reads what it carries, so FTPS goes through as well as
plain FTP. The server listens on another loopback address (127.0.0.2 by
default); the link listens on 127.0.0.1 on a control port and on every port of
the server's passive range, and forwards each connection to the same passive
port on the server's address. EPSV names only a port; for PASV the server is
told to name the link's address (vsftpd's pasv_address, pyftpdlib's
masquerade address), or the client ignores PASV's address.

    /usr/bin/python3 tests/support/test_link.py --server 127.0.0.2:2121 \\
        --passive-ports 62000-62049 --delay 25 --rate 40

listens on 127.0.0.1:2121 (--port to choose another) and on 62000-62049. With
--passive-count N instead of --passive-ports it takes N free ports of its own
choosing; without a port in --server it forwards the control connection only
once told ("forward PORT"). It prints "PASSIVE LOW-HIGH" and then "PORT N" once
it listens, and exits when its standard input closes. What it does (every
connection opened, closed or cut, with its bytes each way) goes to standard
error. While it runs, lines on standard input change it; each is answered on
one line, "OK ..." or "ERR <why>":

    delay MS [MS]     one-way delay: both directions, or towards the server and
                      towards the client; every segment, in order
    rate MBIT [MBIT]  bandwidth per direction (10^6 bits a second), shared by
                      every connection (0: no limit)
    cut-after N       once N more bytes crossed on data connections (either
                      way), every connection is cut: reset both ways (-1: off)
    cut-every N       the same, armed again for the next N bytes after each
                      cut: a line that drops every N bytes (-1: off)
    cut               every open connection is cut now
    refuse S          connections opened within the next S seconds are reset at
                      once (a line that is down and comes back; 0: off)
    stall on|off      on: nothing moves on any connection, none is cut, new ones
                      wait, until "stall off"
    forward PORT      the server's control port
    stats             "OK" and the counts since the start (or the last reset):
                      connections, bytes each way, control round trips, cuts...
    reset             the counts start again from zero
"""

import argparse
import collections
import errno
import os
import random
import selectors
import socket
import struct
import sys
import threading
import time

READ_FREE = 256 << 10   # one read when nothing limits the rate
READ_LIMITED = 16 << 10  # one read on a limited line: the pipe's pieces stay small
PENDING_MAX = 4 << 20    # bytes a direction of one connection holds, in flight or waiting
QUEUE_MIN = 64 << 10     # the line's own queue before it stops taking: at least this,
QUEUE_SECONDS = 0.030    # or this long at the line's rate
PASSIVE_FIRST = 62000    # chosen blocks: above the kernel's ephemeral ports and
PASSIVE_LAST = 64999     # the vsftpd ranges of the tests and benchmarks

UP, DOWN = 0, 1          # towards the server, towards the client
EOF, RESET = "eof", "reset"


def log(text):
    sys.stderr.write("%.3f %s\n" % (time.monotonic(), text))
    sys.stderr.flush()


def abort(sock):
    """Closes with a reset, as a line that drops does to both ends."""
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    sock.close()


class Counts:
    def __init__(self):
        self.control = 0       # control connections opened
        self.data = 0          # data connections opened
        self.up = 0            # bytes delivered to the server
        self.down = 0          # bytes delivered to the client
        self.data_up = 0
        self.data_down = 0
        self.round_trips = 0   # the client spoke again after the server had spoken
        self.cuts = 0          # connections cut by a fault
        self.refused = 0       # connections reset on arrival

    def line(self, open_now):
        return ("control=%d data=%d up=%d down=%d data_up=%d data_down=%d round_trips=%d "
                "cuts=%d refused=%d open=%d" % (
                    self.control, self.data, self.up, self.down, self.data_up,
                    self.data_down, self.round_trips, self.cuts, self.refused, open_now))


class Pipe:
    """One direction of one connection: what was read, each piece with the time
    it reaches the other end, and what reached it but is not written yet."""

    def __init__(self, direction):
        self.direction = direction
        self.queue = collections.deque()  # [due, bytes | EOF | RESET]
        self.out = bytearray()
        self.pending = 0                  # bytes in queue and out
        self.last_due = 0.0
        self.read_end = False             # no more reads: EOF or reset seen
        self.finished = False             # EOF passed on (shutdown sent)
        self.shut_after_out = False


class Connection:
    def __init__(self, link, number, client, port, data):
        self.link = link
        self.number = number
        self.client = client
        self.server = None
        self.port = port
        self.data = data
        self.connected = False
        self.pipes = (Pipe(UP), Pipe(DOWN))
        self.delivered = [0, 0]
        self.server_spoke = False
        self.closed = False

    def name(self):
        return "#%d %s %d" % (self.number, "data" if self.data else "control", self.port)

    def socket_of(self, direction, sending):
        """The socket a direction reads from (sending) or writes to."""
        towards_server = direction == UP
        return self.client if towards_server == sending else self.server


class Link:
    def __init__(self, args):
        self.listen_host = args.listen
        self.server_host, _, port = args.server.partition(":")
        self.server_port = int(port) if port else 0
        self.delay = [args.delay / 1000.0, args.delay / 1000.0]
        self.rate = [args.rate * 1e6 / 8, args.rate * 1e6 / 8]  # bytes a second
        self.line_free = [0.0, 0.0]
        self.cut_budget = -1
        self.cut_every = -1     # the budget again after each cut (cut-every), or -1
        self.refuse_until = 0.0
        self.stalled_since = None
        self.counts = Counts()
        self.connections = []
        self.next_number = 1
        self.selector = selectors.DefaultSelector()
        self.masks = {}
        self.commands = collections.deque()
        self.commands_lock = threading.Lock()
        self.wake_read, self.wake_write = socket.socketpair()
        self.wake_read.setblocking(False)
        self.selector.register(self.wake_read, selectors.EVENT_READ, ("wake", None))
        self.listeners = []

        if args.passive_ports:
            low, high = (int(p) for p in args.passive_ports.split("-"))
            self.passive = self.bind_block(low, high)
            if self.passive is None:
                raise SystemExit("test_link: ports %s are not free on %s" %
                                 (args.passive_ports, self.listen_host))
            self.passive_range = (low, high)
        else:
            self.passive_range, self.passive = self.choose_block(args.passive_count)
        control_port = args.port if args.port is not None else self.server_port
        self.control = self.listen(control_port)
        self.control_port = self.control.getsockname()[1]
        for sock in self.passive:
            self.selector.register(sock, selectors.EVENT_READ, ("accept", True))
        self.selector.register(self.control, selectors.EVENT_READ, ("accept", False))

    # Listening

    def listen(self, port):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            sock.bind((self.listen_host, port))
            sock.listen(64)
        except OSError:
            sock.close()
            raise
        sock.setblocking(False)
        return sock

    def bind_block(self, low, high):
        taken = []
        try:
            for port in range(low, high + 1):
                taken.append(self.listen(port))
        except OSError:
            for sock in taken:
                sock.close()
            return None
        return taken

    def free_on_server(self, low, high):
        for port in range(low, high + 1):
            probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            try:
                probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                probe.bind((self.server_host, port))
            except OSError:
                return False
            finally:
                probe.close()
        return True

    def choose_block(self, count):
        """A block of free ports, held here at once, so links started side by
        side never share one."""
        for _ in range(200):
            low = random.randint(PASSIVE_FIRST, PASSIVE_LAST - count + 1)
            high = low + count - 1
            if not self.free_on_server(low, high):
                continue
            block = self.bind_block(low, high)
            if block is not None:
                return (low, high), block
        raise SystemExit("test_link: no %d free ports in %d-%d" %
                         (count, PASSIVE_FIRST, PASSIVE_LAST))

    # Connections

    def accept(self, listener, data):
        try:
            client, _ = listener.accept()
        except (BlockingIOError, InterruptedError):
            return
        port = listener.getsockname()[1]
        if time.monotonic() < self.refuse_until or (not data and not self.server_port):
            abort(client)
            self.counts.refused += 1
            log("refused a connection on %d" % port)
            return
        client.setblocking(False)
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn = Connection(self, self.next_number, client, port, data)
        self.next_number += 1
        if data:
            self.counts.data += 1
        else:
            self.counts.control += 1
        self.connections.append(conn)
        log("open %s" % conn.name())

    def start_connect(self, conn):
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.setblocking(False)
        server.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn.server = server
        target = conn.port if conn.data else self.server_port
        err = server.connect_ex((self.server_host, target))
        if err not in (0, errno.EINPROGRESS):
            log("%s: the server refused (%s)" % (conn.name(), os.strerror(err)))
            self.drop(conn, "refused by the server")

    def finish_connect(self, conn):
        err = conn.server.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR)
        if err:
            log("%s: the server refused (%s)" % (conn.name(), os.strerror(err)))
            self.drop(conn, "refused by the server")
            return
        conn.connected = True

    def unregister(self, sock):
        if sock is not None and sock in self.masks:
            self.selector.unregister(sock)
            del self.masks[sock]

    def drop(self, conn, why, cut=False):
        """Ends a connection with a reset on both sides."""
        if conn.closed:
            return
        conn.closed = True
        for sock in (conn.client, conn.server):
            if sock is not None:
                self.unregister(sock)
                abort(sock)
        if cut:
            self.counts.cuts += 1
        log("%s %s: up=%d down=%d" % ("cut" if cut else "reset", conn.name() + " (" + why + ")",
                                      conn.delivered[UP], conn.delivered[DOWN]))

    def close(self, conn):
        conn.closed = True
        for sock in (conn.client, conn.server):
            self.unregister(sock)
            sock.close()
        log("close %s: up=%d down=%d" % (conn.name(), conn.delivered[UP], conn.delivered[DOWN]))

    def cut_all(self, why):
        for conn in self.connections:
            self.drop(conn, why, cut=True)

    # Moving bytes

    def schedule(self, conn, pipe, item, size):
        now = time.monotonic()
        d = pipe.direction
        leaves = now
        if self.rate[d] > 0 and size:
            leaves = max(now, self.line_free[d]) + size / self.rate[d]
            self.line_free[d] = leaves
        due = max(leaves + self.delay[d], pipe.last_due)
        pipe.last_due = due
        pipe.queue.append([due, item])
        pipe.pending += size

    def may_read(self, conn, pipe, now):
        if pipe.read_end or self.stalled_since is not None or conn.closed:
            return False
        if pipe.direction == DOWN and not conn.connected:
            return False
        if pipe.pending >= PENDING_MAX:
            return False
        rate = self.rate[pipe.direction]
        if rate > 0:
            queue = max(QUEUE_MIN, rate * QUEUE_SECONDS)
            if (self.line_free[pipe.direction] - now) * rate >= queue:
                return False
        return True

    def read(self, conn, direction):
        pipe = conn.pipes[direction]
        sock = conn.socket_of(direction, sending=True)
        size = READ_LIMITED if self.rate[direction] > 0 else READ_FREE
        try:
            chunk = sock.recv(size)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            pipe.read_end = True
            self.schedule(conn, pipe, RESET, 0)
            return
        if not chunk:
            pipe.read_end = True
            self.schedule(conn, pipe, EOF, 0)
            return
        if not conn.data:
            if direction == DOWN:
                conn.server_spoke = True
            elif conn.server_spoke:
                conn.server_spoke = False
                self.counts.round_trips += 1
        self.schedule(conn, pipe, chunk, len(chunk))

    def deliver_due(self, conn, now):
        for pipe in conn.pipes:
            if pipe.direction == UP and not conn.connected:
                continue
            while pipe.queue and pipe.queue[0][0] <= now:
                item = pipe.queue[0][1]
                if item is RESET:
                    self.drop(conn, "reset by the %s" %
                              ("client" if pipe.direction == UP else "server"))
                    return
                if item is EOF:
                    pipe.queue.popleft()
                    pipe.shut_after_out = True
                    continue
                if conn.data and self.cut_budget >= 0:
                    if self.cut_budget == 0:
                        break  # held until the cut
                    if len(item) > self.cut_budget:
                        pipe.pending -= len(item) - self.cut_budget
                        item = item[:self.cut_budget]
                    self.cut_budget -= len(item)
                pipe.queue.popleft()
                pipe.out += item
                conn.delivered[pipe.direction] += len(item)
                self.count_delivered(conn, pipe.direction, len(item))

    def count_delivered(self, conn, direction, size):
        if direction == UP:
            self.counts.up += size
            if conn.data:
                self.counts.data_up += size
        else:
            self.counts.down += size
            if conn.data:
                self.counts.data_down += size

    def write(self, conn, direction):
        pipe = conn.pipes[direction]
        sock = conn.socket_of(direction, sending=False)
        if pipe.out:
            try:
                sent = sock.send(pipe.out)
            except (BlockingIOError, InterruptedError):
                return
            except OSError:
                self.drop(conn, "the %s went away" %
                          ("server" if direction == UP else "client"))
                return
            del pipe.out[:sent]
            pipe.pending -= sent
        if not pipe.out and pipe.shut_after_out and not pipe.finished:
            pipe.finished = True
            try:
                sock.shutdown(socket.SHUT_WR)
            except OSError:
                pass

    # The loop

    def want(self, sock, mask, conn, role):
        current = self.masks.get(sock)
        if current == mask:
            return
        if mask == 0:
            if current is not None:
                self.selector.unregister(sock)
                del self.masks[sock]
            return
        if current is None:
            self.selector.register(sock, mask, (role, conn))
        else:
            self.selector.modify(sock, mask, (role, conn))
        self.masks[sock] = mask

    def next_wake(self, now):
        wake = None

        def sooner(t):
            nonlocal wake
            if t > now:
                wake = t if wake is None else min(wake, t)
            elif t > 0:
                wake = now

        if self.refuse_until > now:
            sooner(self.refuse_until)
        for d in (UP, DOWN):
            if self.rate[d] > 0:
                queue = max(QUEUE_MIN, self.rate[d] * QUEUE_SECONDS)
                gated_until = self.line_free[d] - queue / self.rate[d]
                if gated_until > now:
                    sooner(gated_until)
        if self.stalled_since is None:
            for conn in self.connections:
                for pipe in conn.pipes:
                    held = (pipe.direction == UP and not conn.connected) or (
                        conn.data and self.cut_budget == 0)
                    if pipe.queue and not held:
                        sooner(pipe.queue[0][0])
        return None if wake is None else max(0.0, wake - now)

    def step(self):
        now = time.monotonic()
        stalled = self.stalled_since is not None
        for conn in self.connections:
            if conn.closed:
                continue
            if conn.server is None and not stalled:
                self.start_connect(conn)
                if conn.closed:
                    continue
            if not stalled:
                self.deliver_due(conn, now)
                if not conn.closed:
                    for d in (UP, DOWN):
                        if conn.pipes[d].out or conn.pipes[d].shut_after_out:
                            if d == DOWN or conn.connected:
                                self.write(conn, d)
        if self.cut_budget == 0 and not stalled and all(
                not p.out for c in self.connections if c.data and not c.closed for p in c.pipes):
            self.cut_budget = self.cut_every
            log("cut after the data")
            self.cut_all("cut after the data")
        for conn in self.connections:
            if conn.closed:
                continue
            if all(p.finished for p in conn.pipes):
                self.close(conn)
                continue
            up, down = conn.pipes
            client_mask = 0
            if self.may_read(conn, up, now):
                client_mask |= selectors.EVENT_READ
            if down.out and not stalled:
                client_mask |= selectors.EVENT_WRITE
            server_mask = 0
            if conn.server is not None:
                if not conn.connected:
                    server_mask = selectors.EVENT_WRITE
                else:
                    if self.may_read(conn, down, now):
                        server_mask |= selectors.EVENT_READ
                    if up.out and not stalled:
                        server_mask |= selectors.EVENT_WRITE
            self.want(conn.client, client_mask, conn, "client")
            if conn.server is not None:
                self.want(conn.server, server_mask, conn, "server")
        self.connections = [c for c in self.connections if not c.closed]

        for key, events in self.selector.select(self.next_wake(time.monotonic())):
            role, what = key.data
            if role == "wake":
                try:
                    self.wake_read.recv(4096)
                except BlockingIOError:
                    pass
                self.run_commands()
            elif role == "accept":
                self.accept(key.fileobj, what)
            else:
                conn = what
                if conn.closed:
                    continue
                if role == "server" and not conn.connected:
                    self.finish_connect(conn)
                    continue
                towards = UP if role == "client" else DOWN
                if events & selectors.EVENT_READ:
                    self.read(conn, towards)
                if conn.closed:
                    continue
                if events & selectors.EVENT_WRITE:
                    self.write(conn, DOWN if role == "client" else UP)

    # Commands

    def post(self, line):
        with self.commands_lock:
            self.commands.append(line)
        self.wake_write.send(b"x")

    def run_commands(self):
        while True:
            with self.commands_lock:
                if not self.commands:
                    return
                line = self.commands.popleft()
            if line is None:
                log("end: " + self.counts.line(len(self.connections)))
                os._exit(0)
            try:
                answer = self.apply(line)
            except ValueError:
                answer = "ERR unreadable: " + line
            print(answer, flush=True)

    def apply(self, line):
        words = line.split()
        if not words:
            return "ERR empty"
        verb, args = words[0].lower(), words[1:]
        now = time.monotonic()
        if verb == "delay" and len(args) in (1, 2):
            ms = [float(a) for a in args]
            if min(ms) < 0:
                return "ERR a delay is never negative"
            self.delay = [ms[0] / 1000.0, ms[-1] / 1000.0]
        elif verb == "rate" and len(args) in (1, 2):
            mbit = [float(a) for a in args]
            if min(mbit) < 0:
                return "ERR a rate is never negative"
            self.rate = [mbit[0] * 1e6 / 8, mbit[-1] * 1e6 / 8]
            self.line_free = [now, now]
        elif verb in ("cut-after", "cut-every") and len(args) == 1:
            budget = int(args[0])
            if budget < -1 or (verb == "cut-every" and budget == 0):
                return "ERR %s takes a count of bytes, or -1" % verb
            self.cut_budget = budget
            self.cut_every = budget if verb == "cut-every" else -1
        elif verb == "cut" and not args:
            self.cut_all("cut by hand")
        elif verb == "refuse" and len(args) == 1:
            self.refuse_until = now + float(args[0])
        elif verb == "stall" and args in (["on"], ["off"]):
            if args[0] == "on" and self.stalled_since is None:
                self.stalled_since = now
            elif args[0] == "off" and self.stalled_since is not None:
                # What was on its way when the line froze arrives as late as
                # the stall lasted.
                shift = now - self.stalled_since
                for conn in self.connections:
                    for pipe in conn.pipes:
                        for item in pipe.queue:
                            item[0] += shift
                        pipe.last_due += shift
                self.line_free = [t + shift for t in self.line_free]
                self.stalled_since = None
        elif verb == "forward" and len(args) == 1:
            self.server_port = int(args[0])
        elif verb == "stats" and not args:
            return "OK " + self.counts.line(len(self.connections))
        elif verb == "reset" and not args:
            self.counts = Counts()
        else:
            return "ERR unknown command: " + line
        log("set " + line.strip())
        return "OK"

    def watch_stdin(self):
        for line in sys.stdin:
            self.post(line.strip())
        self.post(None)


def main():
    ap = argparse.ArgumentParser(description="A slow, narrow line that drops, for FTP tests.")
    ap.add_argument("--server", required=True,
                    help="the server's address and control port, e.g. 127.0.0.2:2121 "
                         "(the port may come later: \"forward PORT\")")
    ap.add_argument("--listen", default="127.0.0.1", help="the link's address (127.0.0.1)")
    ap.add_argument("--port", type=int,
                    help="the link's control port (default: the server's; 0: a free one)")
    group = ap.add_mutually_exclusive_group(required=True)
    group.add_argument("--passive-ports", help="the server's passive range, e.g. 62000-62049")
    group.add_argument("--passive-count", type=int,
                       help="take this many free ports as the passive range")
    ap.add_argument("--delay", type=float, default=0.0, help="one-way delay in ms, each way")
    ap.add_argument("--rate", type=float, default=0.0, help="Mbit/s each way (0: no limit)")
    args = ap.parse_args()
    if args.port is None and ":" not in args.server:
        args.port = 0

    link = Link(args)
    print("PASSIVE %d-%d" % link.passive_range, flush=True)
    print("PORT %d" % link.control_port, flush=True)
    log("listening on %s:%d and %d-%d, forwarding to %s" % (
        link.listen_host, link.control_port, link.passive_range[0], link.passive_range[1],
        link.server_host))
    threading.Thread(target=link.watch_stdin, daemon=True).start()
    try:
        while True:
            link.step()
    except KeyboardInterrupt:
        log("end: " + link.counts.line(len(link.connections)))


if __name__ == "__main__":
    main()
