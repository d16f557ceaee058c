"""The README's Python example and the module's own, run as they stand: they print what
they say and save a symbol that reads back to its message."""

import contextlib
import io
import os
import re

import pytest

PIL = pytest.importorskip("PIL.Image")


def readme_example():
    path = os.environ.get("KVCODEONE_README")
    if not path:
        pytest.fail("KVCODEONE_README is not set: run these tests through ctest")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("## C# and Python hosts"):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


def test_readme_example(helper, tmp_path, monkeypatch):
    code = readme_example()
    monkeypatch.chdir(tmp_path)
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        exec(compile(code, "README.md", "exec"), {})
    # Each print's comment gives what it prints.
    expected = [re.split(r"[:;]", comment)[0].strip()
                for comment in re.findall(r"^\s*print\(.*\)\s*#\s*(.*)$", code, re.M)]
    assert out.getvalue().splitlines() == expected
    with PIL.open(tmp_path / "hello.png") as image:
        rgb = image.convert("RGB")
        status, read, _ = helper.read(rgb.tobytes(), rgb.width, rgb.height, rgb.width * 3, 24)
    assert status == 0 and read == b"HELLO"


def test_module_docstring_example(tmp_path, monkeypatch):
    import doctest

    import kvcodeone

    monkeypatch.chdir(tmp_path)
    result = doctest.testmod(kvcodeone, raise_on_error=False)
    assert result.attempted >= 3 and result.failed == 0
    assert (tmp_path / "hello.png").exists()
