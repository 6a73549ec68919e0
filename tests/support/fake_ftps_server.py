"""pyftpdlib with explicit TLS (AUTH TLS, PBSZ, PROT) for the FTPS tests of the client.

Serves --root for user "zev" (password "zev") on 127.0.0.1 and a free port with
the given certificate and key; prints "PORT <n>" once it listens and exits when
its standard input closes. Clear-text control and data connections are refused,
so a test passes only when both really run inside TLS.

With --bare-data-close every data connection ends with a plain TCP close and no
TLS close_notify, as a connection cut short by anything on the path looks to the
client; the server still answers 226 for a download it believes complete.

Behind the test link (test_link.py): --host, --passive-ports and --pasv-address
as in ftp_server.py.
"""

import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def watch_stdin():
    for _ in sys.stdin:
        pass
    os._exit(0)


class BareCloseDTPHandler(TLS_DTPHandler):
    def close(self):
        # Skips the TLS shutdown: the socket is closed under the TLS layer.
        self._ssl_established = False
        super().close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--bare-data-close", action="store_true")
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--passive-ports")
    ap.add_argument("--pasv-address")
    args = ap.parse_args()
    logging.basicConfig(level=logging.DEBUG, stream=sys.stderr, format="%(message)s")

    authorizer = DummyAuthorizer()
    authorizer.add_user("zev", "zev", os.path.abspath(args.root), perm="elradfmwMT")
    handler = TLS_FTPHandler
    handler.authorizer = authorizer
    handler.certfile = args.cert
    handler.keyfile = args.key
    handler.tls_control_required = True
    handler.tls_data_required = True
    if args.bare_data_close:
        handler.dtp_handler = BareCloseDTPHandler
    if args.passive_ports:
        low, high = (int(p) for p in args.passive_ports.split("-"))
        handler.passive_ports = range(low, high + 1)
    if args.pasv_address:
        handler.masquerade_address = args.pasv_address
    server = FTPServer((args.host, 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(timeout=0.5)


if __name__ == "__main__":
    main()
