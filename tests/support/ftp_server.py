"""A small pyftpdlib server for the tests, on 127.0.0.1 (or --host) and a free port.

Prints "PORT <n>" once it listens. Behind the test link (test_link.py) it
listens on the link's server address, takes the link's passive ports and names
the link's address in PASV replies (--pasv-address). With --record FILE every command line it
receives is written to FILE (PASS without its argument) before it is handled,
so a test can tell what a client sent, whatever the log level. Exits when its standard input closes, so a
test that crashes never leaves it running. While it runs, lines on standard
input change its behaviour; each is acknowledged with "OK" (or "ERR <why>"):

    deny CMD              CMD answers 550 from now on
    allow CMD             undoes deny
    die-on CMD            the control connection is closed when CMD arrives
    live-on CMD           undoes die-on
    die-once-on CMD       like die-on, for the next CMD only
    die-once-after CMD    the next CMD is carried out, then the control connection is
                          closed before its reply goes out
    die-after-bytes N     RETR/STOR/APPE: both connections close after N bytes (-1: off)
    drip N                RETR/STOR/APPE move at most about N bytes a second (0: off)
    list-dots on|off      listings start with "." and ".." (LIST, MLSD and NLST)
    rename-replaces on|off  off: RNTO onto an existing name answers 550, as servers
                          on Windows do (on by default)
    size-fact on|off      off: MLSD and MLST give no size (on by default)
    slow CMD MS           CMD is answered MS milliseconds late (0: at once again); the
                          commands after it wait their turn, as on any server
    ahead on|refuse|drop  how a command is met that came before the reply to the one
                          before it (in the same read of the control connection):
                          carried out (on, the default), answered "503" and not carried
                          out (refuse), or passed over without a reply (drop), as
                          servers that empty their input when they reply do
    stall on|off          on: the whole server stops (no replies, no data, no new
                          sessions) until "stall off"; acknowledged once stopped
    hash-fault F          how HASH answers: off (the file's hash), lie (a hash
                          that is not the file's), garble (a hash cut short),
                          part (the hash of the file's first half, saying so)

With --hash the server hashes files: FEAT lists "HASH SHA-1*;SHA-256;MD5",
OPTS HASH chooses the algorithm of the session and HASH NAME answers
"213 SHA-256 0-SIZE HEX NAME".
"""

import argparse
import hashlib
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.ioloop import RetryError
from pyftpdlib.servers import FTPServer


class Faults:
    def __init__(self):
        self.lock = threading.Lock()
        self.deny = set()
        self.die_on = set()
        self.die_once_on = set()
        self.die_once_after = set()
        self.die_after_bytes = -1
        self.drip = 0
        self.list_dots = False
        self.rename_replaces = True
        self.size_fact = True
        self.hash_fault = "off"
        self.slow = {}
        self.ahead = "on"
        # "stall on" sets `stall_wanted`; the server's loop sets `loop_stopped`
        # while it waits.
        self.stall_change = threading.Condition()
        self.stall_wanted = False
        self.loop_stopped = False


FAULTS = Faults()
RECORD = None


def record(cmd, line):
    if RECORD is None:
        return
    if cmd == "PASS":
        line = "PASS ******"
    RECORD.write(line.replace("\r", "\\r").replace("\n", "\\n") + "\n")
    RECORD.flush()


def stall_point():
    """Run by the server's loop several times a second: while stalled, the loop
    waits here, so nothing of any session moves, as if the process were frozen."""
    with FAULTS.stall_change:
        if not FAULTS.stall_wanted:
            return
        FAULTS.loop_stopped = True
        FAULTS.stall_change.notify_all()
        FAULTS.stall_change.wait_for(lambda: not FAULTS.stall_wanted)
        FAULTS.loop_stopped = False
        FAULTS.stall_change.notify_all()


def stall(on):
    """Acknowledged only once the loop has stopped (or gone on): what the test
    does next meets the server in that state."""
    with FAULTS.stall_change:
        FAULTS.stall_wanted = on
        FAULTS.stall_change.notify_all()
        if FAULTS.stall_change.wait_for(lambda: FAULTS.loop_stopped == on, timeout=5):
            return "OK"
    return "ERR the server loop did not " + ("stop" if on else "go on")


def drop_session(handler):
    """Closes the data and control connections without a reply. The data side goes
    first: it closes the file, so once the client sees the control connection drop,
    an upload's partial file is complete on disk."""
    if handler._closed:
        return
    if handler.data_channel is not None:
        handler.data_channel.close()
    handler.close()


