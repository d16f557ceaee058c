"""GS1 and ECI arguments that mean what they say: eci=N is one segment of ECI N, as the
command's --eci N; gs1=True takes the human form and checks it with the command's own parser
(libkvcodeone_gs1); the raw forms stay as gs1_raw and eci_escapes."""

import os
import subprocess

import pytest

import kvcodeone as kv

GS1_HUMAN = "[01]09501101530003[10]AB-123"
GS1_ELEMENTS = b"0109501101530003" b"10AB-123"


@pytest.mark.parametrize("message, eci, segments", [
    # The case: 'café' with ECI 26 is its UTF-8 bytes in a segment of ECI 26.
    ("café", 26, [(26, "café".encode("utf-8"))]),
    # A str is encoded in the ECI's own character set; bytes are taken as they are.
    ("café", 3, [(3, "café".encode("latin-1"))]),
    ("Ωμέγα", 9, [(9, "Ωμέγα".encode("iso8859-7"))]),
    (b"\xff\xfe raw", 899, [(899, b"\xff\xfe raw")]),
    # Backslashes are the message's own, not escapes.
    ("a\\000003b\\", 26, [(26, b"a\\000003b\\")]),
    (b"", 0, [(0, b"")]),
    (b"x", 999999, [(999999, b"x")]),
])
def test_eci_number_writes_one_segment_of_that_eci(message, eci, segments):
    found = kv.read(kv.write(message, eci=eci))
    assert [symbol.eci for symbol in found] == [segments]
    assert found[0].message == b"".join(data for _, data in segments)
    assert kv.size(message, eci=eci) == (kv.write(message, eci=eci).width, kv.write(message, eci=eci).height)


def test_eci_text_decodes_each_segment_in_its_character_set():
    found = kv.read(kv.write(b"caf\xe9\\000026 \xc3\xa9t\xc3\xa9", eci_escapes=True))[0]
    assert found.eci == [(None, b"caf\xe9"), (26, " été".encode())]
    assert found.text == "café été"
    assert kv.read(kv.write("Grüße", eci=3))[0].text == "Grüße"


@pytest.mark.parametrize("settings, error, words", [
    (dict(eci=True), TypeError, ["eci_escapes=True"]),
    (dict(eci=1000000), ValueError, ["eci=1000000", "999999"]),
    (dict(eci=-1), ValueError, ["eci=-1"]),
    (dict(eci="26"), TypeError, ["eci"]),
    (dict(eci=26, eci_escapes=True), ValueError, ["eci and eci_escapes"]),
    (dict(eci_escapes=True, data=b"A\\12"), ValueError, ["byte 2", "six digits"]),
    (dict(eci=1234, data="é"), ValueError, ["eci=1234", "bytes"]),
    (dict(eci=27, data="é"), ValueError, ["ECI 27", "ascii"]),
    (dict(gs1=True, eci=26), ValueError, ["gs1 and eci", "no ECI"]),
    (dict(gs1=True, bytes_only=True), ValueError, ["gs1 and bytes_only"]),
    (dict(gs1=True, gs1_raw=True), ValueError, ["gs1 and gs1_raw"]),
    (dict(gs1_raw=True, eci_escapes=True), ValueError, ["gs1_raw and eci_escapes"]),
])
def test_forms_that_cannot_be_written_are_refused_by_name(settings, error, words):
    data = settings.pop("data", GS1_HUMAN if settings.get("gs1") else b"ABC")
    for call in (kv.write, kv.size):
        with pytest.raises(error) as caught:
            call(data, **settings)
        for word in words:
            assert word in str(caught.value)


@pytest.mark.parametrize("message", [
    GS1_HUMAN,
    "(01)09501101530003(10)AB-123",
    GS1_HUMAN.encode("ascii"),
])
def test_gs1_human_form_is_parsed(message):
    found = kv.read(kv.write(message, gs1=True))
    assert [(s.gs1, s.message, s.text) for s in found] == [(True, GS1_ELEMENTS, "(01)09501101530003(10)AB-123")]
    assert kv.size(message, gs1=True) == kv.size(GS1_ELEMENTS, gs1_raw=True)


