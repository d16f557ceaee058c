"""Builds the wheel that carries the shared libraries:

    python3 make_wheel.py OUT_DIR LIBRARY...

copies the package and its build files to a fresh folder, puts each library in the package
under its versioned name (libkvcodeone.so.2 ...), and has pip build the wheel there, offline
and with the setuptools already installed. Prints the wheel's path. cmake's python_wheel
target runs it with the build's libraries."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def versioned_name(path):
    """libkvcodeone_read.so.2.24.0 or libkvcodeone_read.so -> libkvcodeone_read.so.2."""
    name = os.path.basename(path)
    if ".so" in name and not name.endswith(".dll"):
        return name.split(".so")[0] + ".so.2"
    return name


def main(out_dir, libraries):
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "kvcodeone-source")
        shutil.copytree(os.path.join(HERE, "kvcodeone"), os.path.join(source, "kvcodeone"),
                        ignore=shutil.ignore_patterns("__pycache__", "*.pyc", "_installed.py", "*.so*"))
        for name in ("pyproject.toml", "setup.py", "README.md"):
            shutil.copy(os.path.join(HERE, name), source)
        for library in libraries:
            shutil.copy(os.path.realpath(library), os.path.join(source, "kvcodeone", versioned_name(library)))
        before = set(glob.glob(os.path.join(out_dir, "kvcodeone-*.whl")))
        subprocess.run([sys.executable, "-m", "pip", "wheel", "--quiet", "--no-build-isolation", "--no-deps",
                        "--no-index", "--disable-pip-version-check", "--wheel-dir", out_dir, source],
                       check=True, env=dict(os.environ, PIP_NO_INDEX="1"))
    built = sorted(set(glob.glob(os.path.join(out_dir, "kvcodeone-*.whl"))) - before) or \
        sorted(glob.glob(os.path.join(out_dir, "kvcodeone-*.whl")), key=os.path.getmtime)[-1:]
    print(built[-1])


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: make_wheel.py OUT_DIR LIBRARY...")
    main(sys.argv[1], sys.argv[2:])
