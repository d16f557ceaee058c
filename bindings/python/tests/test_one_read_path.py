"""The command, the C interface and Python make one read of an image: on the
read suite's whole corpus (the C interface reading each image's grey, the
command its BMP as 24-bit colour, Python the same file as RGB through Pillow)
and on the other writer's symbols, all three find the same symbols, each with
the same version, corners and message."""

import json
import os
import subprocess

import pytest

import kvcodeone as kv


def _escaped(message):
    """The message as the command's --info prints it."""
    out = []
    for b in message:
        if b == 0x5C:
            out.append("\\\\")
        elif b in (0x0A, 0x0D, 0x09, 0x00):
            out.append({0x0A: "\\n", 0x0D: "\\r", 0x09: "\\t", 0x00: "\\0"}[b])
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\x%02X" % b)
    return "".join(out)


def _at_hand(variable, missing):
    """The path the environment variable names, or a skip saying what is missing."""
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        pytest.skip(missing)
    return path


def _command():
    """The command, where Pillow is there to read its files from Python too."""
    pytest.importorskip("PIL.Image")
    return _at_hand("KVCODEONE_COMMAND", "the command is not built")


def _command_reads(command, path):
    """(version, corners, message) of each symbol `read --all --info` prints."""
    run = subprocess.run([command, "read", "--all", "--info", str(path)], capture_output=True, timeout=60)
    if run.returncode == 3 and b"no Code One symbol" in run.stderr:
        return []
    assert run.returncode == 0, (path, run.stderr)
    found, symbol = [], {}
    for line in run.stdout.decode("latin-1").split("\n"):
        key, _, value = line.partition(": ")
        if key in ("version", "corners", "message"):
            symbol[key] = value
        if key == "message":
            found.append((symbol["version"], symbol["corners"], symbol["message"]))
            symbol = {}
    return found


def _python_reads(path):
    found = []
    for s in kv.read(str(path)):
        corners = " ".join("%.1f,%.1f" % (x, y) for x, y in s.corners)
        found.append((s.version_name, corners, _escaped(s.message)))
    return found


def test_the_corpus_reads_alike_through_all_three(tmp_path):
    command = _command()
    images = _at_hand("KVCODEONE_CORPUS_IMAGES", "corpus_images is not built")
    subprocess.run([images, str(tmp_path)], check=True, timeout=600)
    lines = (tmp_path / "reads.jsonl").read_text().splitlines()
    assert len(lines) > 300
    symbols = 0
    for line in lines:
        entry = json.loads(line)
        c_reads = [(s["version"], s["corners"], _escaped(bytes.fromhex(s["message"]))) for s in entry["symbols"]]
        path = tmp_path / entry["file"]
        assert _command_reads(command, path) == c_reads, entry["file"]
        assert _python_reads(path) == c_reads, entry["file"]
        symbols += len(c_reads)
    # Most of the corpus reads: the comparison is of symbols, not of empty lists.
    assert symbols > 300


def test_the_other_writers_symbols_read_alike(tmp_path):
    command = _command()
    folder = _at_hand("KVCODEONE_OTHER_WRITER", "the other writer's symbols are not at hand")
    names = sorted(n for n in os.listdir(folder) if n.endswith(".png"))
    assert len(names) == 12
    for name in names:
        path = os.path.join(folder, name)
        reads = _python_reads(path)
        assert len(reads) == 1, name
        assert _command_reads(command, path) == reads, name