class FaultyDTPHandler(ThrottledDTPHandler):
    """Counts the bytes of a transfer and drops the session once the limit is
    reached; while dripping, moves a file's data a little at a time."""

    # The drip is read at every block, so it can start and stop mid-transfer.
    auto_sized_buffers = False

    def _transfer(self):
        # Listings go through here too; only file transfers die or drip. A RETR
        # on an already open data connection pushes its first block before the
        # command is recorded, so the file being sent marks a transfer as well.
        return self.cmd in ("RETR", "STOR", "APPE", "STOU") or (
            self.cmd is None and self.file_obj is not None)

    def _drip(self):
        with FAULTS.lock:
            rate = FAULTS.drip
        return rate if rate > 0 and self._transfer() else 0

    @property
    def read_limit(self):
        return self._drip()

    @property
    def write_limit(self):
        return self._drip()

    def _remaining(self):
        limit = FAULTS.die_after_bytes
        if limit < 0 or not self._transfer():
            return None
        return max(0, limit - self.tot_bytes_sent - self.tot_bytes_received)

    def _die_soon(self):
        if not getattr(self, "_dying", False):
            self._dying = True
            self.ioloop.call_later(0, drop_session, self.cmd_channel)

    def send(self, data):
        drip = self._drip()
        if drip:
            data = data[:drip]
        left = self._remaining()
        if left is None:
            return super().send(data)
        if left == 0:
            self._die_soon()
            return 0
        sent = super().send(data[:left])
        if sent >= left:
            self._die_soon()
        return sent

    def recv(self, buffer_size):
        drip = self._drip()
        if drip:
            buffer_size = min(buffer_size, drip)
        left = self._remaining()
        if left is None:
            return super().recv(buffer_size)
        if left == 0:
            self._die_soon()
            raise RetryError
        chunk = super().recv(min(buffer_size, left))
        if len(chunk) >= left:
            self._die_soon()
        return chunk


class DotsFS(AbstractedFS):
    """Many servers list "." and ".." in every folder; pyftpdlib never does."""

    def listdir(self, path):
        names = super().listdir(path)
        with FAULTS.lock:
            dots = FAULTS.list_dots
        return [".", ".."] + names if dots else names


def fold_path(root, path):
    """`path` with every name below `root` that does not exist as spelled
    replaced by an existing one of the same name in another letter case, as a
    server on Windows finds its files."""
    rel = os.path.relpath(path, root)
    if rel == "." or rel.startswith(".."):
        return path
    current = root
    for part in rel.split(os.sep):
        candidate = os.path.join(current, part)
        if not os.path.lexists(candidate) and os.path.isdir(current):
            wanted = part.upper()
            for name in sorted(os.listdir(current)):
                if name.upper() == wanted:
                    candidate = os.path.join(current, name)
                    break
        current = candidate
    return current


class CaseInsensitiveFS(DotsFS):
    """A file found by any spelling of its name; a new one keeps the spelling
    it was created with."""

    def ftp2fs(self, ftppath):
        return fold_path(self.root, super().ftp2fs(ftppath))


