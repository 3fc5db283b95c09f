"""The listening side the tests' fake servers share: a port on 127.0.0.1,
printed on the first line for the test to read, and a thread per connection."""
import socket
import threading


def serve_forever(handle, *arguments):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn, *arguments), daemon=True).start()