def test_gs1_raw_takes_the_element_string():
    found = kv.read(kv.write(b"10ABC\x1d21XYZ", gs1_raw=True))[0]
    assert (found.gs1, found.message, found.text) == (True, b"10ABC\x1d21XYZ", "(10)ABC(21)XYZ")
    # gs1=True does not take an element string: it is not the human form.
    with pytest.raises(ValueError, match="must start with"):
        kv.write(b"10ABC\x1d21XYZ", gs1=True)


@pytest.mark.parametrize("human, says", [
    ("[01]09501101530004", "GS1 element [01]: the check digit is 4, it should be 3"),
    ("[01]0950110153000", "GS1 element [01]: the data should be exactly 14 digits (it has 13 characters)"),
    ("[10]A B", "GS1 element [10]: the data holds byte 0x20 at character 2; only printable ASCII"),
    ("[1]x", "GS1 element [1]: the AI must be 2 to 4 digits"),
    ("", "the GS1 element string is empty"),
    ("[21]é", "GS1 element [21]: the data holds byte 0xC3 at character 1"),
])
def test_gs1_refusals_are_the_parsers_words(human, says):
    with pytest.raises(kv.gs1.Gs1Error) as caught:
        kv.write(human, gs1=True)
    assert str(caught.value).startswith(says)
    assert isinstance(caught.value, ValueError)
    with pytest.raises(kv.gs1.Gs1Error):
        kv.gs1.parse(human)


def test_gs1_module_both_ways():
    assert kv.gs1.parse("[10]ABC[21]XYZ[01]09501101530003") == b"10ABC\x1d21XYZ\x1d0109501101530003"
    assert kv.gs1.human_form(b"10ABC\x1d21XYZ\x1d0109501101530003") == "(10)ABC(21)XYZ(01)09501101530003"
    longest = "".join("[91]" + chr(ord("a") + i % 26) * 90 for i in range(32)) + "[92]" + "x" * 22
    assert len(kv.gs1.parse(longest)) == kv.gs1.KV_GS1_MAX_ELEMENT_STRING
    with pytest.raises(kv.gs1.Gs1Error, match="3000 bytes"):
        kv.gs1.parse(longest + "x")
    with pytest.raises(kv.gs1.Gs1Error):
        kv.gs1.human_form(b"10ABC\x1d")
    with pytest.raises(TypeError):
        kv.gs1.parse(12)


def test_gs1_constants_follow_the_header():
    from conftest import header_constants
    path = os.path.join(os.path.dirname(os.environ["KVCODEONE_HEADER"]), "kvcodeone_gs1.h")
    with open(path, encoding="utf-8") as f:
        constants = header_constants(f.read())
    assert constants and constants == {name: getattr(kv.gs1, name) for name in dir(kv.gs1)
                                       if name.startswith("KV_GS1_")}


def command():
    path = os.environ.get("KVCODEONE_COMMAND")
    if not path or not os.path.exists(path):
        pytest.skip("the command is not built")
    return path


def test_the_command_reads_what_python_writes_and_refuses_alike(tmp_path):
    path = tmp_path / "gs1.png"
    kv.write(GS1_HUMAN, gs1=True).save(path)
    result = subprocess.run([command(), "read", "--gs1", str(path)], capture_output=True, timeout=60)
    assert (result.returncode, result.stdout) == (0, b"(01)09501101530003(10)AB-123\n"), result.stderr
    # The same words from both, for the same bad text.
    for bad in ("[01]09501101530004[10]X", "(17)14070", "[10]A]B"):
        result = subprocess.run([command(), "write", "--gs1", bad, str(tmp_path / "x.png")],
                                capture_output=True, text=True, timeout=60)
        assert result.returncode == 2
        with pytest.raises(ValueError) as caught:
            kv.write(bad, gs1=True)
        assert str(caught.value) in result.stderr, (str(caught.value), result.stderr)
    # And ECI 26 as --eci 26 writes it: the same symbol.
    kv.write("café", eci=26, bpp=1, scale=5).save(tmp_path / "py.bmp")
    result = subprocess.run([command(), "read", "--info", str(tmp_path / "py.bmp")], capture_output=True,
                            text=True, timeout=60)
    assert "eci: 26 at 0" in result.stdout, result.stdout
