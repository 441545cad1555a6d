"""SMTP peers for the send tests, on 127.0.0.1 only, each ending by itself.

  smtp_peer.py sink DIR [CERT [TLS]]
                                   aiosmtpd; every message goes to DIR as N.eml and N.json. With
                                   CERT it offers STARTTLS; TLS "login" asks for the login
                                   user/secret over STARTTLS, "implicit-login" over TLS from the
                                   first byte
  smtp_peer.py fault MODE LOGFILE  a scripted server that fails in one way; logs what it hears
  smtp_peer.py refuse_at STEP REPLY LOGFILE
                                   a scripted server that answers REPLY (LF between the lines
                                   of a reply of several) at STEP: greeting, mail, rcpt (each),
                                   rcpt2 (the second only) or data_end; logs what it hears
  smtp_peer.py read FILE           prints a received message, decoded, as JSON

A server prints its port on the first line of its output, then serves until its standard input
closes or its lifetime (KORINTO_PEER_LIFETIME seconds, default 60) runs out.
"""
import asyncio
import json
import os
import re
import socket
import ssl
import sys
import threading
import time


def end_by_itself():
    lifetime = float(os.environ.get("KORINTO_PEER_LIFETIME", "60"))
    threading.Timer(lifetime, lambda: os._exit(0)).start()

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()


def sink(folder, tls_cert=None, tls=None):
    from aiosmtpd.smtp import SMTP, AuthResult

    class Handler:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Handler.count += 1
            base = os.path.join(folder, str(Handler.count))
            with open(base + ".tmp", "wb") as f:
                f.write(envelope.content)
            with open(base + ".json", "w") as f:
                json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                           "ehlo": session.host_name}, f)
            os.rename(base + ".tmp", base + ".eml")
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = auth_data.login == b"user" and auth_data.password == b"secret"
        return AuthResult(success=ok, handled=False)

    context = None
    if tls_cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(tls_cert)
    options = {}
    if tls in ("login", "implicit-login"):
        options = dict(authenticator=authenticator, auth_required=True,
                       auth_require_tls=True)
    implicit = tls == "implicit-login"
    if implicit:
        # The whole connection is TLS; aiosmtpd only counts STARTTLS as TLS.
        options["auth_require_tls"] = False
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(Handler(), hostname="localhost",
                     tls_context=None if implicit else context, **options),
        "127.0.0.1", 0, ssl=context if implicit else None))
    print(server.sockets[0].getsockname()[1], flush=True)
    end_by_itself()
    loop.run_forever()