class TestHandler(FTPHandler):
    dtp_handler = FaultyDTPHandler
    abstracted_fs = DotsFS
    # sendfile() would bypass the byte counting of FaultyDTPHandler.
    use_sendfile = False

    def ftp_RNTO(self, path):
        with FAULTS.lock:
            replaces = FAULTS.rename_replaces
        if not replaces and self._rnfr and self.fs.lexists(path):
            self._rnfr = None
            self.respond("550 Cannot rename: the target exists.")
            return None
        return super().ftp_RNTO(path)

    def _without_size(self):
        with FAULTS.lock:
            keep = FAULTS.size_fact
        if not keep:
            self._current_facts = [f for f in self._current_facts if f != "size"]
        elif "size" not in self._current_facts:
            self._current_facts.append("size")

    hash_algorithm = "SHA-1"
    HASHES = {"SHA-256": "sha256", "SHA-1": "sha1", "MD5": "md5"}

    def ftp_FEAT(self, line):
        if "HASH" in self.proto_cmds:
            # The session's algorithm carries the star.
            self._extra_feats = [f for f in self._extra_feats if not f.startswith("HASH ")]
            self._extra_feats.append("HASH " + ";".join(
                a + ("*" if a == self.hash_algorithm else "") for a in ("SHA-1", "SHA-256", "MD5")))
        return super().ftp_FEAT(line)

    def ftp_OPTS(self, line):
        words = line.split()
        if len(words) == 2 and words[0].upper() == "HASH" and "HASH" in self.proto_cmds:
            algorithm = words[1].upper()
            if algorithm not in self.HASHES:
                self.respond("501 %s: Unsupported algorithm" % words[1])
                return None
            self.hash_algorithm = algorithm
            self.respond("200 " + algorithm)
            return None
        return super().ftp_OPTS(line)

    def ftp_HASH(self, path):
        # The name arrives as a path of the served folder, checked to lie within it.
        name = os.path.basename(path)
        if not self.fs.isfile(path):
            self.respond("550 %s: No such file." % name)
            return None
        with FAULTS.lock:
            fault = FAULTS.hash_fault
        size = os.path.getsize(path)
        if fault == "part":
            size //= 2
        digest = hashlib.new(self.HASHES[self.hash_algorithm])
        with open(path, "rb") as f:
            left = size
            while left > 0:
                block = f.read(min(left, 1 << 20))
                if not block:
                    break
                digest.update(block)
                left -= len(block)
        value = digest.hexdigest()
        if fault == "lie":
            value = ("1" if value[0] != "1" else "2") + value[1:]
        elif fault == "garble":
            value = value[:-3]
        self.respond("213 %s 0-%d %s %s" % (self.hash_algorithm, size, value, name))
        return None

    def ftp_MLSD(self, path):
        self._without_size()
        return super().ftp_MLSD(path)

    def ftp_MLST(self, path):
        self._without_size()
        return super().ftp_MLST(path)

    # Reads of the control connection, counted: a command line completed in
    # the same read as the one before it came before that one's reply.
    _reads = 0
    _last_line_read = -1
    # While a slow command waits for its reply, the lines after it.
    _held = None

    def handle_read(self):
        self._reads += 1
        super().handle_read()

    def found_terminator(self):
        self._came_ahead = self._reads == self._last_line_read
        self._last_line_read = self._reads
        super().found_terminator()

    def pre_process_command(self, line, cmd, arg):
        # Every command line comes here, also those the server does not know.
        record(cmd, line)
        if getattr(self, "_came_ahead", False):
            with FAULTS.lock:
                ahead = FAULTS.ahead
            if ahead == "drop":
                self.log("passing over a command sent ahead: " + cmd)
                return
            if ahead == "refuse":
                self.respond("503 Bad sequence of commands: wait for the reply.")
                return
        self.take(line, cmd, arg)

    def take(self, line, cmd, arg):
        if self._held is not None:
            self._held.append((line, cmd, arg))
            return
        with FAULTS.lock:
            late = FAULTS.slow.get(cmd, 0)
        if late > 0:
            # A server that takes its time: other sessions and transfers go
            # on, the commands after this one wait for its reply.
            self._held = []

            def later():
                if self._closed:
                    return
                self.process_late(line, cmd, arg)
                held, self._held = self._held, None
                for i, item in enumerate(held):
                    if self._held is not None:  # another slow one among them
                        self._held.extend(held[i:])
                        break
                    self.take(*item)
            self.ioloop.call_later(late / 1000.0, later)
            return
        self.process_late(line, cmd, arg)

    def respond(self, resp, *args, **kwargs):
        if getattr(self, "_drop_before_reply", False):
            self._drop_before_reply = False
            self.log("dropping the session before the reply")
            drop_session(self)
            return None
        return super().respond(resp, *args, **kwargs)

    def process_late(self, line, cmd, arg):
        with FAULTS.lock:
            die = cmd in FAULTS.die_on or cmd in FAULTS.die_once_on
            FAULTS.die_once_on.discard(cmd)
            deny = cmd in FAULTS.deny
            self._drop_before_reply = cmd in FAULTS.die_once_after
            FAULTS.die_once_after.discard(cmd)
        if die:
            self.log("dropping the session on " + cmd)
            drop_session(self)
            return
        if deny:
            self.respond("550 %s refused by the test server." % cmd)
            return
        super().pre_process_command(line, cmd, arg)


def parse_user(text, root):
    parts = text.split(":", 2)
    if len(parts) < 2:
        raise argparse.ArgumentTypeError("--user NAME:PASSWORD[:HOMEDIR]")
    home = root
    if len(parts) == 3 and parts[2]:
        home = parts[2] if os.path.isabs(parts[2]) else os.path.join(root, parts[2])
    return parts[0], parts[1], home


