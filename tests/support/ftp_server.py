"""A real FTP server for the tests: pyftpdlib on 127.0.0.1 (or --host) and a port the system picks.

It writes the port to --ready once it listens, and every command line it receives (the password
masked) to --transcript, one line each, as it arrives. --misbehave makes it break the rules in one
scripted way (see MISBEHAVIOUR).
"""
import argparse
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.log import logger
from pyftpdlib.servers import FTPServer


ENDLESS_CHUNK = b"x" * 65536

STOR_REPLIES = {
    "stor-150-451": "451 Requested action aborted. Local error in processing.",
    "stor-150-552": "552 Exceeded storage allocation.",
    "transfer-421": "421 Service not available, closing control connection.",
}

MISBEHAVIOUR = {
    "": "none",
    "greet-120": "greets with 120 (ready in minutes) before the 220",
    "stor-150-451": "accepts STOR with 150, takes the data, then refuses it with 451",
    "stor-150-552": "accepts STOR with 150, takes the data, then refuses it with 552",
    "stor-421": "answers STOR with 421 and closes the connection",
    "transfer-421": "accepts STOR with 150, takes the data, then sends 421 and closes the connection",
    "endless-greeting": "greets with a line that never ends",
    "endless-pwd": "answers PWD with a line that never ends",
    "endless-multiline": "answers PWD with a multi-line reply that never ends",
    "no-epsv": "refuses EPSV with 502; PASV names 127.0.0.1 whatever the connection",
    "passive-421": "answers the PASV or EPSV commands counted in --fault-at with 421 Timeout. and closes",
    "passive-close": "closes the control connection, without a reply, on the PASV or EPSV commands counted"
                     " in --fault-at",
    "idle-flood": "after a session's first confirmed upload, sends short unsolicited replies for as long as the"
                  " connection lasts",
    "quit-silent": "takes QUIT and never answers it; the connection stays open",
    "quit-flood": "answers QUIT with short replies, never 221, for as long as the connection lasts",
}

FLOOD_BATCH = 64  # lines handed to the socket per producer call


class TranscriptHandler(FTPHandler):
    transcript_path = None
    misbehave = ""
    fault_at = frozenset()  # ordinals of the passive-mode commands the server receives, from 1
    passive_count = 0       # over the server's life, across sessions
    flooding = False

    def pre_process_command(self, line, cmd, arg):
        shown = "PASS ****" if cmd == "PASS" else line
        with open(self.transcript_path, "a", encoding="utf-8") as out:
            out.write(shown + "\n")
        return super().pre_process_command(line, cmd, arg)

    def handle(self):
        if self.misbehave == "greet-120":
            self.push("120 Service ready in 1 minutes.\r\n")
        if self.misbehave == "endless-greeting":
            self.push("220 ")
            self._flood(b"")
            return
        super().handle()

    # Sends chunks for as long as the peer takes them, never a line end. A client that reads without a
    # bound makes this fill its memory.
    def _flood(self, prefix):
        def chunks():
            if prefix:
                yield prefix
            while self.connected:
                yield ENDLESS_CHUNK
        self.push_with_producer(_Producer(chunks()))

    def ftp_PWD(self, line):
        if self.misbehave == "endless-pwd":
            self._flood(b"257 \"/")
            return
        if self.misbehave == "endless-multiline":
            def lines():
                while self.connected:
                    yield b"257-" + b"y" * 1000 + b"\r\n"
            self.push_with_producer(_Producer(lines()))
            return
        return super().ftp_PWD(line)

    # The 226 that confirms a received upload becomes the scripted failure; the data has been read by
    # then, so the client sees the refusal on the control connection alone.
    def respond(self, resp, logfun=logger.debug):
        replacement = STOR_REPLIES.get(self.misbehave)
        if replacement and resp.startswith("226 Transfer"):
            super().respond(replacement, logfun)
            if replacement.startswith("421"):
                self.close_when_done()
            return
        super().respond(resp, logfun)
        if self.misbehave == "idle-flood" and resp.startswith("226 Transfer") and not self.flooding:
            self.flooding = True
            self._flood_lines(b"200 Idle")

    # Short replies nobody asked for ("<text> <n>"), as fast as the peer reads them.
    def _flood_lines(self, text):
        def batches():
            n = 0
            while self.connected:
                yield b"".join(b"%s %d\r\n" % (text, n + i) for i in range(FLOOD_BATCH))
                n += FLOOD_BATCH
        self.push_with_producer(_Producer(batches()))

    def ftp_QUIT(self, line):
        if self.misbehave == "quit-silent":
            return
        if self.misbehave == "quit-flood":
            self._flood_lines(b"200 Still here")
            return
        return super().ftp_QUIT(line)

    # A passive-mode command counted in --fault-at meets the scripted end of the session: the server's
    # idle timeout crossing the client's next upload.
    def _passive_fault(self):
        TranscriptHandler.passive_count += 1
        if TranscriptHandler.passive_count not in self.fault_at:
            return False
        if self.misbehave == "passive-421":
            self.respond("421 Timeout.")
            self.close_when_done()
            return True
        if self.misbehave == "passive-close":
            self.close()
            return True
        return False

    def ftp_PASV(self, line):
        if self._passive_fault():
            return
        return super().ftp_PASV(line)

    def ftp_STOR(self, file, mode="w"):
        if self.misbehave == "stor-421":
            self.respond("421 Service not available, closing control connection.")
            self.close_when_done()
            return
        return super().ftp_STOR(file, mode)

    def ftp_EPSV(self, line):
        if self._passive_fault():
            return
        if self.misbehave == "no-epsv":
            self.respond("502 Command not implemented.")
            return
        return super().ftp_EPSV(line)


class _Producer:
    def __init__(self, iterator):
        self.iterator = iterator

    def more(self):
        return next(self.iterator, b"")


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
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--misbehave", default="", choices=sorted(MISBEHAVIOUR))
    p.add_argument("--fault-at", default="2", help="comma-separated ordinals of the passive commands"
                   " a passive-* misbehaviour hits")
    a = p.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.home, perm=a.perm)

    handler = TranscriptHandler
    handler.transcript_path = a.transcript
    handler.authorizer = authorizer
    handler.timeout = a.idle_timeout
    handler.auth_failed_timeout = 0.05  # keeps refused-login cases quick
    handler.misbehave = a.misbehave
    handler.fault_at = frozenset(int(n) for n in a.fault_at.split(",") if n)
    if a.misbehave == "no-epsv":
        handler.masquerade_address = "127.0.0.1"
    if a.banner is not None:
        handler.banner = a.banner
    if a.read_limit > 0:
        dtp = ThrottledDTPHandler
        dtp.read_limit = a.read_limit
        handler.dtp_handler = dtp

    open(a.transcript, "w").close()
    server = FTPServer((a.host, 0), handler)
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