def fault(mode, logfile, refuse_step=None, refusal=None):
    log = open(logfile, "a", buffering=1)

    def refused_at(step):
        return refusal.replace("\n", "\r\n") if refuse_step == step else None

    async def reply(writer, text):
        writer.write(text.encode() + b"\r\n")
        await writer.drain()

    async def session(reader, writer):
        log.write("connect\n")
        if mode == "silent":
            await asyncio.sleep(3600)
            return
        if mode == "greeting_after_20s":
            await asyncio.sleep(20)
        await reply(writer, refused_at("greeting") or "220 fault ESMTP")
        recipients = 0
        while True:
            line = await reader.readline()
            if not line:
                return
            log.write(line.decode("latin-1"))
            verb = line[:4].upper()
            if verb in (b"EHLO", b"HELO"):
                if mode == "starttls454":
                    await reply(writer, "250-fault\r\n250 STARTTLS")
                elif mode == "login_without_starttls":
                    await reply(writer, "250-fault\r\n250 AUTH PLAIN LOGIN")
                else:
                    await reply(writer, "250 fault")
            elif line.upper().startswith(b"STARTTLS"):
                await reply(writer, "454 TLS not available due to temporary reason")
            elif verb == b"MAIL":
                if mode == "silent_after_mail":
                    await asyncio.sleep(3600)
                await reply(writer, refused_at("mail") or
                            ("451 try again later" if mode == "mail451" else "250 ok"))
            elif verb == b"RCPT":
                recipients += 1
                refused = mode == "rcpt550" or (mode == "second_rcpt550" and recipients == 2)
                await reply(writer, refused_at("rcpt") or
                            (recipients == 2 and refused_at("rcpt2")) or
                            ("550 no such user" if refused else "250 ok"))
            elif verb == b"DATA":
                await reply(writer, "354 go ahead")
                while True:
                    data = await reader.readline()
                    if not data:
                        return
                    if mode == "drop":
                        writer.transport.abort()
                        return
                    if data == b".\r\n":
                        break
                if mode == "silent_after_data":
                    await asyncio.sleep(3600)
                await reply(writer, refused_at("data_end") or
                            ("554 rejected" if mode == "data554" else "250 queued"))
            elif verb == b"QUIT":
                await reply(writer, "221 bye")
                writer.close()
                return
            else:
                await reply(writer, "250 ok")

    if mode == "slow_implicit_tls":
        # TLS from the first byte, on threads of its own so the client's hello waits in the
        # kernel while the handshake is held back; the greeting is held back after it too.
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                             "trusted_localhost.pem"))

        def slow_tls_session(connection):
            log.write("connect\n")
            time.sleep(1.5)
            with context.wrap_socket(connection, server_side=True) as tls:
                time.sleep(1.5)
                lines = tls.makefile("rb")

                def say(text):
                    tls.sendall(text.encode() + b"\r\n")

                say("220 fault ESMTP")
                for line in lines:
                    log.write(line.decode("latin-1"))
                    verb = line[:4].upper()
                    if verb == b"DATA":
                        say("354 go ahead")
                        for data in lines:
                            if data == b".\r\n":
                                break
                        say("250 queued")
                    elif verb == b"QUIT":
                        say("221 bye")
                        return
                    else:
                        say("250 ok")

        listener = socket.create_server(("127.0.0.1", 0))
        print(listener.getsockname()[1], flush=True)
        end_by_itself()
        while True:
            connection, _ = listener.accept()
            threading.Thread(target=slow_tls_session, args=(connection,), daemon=True).start()
    if mode == "refuse":
        # Bound but not listening: every connection attempt is refused.
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        print(s.getsockname()[1], flush=True)
        end_by_itself()
        threading.Event().wait()
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(asyncio.start_server(session, "127.0.0.1", 0))
    print(server.sockets[0].getsockname()[1], flush=True)
    end_by_itself()
    loop.run_forever()


def read(path):
    import email
    import email.header
    import email.policy

    raw = open(path, "rb").read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    head = raw.split(b"\r\n\r\n", 1)[0].decode("ascii", "replace")

    def raw_field(name):
        m = re.search(r"^" + name + r":([^\r\n]*(?:\r\n[ \t][^\r\n]*)*)", head, re.M | re.I)
        return m.group(0) if m else None

    def words(field):
        out = []
        for w in re.findall(r"=\?[^?]+\?[bB]\?[^?]*\?=", field or ""):
            (data, charset), = email.header.decode_header(w)
            try:
                text = data.decode(charset, "strict")
                # self-contained: the last escape sequence returns to ASCII
                ok = data.rfind(b"\x1b") == data.rfind(b"\x1b(B")
            except Exception:
                text, ok = "", False
            out.append({"length": len(w), "ok": ok, "text": text})
        return out

    sender = msg["From"].addresses[0]
    # The display name by RFC 2047's own rule: the policy's phrase parser keeps the folding
    # blank between two encoded words as a space.
    from_field = raw_field("From")[len("From:"):]
    phrase = from_field[:from_field.rfind("<")] if "<" in from_field else ""
    display_name = str(email.header.make_header(email.header.decode_header(phrase))).strip()
    body = msg.get_content()
    print(json.dumps({
        "from_name": display_name,
        "from_address": sender.addr_spec,
        "subject": str(msg["Subject"]),
        "body": body.replace("\r\n", "\n"),
        "headers": list(msg.keys()),
        "content_type": msg.get_content_type() + ";" + msg.get_content_charset(""),
        "transfer_encoding": str(msg.get("Content-Transfer-Encoding", "")),
        "bare_line_break": re.search(rb"\r(?!\n)|(?<!\r)\n", raw) is not None,
        "longest_header_line": max(len(l) for l in head.split("\r\n")),
        "subject_field": raw_field("Subject"),
        "subject_words": words(raw_field("Subject")),
        "from_words": words(raw_field("From")),
    }, ensure_ascii=False))


if __name__ == "__main__":
    if sys.argv[1] == "sink":
        sink(*sys.argv[2:5])
    elif sys.argv[1] == "fault":
        fault(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "refuse_at":
        fault("refuse_at", sys.argv[4], sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "read":
        read(sys.argv[2])