def apply(line):
    words = line.split()
    if not words:
        return "ERR empty"
    verb = words[0].lower()
    arg = words[1] if len(words) > 1 else ""
    if verb == "stall" and arg in ("on", "off"):
        return stall(arg == "on")
    with FAULTS.lock:
        if verb == "deny" and arg:
            FAULTS.deny.add(arg.upper())
        elif verb == "allow" and arg:
            FAULTS.deny.discard(arg.upper())
        elif verb == "die-on" and arg:
            FAULTS.die_on.add(arg.upper())
        elif verb == "live-on" and arg:
            FAULTS.die_on.discard(arg.upper())
        elif verb == "die-once-on" and arg:
            FAULTS.die_once_on.add(arg.upper())
        elif verb == "die-once-after" and arg:
            FAULTS.die_once_after.add(arg.upper())
        elif verb == "list-dots" and arg in ("on", "off"):
            FAULTS.list_dots = arg == "on"
        elif verb == "rename-replaces" and arg in ("on", "off"):
            FAULTS.rename_replaces = arg == "on"
        elif verb == "size-fact" and arg in ("on", "off"):
            FAULTS.size_fact = arg == "on"
        elif verb == "ahead" and arg in ("on", "refuse", "drop"):
            FAULTS.ahead = arg
        elif verb == "hash-fault" and arg in ("off", "lie", "garble", "part"):
            FAULTS.hash_fault = arg
        elif verb == "slow" and arg and len(words) > 2 and words[2].isdigit():
            FAULTS.slow[arg.upper()] = int(words[2])
        elif verb == "drip" and arg.isdigit():
            FAULTS.drip = int(arg)
        elif verb == "die-after-bytes" and arg.lstrip("-").isdigit():
            FAULTS.die_after_bytes = int(arg)
        else:
            return "ERR unknown command: " + line
    return "OK"


def watch_stdin():
    for line in sys.stdin:
        print(apply(line.strip()), flush=True)
    # The test that started us is gone (or done): leave at once.
    os._exit(0)


def main():
    global RECORD
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", action="append", default=[])
    ap.add_argument("--passive-ports")
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--pasv-address")
    ap.add_argument("--no-mlsd", action="store_true")
    ap.add_argument("--hash", action="store_true")
    ap.add_argument("--deny", action="append", default=[])
    ap.add_argument("--die-on", action="append", default=[])
    ap.add_argument("--die-after-bytes", type=int, default=-1)
    ap.add_argument("--list-dots", action="store_true")
    ap.add_argument("--ahead", choices=("on", "refuse", "drop"), default="on")
    ap.add_argument("--case-insensitive", action="store_true")
    ap.add_argument("--log-level", default="INFO")
    ap.add_argument("--record")
    ap.add_argument("--max-cons-per-ip", type=int, default=0)
    args = ap.parse_args()

    logging.basicConfig(level=getattr(logging, args.log_level.upper(), logging.INFO),
                        stream=sys.stderr, format="%(asctime)s %(message)s")

    if args.record:
        RECORD = open(args.record, "w", encoding="utf-8", errors="replace")

    root = os.path.abspath(args.root)
    authorizer = DummyAuthorizer()
    for text in args.user or ["zev:zev"]:
        name, password, home = parse_user(text, root)
        authorizer.add_user(name, password, home, perm="elradfmwMT")

    FAULTS.deny.update(c.upper() for c in args.deny)
    FAULTS.die_on.update(c.upper() for c in args.die_on)
    FAULTS.die_after_bytes = args.die_after_bytes
    FAULTS.list_dots = args.list_dots
    FAULTS.ahead = args.ahead

    handler = TestHandler
    if args.case_insensitive:
        handler.abstracted_fs = CaseInsensitiveFS
    handler.authorizer = authorizer
    handler.banner = "ZEV test server ready."
    if args.passive_ports:
        low, high = (int(p) for p in args.passive_ports.split("-"))
        handler.passive_ports = range(low, high + 1)
    if args.pasv_address:
        handler.masquerade_address = args.pasv_address
    if args.no_mlsd:
        cmds = dict(FTPHandler.proto_cmds)
        cmds.pop("MLSD", None)
        cmds.pop("MLST", None)
        handler.proto_cmds = cmds
    if args.hash:
        cmds = dict(handler.proto_cmds)
        cmds["HASH"] = dict(perm="r", auth=True, arg=True,
                            help="Syntax: HASH <SP> file-name (file's hash).")
        handler.proto_cmds = cmds

    server = FTPServer((args.host, 0), handler)
    server.max_cons = 64
    # Sessions from one address at once (0: no limit); one more is refused
    # with 421 at the greeting.
    server.max_cons_per_ip = args.max_cons_per_ip
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.ioloop.call_every(0.05, stall_point)
    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(timeout=0.5)


if __name__ == "__main__":
    main()
