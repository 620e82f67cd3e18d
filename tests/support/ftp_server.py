"""A real FTP server for the tests: pyftpdlib on 127.0.0.1 and a port the system picks.

It writes the port to --ready once it listens, and every command line it receives (the password
masked) to --transcript, one line each, as it arrives.
"""
import argparse
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class TranscriptHandler(FTPHandler):
    transcript_path = None

    def pre_process_command(self, line, cmd, arg):
        shown = "PASS ****" if cmd == "PASS" else line
        with open(self.transcript_path, "a", encoding="utf-8") as out:
            out.write(shown + "\n")
        return super().pre_process_command(line, cmd, arg)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--home", required=True)
    p.add_argument("--user", default="cam")
    p.add_argument("--password", default="secret")
    p.add_argument("--perm", default="elradfmw")
    p.add_argument("--idle-timeout", type=float, default=300)
    p.add_argument("--read-limit", type=int, default=0, help="upload bytes per second, 0 unthrottled")
    p.add_argument("--banner", default=None)
    p.add_argument("--transcript", required=True)
    p.add_argument("--ready", required=True)
    a = p.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.home, perm=a.perm)

    handler = TranscriptHandler
    handler.transcript_path = a.transcript
    handler.authorizer = authorizer
    handler.timeout = a.idle_timeout
    handler.auth_failed_timeout = 0.05  # keeps refused-login cases quick
    if a.banner is not None:
        handler.banner = a.banner
    if a.read_limit > 0:
        dtp = ThrottledDTPHandler
        dtp.read_limit = a.read_limit
        handler.dtp_handler = dtp

    open(a.transcript, "w").close()
    server = FTPServer(("127.0.0.1", 0), handler)
    port = server.socket.getsockname()[1]
    tmp = a.ready + ".tmp"
    with open(tmp, "w") as out:
        out.write("%d\n" % port)
    os.replace(tmp, a.ready)  # the fixture never sees a half-written port
    sys.stdout.flush()
    # A bounded poll, so the idle timeouts fire even when no socket has anything to say.
    server.serve_forever(timeout=0.1, handle_exit=True)


if __name__ == "__main__":
    main()
