#!/usr/bin/env python3
"""A TCP relay to a PostgreSQL server that loses the server's close: when the
server ends a session (a restart), the client is not told, as when the server
PC rebooted or the network was down meanwhile. The next bytes the client sends
on that session are answered with a reset, as the restarted server would.

  half_open_proxy.py SERVER_PORT

Prints the port it listens on (127.0.0.1), then relays until it is killed.
"""
import socket
import struct
import sys
import threading

from local_listener import serve_forever


def reset(conn):
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def relay(client, server_port):
    try:
        server = socket.create_connection(("127.0.0.1", server_port))
    except OSError:
        reset(client)
        return
    server_gone = threading.Event()

    def from_server():
        while True:
            try:
                data = server.recv(65536)
            except OSError:
                data = b""
            if not data:
                server_gone.set()  # the client keeps believing in its session
                return
            try:
                client.sendall(data)
            except OSError:
                return

    threading.Thread(target=from_server, daemon=True).start()
    while True:
        try:
            data = client.recv(65536)
        except OSError:
            data = b""
        if not data:
            server.close()
            client.close()
            return
        if server_gone.is_set():
            server.close()
            reset(client)
            return
        try:
            server.sendall(data)
        except OSError:
            reset(client)
            return


def main():
    server_port = int(sys.argv[1])
    serve_forever(relay, server_port)


if __name__ == "__main__":
    main()
