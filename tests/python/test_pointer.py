"""The machine's pointer: the real X pointer through XTest, on an Xvfb
screen, read back through Xlib; and a clear error where there is no
display."""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import time

import pytest

from conftest import FAKES, MODULE_DIR


def run_python(code, display):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(FAKES), MODULE_DIR]))
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                          timeout=60)


def test_without_a_display_a_pointer_operation_fails_clearly():
    result = run_python(
        "import Orvanta\n"
        "Orvanta.is_street_moved('BCGame', 'Other table', 1, 5)\n"  # moves nothing: no error
        "try:\n"
        "    Orvanta.move_street('Shuffle', 'Instant Roulette', 1, 5)\n"
        "except RuntimeError as error:\n"
        "    print(error)\n", display=None)
    assert result.returncode == 0, result.stderr
    assert "DISPLAY is not set" in result.stdout


class XPointer:
    """Reads and places the X pointer through Xlib, independently of the
    module."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [
            ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        self.root = self.x11.XDefaultRootWindow(self.display) if self.display else 0

    def place(self, x, y):
        self.x11.XWarpPointer(self.display, 0, self.root, 0, 0, 0, 0, x, y)
        self.x11.XSync(self.display, 0)

    def position(self):
        root_x, root_y, other = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        window, mask = ctypes.c_ulong(), ctypes.c_uint()
        self.x11.XQueryPointer(self.display, self.root, ctypes.byref(window), ctypes.byref(window),
                               ctypes.byref(root_x), ctypes.byref(root_y), ctypes.byref(other),
                               ctypes.byref(other), ctypes.byref(mask))
        return root_x.value, root_y.value

    def close(self):
        self.x11.XCloseDisplay(self.display)


@pytest.fixture(params=[(1366, 768), (1920, 1080)], ids=["1366x768", "1920x1080"])
def xvfb(request):
    if not shutil.which("Xvfb") or not ctypes.util.find_library("X11"):
        pytest.skip("Xvfb and libX11 are needed (Debian: xvfb)")
    width, height = request.param
    display = f":{90 + os.getpid() % 100}"
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", f"{width}x{height}x24",
                               "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    for _ in range(200):
        pointer = XPointer(display)
        if pointer.display:
            break
        time.sleep(0.05)
    else:
        server.kill()
        pytest.fail("Xvfb did not start")
    yield display, pointer, (width, height)
    pointer.close()
    server.terminate()
    server.wait()


def test_move_street_drives_the_real_pointer(xvfb):
    display, pointer, (width, height) = xvfb
    pointer.place(5, 7)
    result = run_python("import Orvanta\n"
                        "Orvanta.is_street_moved('Shuffle', 'Instant Roulette', 1, 5)\n",
                        display)
    assert result.returncode == 0, result.stderr
    assert pointer.position() == (5, 7)  # the companion moves nothing

    # The library's waits on the virtual clock; the drag itself is the real
    # pointer's half-second movement.
    result = run_python("import Orvanta\n"
                        "Orvanta._testing.use_virtual_clock()\n"
                        "Orvanta.move_street('Shuffle', 'Instant Roulette', 2, 3)\n", display)
    assert result.returncode == 0, result.stderr
    assert pointer.position() == (width // 2, height // 2)  # back in the middle after the drag

    pointer.place(5, 7)
    result = run_python("import Orvanta\n"
                        "Orvanta.move_street('BCGame', 'Somewhere else', 2, 3)\n", display)
    assert result.returncode == 0, result.stderr
    assert pointer.position() == (5, 7)  # not a drag table: nothing moves
