"""A stand-in for the host's statistics window, for the tests: every window
and every call on it is recorded in `calls` as (name, args)."""

calls = []


class LiveGraph:
    def __init__(self, *args):
        calls.append(("LiveGraph", args))

    def update_graph(self, *args):
        calls.append(("update_graph", args))

    def keep_alive(self, *args):
        calls.append(("keep_alive", args))

    def run(self, *args):
        calls.append(("run", args))
