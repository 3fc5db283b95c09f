#!/usr/bin/env python3
"""A server that speaks just enough of PostgreSQL's start-up to ask every client
for its password in clear text, refusing SSL, and refuses whatever it gets.

  cleartext_server.py RECEIVED_FILE

Prints the port it listens on (127.0.0.1), then serves until it is killed.
Every password received is appended to RECEIVED_FILE, one per line.
"""
import struct
import sys

from local_listener import serve_forever

SSL_REQUEST = 80877103
GSSENC_REQUEST = 80877104
CLEARTEXT_REQUEST = struct.pack("!cII", b"R", 8, 3)


def receive(conn, size):
    data = b""
    while len(data) < size:
        part = conn.recv(size - len(data))
        if not part:
            raise EOFError
        data += part
    return data


def error(conn, text):
    fields = b"SFATAL\0C28P01\0M" + text.encode() + b"\0\0"
    conn.sendall(b"E" + struct.pack("!I", len(fields) + 4) + fields)


def serve(conn, received):
    with conn:
        try:
            while True:
                length, code = struct.unpack("!II", receive(conn, 8))
                receive(conn, length - 8)
                if code not in (SSL_REQUEST, GSSENC_REQUEST):
                    break
                conn.sendall(b"N")
            conn.sendall(CLEARTEXT_REQUEST)
            kind = receive(conn, 1)
            (length,) = struct.unpack("!I", receive(conn, 4))
            body = receive(conn, length - 4)
            if kind == b"p":
                with open(received, "a", encoding="utf-8") as f:
                    f.write(body.rstrip(b"\0").decode("utf-8", "replace") + "\n")
            error(conn, "password authentication failed")
        except (EOFError, OSError):
            pass


def main():
    received = sys.argv[1]
    open(received, "a").close()
    serve_forever(serve, received)


if __name__ == "__main__":
    main()
