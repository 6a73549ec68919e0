"""Starts Linux test servers for test programs that run under Wine.

A Windows program cannot fork a Linux process, so the Windows build of the test
support asks this broker instead. It listens on 127.0.0.1, prints "PORT <n>"
once, and serves each connection like this:

    client: <token> LF, <argc> LF, argv[0] LF ... argv[argc-1] LF, <stderr file> LF
    then:   the connection carries the child's stdin (client to child) and
            stdout (child to client) until either side closes.

When the client closes, the child's stdin is closed and its process group is
killed; when the child closes its stdout, the client sees the end of the
stream. Only the programs named with --allow are started, and only for a
client that knows the token given in the environment variable
ZEV_TEST_BROKER_TOKEN. Paths on the Wine drive Z: ("Z:\\tmp\\x") are turned
into Linux paths ("/tmp/x"). The broker exits when its standard input closes.
"""

import argparse
import os
import re
import signal
import socket
import subprocess
import sys
import threading

WINE_ROOT_DRIVE = re.compile(r"^[Zz]:[\\/]")


def linux_path(text):
    if WINE_ROOT_DRIVE.match(text):
        return "/" + text[3:].replace("\\", "/")
    return text


def read_line(conn, pending, limit=65536):
    while b"\n" not in pending:
        chunk = conn.recv(4096)
        if not chunk or len(pending) > limit:
            raise ConnectionError("incomplete request")
        pending += chunk
    line, _, rest = pending.partition(b"\n")
    return line.decode("utf-8").rstrip("\r"), rest


def pump_output(child, conn):
    try:
        while True:
            data = child.stdout.read1(65536)
            if not data:
                break
            conn.sendall(data)
    except OSError:
        pass
    finally:
        try:
            conn.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def serve(conn, token, allowed):
    child = None
    try:
        pending = b""
        conn.settimeout(30)
        given, pending = read_line(conn, pending)
        if given != token:
            return
        argc_text, pending = read_line(conn, pending)
        argc = int(argc_text)
        if argc < 1 or argc > 256:
            return
        argv = []
        for _ in range(argc):
            arg, pending = read_line(conn, pending)
            argv.append(linux_path(arg))
        stderr_path, pending = read_line(conn, pending)
        if argv[0] not in allowed:
            sys.stderr.write("broker: refused to start %s\n" % argv[0])
            return
        conn.settimeout(None)
        with open(linux_path(stderr_path), "ab") as err:
            child = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=err, start_new_session=True)
        threading.Thread(target=pump_output, args=(child, conn), daemon=True).start()
        if pending:
            child.stdin.write(pending)
            child.stdin.flush()
        while True:
            data = conn.recv(65536)
            if not data:
                break
            child.stdin.write(data)
            child.stdin.flush()
    except (OSError, ValueError, ConnectionError, UnicodeDecodeError):
        pass
    finally:
        if child is not None:
            try:
                child.stdin.close()
            except OSError:
                pass
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except OSError:
                pass
            child.wait()
        conn.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--allow", action="append", default=[], help="a program that may be started")
    args = ap.parse_args()
    token = os.environ.get("ZEV_TEST_BROKER_TOKEN", "")
    if not token:
        sys.exit("ZEV_TEST_BROKER_TOKEN is not set")

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print("PORT %d" % listener.getsockname()[1], flush=True)

    def leave_with_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=leave_with_stdin, daemon=True).start()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, token, set(args.allow)), daemon=True).start()


if __name__ == "__main__":
    main()
