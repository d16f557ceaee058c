"""Where the package finds the library: KVCODEONE_LIBRARY, in its folder, the system path."""

import os
import shutil
import subprocess
import sys

import pytest

import kvcodeone

PACKAGE = os.path.dirname(os.path.abspath(kvcodeone.__file__))
LIBRARY = os.environ.get("KVCODEONE_LIBRARY", "")

PROBE = "import kvcodeone; print(kvcodeone.library_version()); print(kvcodeone.write(b'HI').width)"


def run(directory, env_changes):
    env = {k: v for k, v in os.environ.items() if k not in ("KVCODEONE_LIBRARY", "LD_LIBRARY_PATH")}
    env.update(env_changes)
    env["PYTHONPATH"] = str(directory)
    return subprocess.run([sys.executable, "-c", PROBE], env=env, cwd=str(directory),
                          capture_output=True, text=True, timeout=60)


@pytest.fixture
def module_dir(tmp_path):
    shutil.copytree(PACKAGE, tmp_path / "kvcodeone", ignore=shutil.ignore_patterns("__pycache__"))
    return tmp_path


def test_by_environment_variable(module_dir):
    result = run(module_dir, {"KVCODEONE_LIBRARY": LIBRARY})
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["(2,", "24)", "110"]


def test_in_the_package_folder(module_dir):
    shutil.copy(LIBRARY, module_dir / "kvcodeone" / "libkvcodeone.so")
    result = run(module_dir, {})
    assert result.returncode == 0, result.stderr
    assert result.stdout.split()[:2] == ["(2,", "24)"]


def test_on_the_system_path(module_dir, tmp_path_factory):
    libdir = tmp_path_factory.mktemp("lib")
    shutil.copy(LIBRARY, libdir / "libkvcodeone.so.2")
    result = run(module_dir, {"LD_LIBRARY_PATH": str(libdir)})
    assert result.returncode == 0, result.stderr
    assert result.stdout.split()[:2] == ["(2,", "24)"]


def test_not_found_says_how_to_fix_it(module_dir):
    result = run(module_dir, {})
    if result.returncode == 0:
        pytest.skip("a libkvcodeone is installed on this system")
    assert "KVCODEONE_LIBRARY" in result.stderr


def test_a_wrong_path_fails(module_dir):
    result = run(module_dir, {"KVCODEONE_LIBRARY": str(module_dir / "missing.so")})
    assert result.returncode != 0
    assert "OSError" in result.stderr
