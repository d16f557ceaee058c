"""pip install as a user runs it, offline, into fresh virtual environments:

    venv_install.py WORK_DIR LIBRARY READ_LIBRARY GS1_LIBRARY

1. the sources (pip install --no-build-isolation), the libraries named by the
   environment variables;
2. the wheel make_wheel.py builds from the given libraries, with no variable set and
   nothing on the loader's path: the wheel's own libraries must be the ones loaded;
   then pip uninstall takes them away again.

In each, a GS1 symbol and an ECI 26 symbol are written and read back from a numpy array
and from a PNG file. Run by ctest with Debian's Python (venv, pip, setuptools, wheel,
numpy and Pillow from its packages: the environments see them through
--system-site-packages). Exit 0 when all holds."""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE_SOURCE = os.path.dirname(HERE)

CHECK = r'''
import os, sys
import numpy
import kvcodeone
prefix = os.path.realpath(sys.prefix)
assert os.path.realpath(kvcodeone.__file__).startswith(prefix + os.sep), kvcodeone.__file__
assert kvcodeone.__version__ == "%(version)s", kvcodeone.__version__
gs1 = kvcodeone.write("[01]09501101530003[10]AB-123", gs1=True)
found = kvcodeone.read(numpy.asarray(gs1))
assert [(s.gs1, s.message, s.text) for s in found] == [
    (True, b"0109501101530003" b"10AB-123", "(01)09501101530003(10)AB-123")], found
eci = kvcodeone.write("café", eci=26, scale=6)
eci.save("eci.png")
found = kvcodeone.read("eci.png")
assert [(s.eci, s.text) for s in found] == [([(26, "café".encode())], "café")], found
libraries = [kvcodeone._native.library(kind)._name for kind in ("write", "read", "gs1")]
if os.environ.get("EXPECT_LIBRARIES_INSIDE"):
    for path in libraries:
        assert os.path.realpath(path).startswith(prefix + os.sep), path
print("works from", os.path.dirname(kvcodeone.__file__), "with", " ".join(libraries))
'''


def run(command, env=None, cwd=None):
    result = subprocess.run(command, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            universal_newlines=True, timeout=240)
    if result.returncode != 0:
        sys.exit("venv install test: %s failed (%d):\n%s" % (" ".join(command), result.returncode, result.stdout))
    return result.stdout


def offline_env(**changes):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("KVCODEONE_", "PIP_")) and k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PYTHONDONTWRITEBYTECODE="1")
    env.update(changes)
    return env


def fresh_venv(path):
    run([sys.executable, "-m", "venv", "--system-site-packages", path])
    return os.path.join(path, "bin", "python")


def version():
    scope = {}
    with open(os.path.join(PACKAGE_SOURCE, "kvcodeone", "_version.py"), encoding="utf-8") as f:
        exec(f.read(), scope)
    return scope["__version__"]


def main(work, library, read_library, gs1_library):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    check = CHECK % {"version": version()}

    # 1. From the sources, copied first as a user's checkout: pip builds in the tree.
    source = os.path.join(work, "source")
    shutil.copytree(PACKAGE_SOURCE, source, ignore=shutil.ignore_patterns("tests", "__pycache__", "*.pyc"))
    python = fresh_venv(os.path.join(work, "venv-source"))
    run([python, "-m", "pip", "install", "--no-build-isolation", "--no-deps", source], env=offline_env())
    out = os.path.join(work, "source-run")
    os.makedirs(out)
    print(run([python, "-c", check], cwd=out, env=offline_env(
        KVCODEONE_LIBRARY=library, KVCODEONE_READ_LIBRARY=read_library, KVCODEONE_GS1_LIBRARY=gs1_library)),
        end="")

    # 2. The wheel, which carries the libraries, and nothing else to find them by.
    dist = os.path.join(work, "dist")
    wheel = run([sys.executable, os.path.join(PACKAGE_SOURCE, "make_wheel.py"), dist, library, read_library,
                 gs1_library], env=offline_env()).strip().splitlines()[-1]
    python = fresh_venv(os.path.join(work, "venv-wheel"))
    run([python, "-m", "pip", "install", "--no-deps", wheel], env=offline_env())
    out = os.path.join(work, "wheel-run")
    os.makedirs(out)
    print(run([python, "-c", check], cwd=out, env=offline_env(EXPECT_LIBRARIES_INSIDE="1")), end="")
    package = run([python, "-c", "import kvcodeone, os; print(os.path.dirname(kvcodeone.__file__))"],
                  cwd=out, env=offline_env()).strip()
    run([python, "-m", "pip", "uninstall", "--yes", "kvcodeone"], env=offline_env())
    if os.path.exists(package):
        sys.exit("venv install test: pip uninstall left %s: %s" % (package, os.listdir(package)))
    print("venv install test: the sources and the wheel %s install offline and work; uninstalled cleanly"
          % os.path.basename(wheel))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
