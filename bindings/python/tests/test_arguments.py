"""The arguments' words are the command's (the older ones kept as aliases), and a wrong word
or value is refused before the library is called: ValueError (or TypeError for a value of the
wrong kind) naming the argument. KvCodeOneError is a ValueError too, so that version=17 and
version="Z" are refused alike."""

import warnings

import pytest

import kvcodeone as kv

MESSAGE = b"WORDS"


@pytest.mark.parametrize("words, aliases", [
    (dict(units="px", box_width=300), dict(units="pixels", box_width=300)),
    (dict(units="in100", box_width=100), dict(units="inch100", box_width=100)),
    (dict(version="auto"), dict(version=None)),
    (dict(version="AUTO"), dict(version=0)),
    (dict(version="c"), dict(version=5)),
    (dict(align="center,middle"), dict(align="center")),
    (dict(align="centre,center"), dict(align="hcenter vcenter")),
    (dict(align="right,bottom"), dict(align="right bottom")),
    (dict(align="center,top"), dict(align="hcenter")),
    (dict(align="left,middle"), dict(align="middle")),
    (dict(align="center,bottom"), dict(align="center bottom")),
    (dict(bit_order="lsb", bpp=1), dict(bit_order=1, bpp=1)),
    (dict(bit_order="msb", bpp=4), dict(bit_order=0, bpp=4)),
    (dict(append="2/3"), dict(append=(2, 3))),
    (dict(fore="1F3A93", back="f0e8d8"), dict(fore="#1f3a93", back=(0xF0, 0xE8, 0xD8))),
    (dict(scale=6), dict(module=20)),           # 20 thousandths at 300 dpi: 6 pixels
    (dict(scale=12, dpi=600), dict(module=20, dpi=600)),
])
def test_the_commands_words_paint_as_their_aliases(words, aliases):
    canvas = dict(width=400, height=300)
    assert kv.write(MESSAGE, **canvas, **words).data == kv.write(MESSAGE, **canvas, **aliases).data
    size_words = {k: v for k, v in words.items() if k in ("units", "version", "append", "scale", "dpi")}
    size_aliases = {k: v for k, v in aliases.items() if k in ("units", "version", "append", "module", "dpi")}
    assert kv.size(MESSAGE, **size_words) == kv.size(MESSAGE, **size_aliases)


def test_align_middle_centres_down_the_box():
    pixels = kv.write(MESSAGE, width=110, height=300, align="middle")
    found = kv.read(pixels)[0]
    top = min(y for _, y in found.corners)
    bottom = max(y for _, y in found.corners)
    assert abs((top + bottom) / 2 - 150) <= 3, found.corners


@pytest.mark.parametrize("settings, error, named", [
    # 4: words the module did not know raised a bare KeyError.
    (dict(align="sideways"), ValueError, "align"),
    (dict(align="left,right"), ValueError, "align"),
    (dict(align="center center"), ValueError, "align"),
    (dict(align="left right"), ValueError, "align"),
    (dict(align=3), TypeError, "align"),
    (dict(units="cm"), ValueError, "units"),
    (dict(units="PX"), ValueError, "units"),
    (dict(bit_order="big"), ValueError, "bit_order"),
    # 5: resolutions the command refuses.
    (dict(dpi=0), ValueError, "dpi"),
    (dict(dpi=-5), ValueError, "dpi"),
    (dict(dpi=100001), ValueError, "dpi"),
    (dict(dpi_y=-1), ValueError, "dpi_y"),
    # 5b: append is a pair or "P/T".
    (dict(append=3), TypeError, "append"),
    (dict(append=(1, 2, 3)), TypeError, "append"),
    (dict(append="2-3"), ValueError, "append"),
    # 5c: versions the library does not have, as numbers or as letters.
    (dict(version=17), ValueError, "version"),
    (dict(version=2), ValueError, "version"),
    (dict(version="Z"), ValueError, "version"),
    (dict(version="S"), ValueError, "version"),
    (dict(version=""), ValueError, "version"),
    (dict(scale=0), ValueError, "scale"),
    (dict(scale=6, module=20), ValueError, "module and scale"),
    (dict(scale=7, dpi=100000), ValueError, "scale=7 cannot be painted"),
])
def test_wrong_words_and_values_are_refused_by_name(settings, error, named):
    for call in (kv.write, kv.size):
        accepted = set(call.__code__.co_varnames[:call.__code__.co_argcount + call.__code__.co_kwonlyargcount])
        if not set(settings) <= accepted:
            continue
        with pytest.raises(error) as caught:
            call(MESSAGE, **settings)
        assert named in str(caught.value), str(caught.value)
        assert type(caught.value) is error or isinstance(caught.value, kv.KvCodeOneError)


def test_version_refusals_are_one_kind():
    errors = []
    for version in (17, "Z"):
        with pytest.raises(ValueError) as caught:
            kv.write(MESSAGE, version=version)
        errors.append(caught.value)
    # The number reaches the library, whose status says which refusal it is.
    assert isinstance(errors[0], kv.KvCodeOneError) and errors[0].status == kv.KV_ERR_VERSION
    assert all(isinstance(error, ValueError) for error in errors)


def test_too_long_is_a_data_overflow():
    with pytest.raises(kv.DataOverflowError) as caught:
        kv.write(b"x" * 100, version="A")
    assert caught.value.status == kv.KV_ERR_TOOLONG
    assert isinstance(caught.value, (kv.KvCodeOneError, ValueError))


def test_a_scale_below_five_pixels_is_enlarged_with_a_warning():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        small = kv.write(MESSAGE, scale=2)
    assert any("5-pixel minimum" in str(w.message) for w in caught)
    assert small.data == kv.write(MESSAGE, scale=5).data == kv.write(MESSAGE).data
