"""numpy in and out: read() takes its size and format from an array's shape, dtype and
strides, and refuses buffers that are not the image described; numpy.asarray(pixels) is the
painted image as colours."""

import pytest

import kvcodeone as kv

np = pytest.importorskip("numpy")

MESSAGE = b"numpy 0123456789"


def rgb_array(message=MESSAGE, **settings):
    return np.asarray(kv.write(message, bpp=24, **settings))


def messages(found):
    return [symbol.message for symbol in found]


def test_pixels_as_an_array_are_the_painted_colours():
    fore, back = (0x1F, 0x3A, 0x93), (0xF0, 0xE8, 0xD8)
    for bpp, shape_tail, colours in [
        (1, (), {0, 255}),
        (4, (3,), {(0, 0, 0), (255, 255, 255)}),
        (8, (3,), {(0, 0, 0), (255, 255, 255)}),
        (16, (3,), {(0, 0, 0), (255, 255, 255)}),
        (24, (3,), {fore, back}),
        (32, (4,), {fore + (255,), back + (255,)}),
    ]:
        kwargs = dict(fore=fore, back=back) if bpp >= 24 else {}
        pixels = kv.write(MESSAGE, bpp=bpp, **kwargs)
        array = np.asarray(pixels)
        assert array.shape == (pixels.height, pixels.width) + shape_tail, bpp
        assert array.dtype == np.uint8
        found = {int(v) for v in np.unique(array)} if not shape_tail else \
            {tuple(int(c) for c in v) for v in np.unique(array.reshape(-1, shape_tail[0]), axis=0)}
        assert found == colours, bpp
        # The top left corner is quiet zone, light; the array reads back as it is.
        assert messages(kv.read(array)) == [MESSAGE], bpp
    # Pixel for pixel what PIL makes of the same surface, in either bit order and polarity.
    pytest.importorskip("PIL.Image")
    for bpp in (1, 4, 8, 16, 24, 32):
        for bit_order, polarity in ((0, 0), (1, 0), (1, 1)):
            pixels = kv.write(MESSAGE, bpp=bpp, bit_order=bit_order, mono_polarity=polarity, fore=(0x1F, 0x3A, 0x93))
            mode = {1: "L", 32: "RGBA"}.get(bpp, "RGB")
            assert np.array_equal(np.asarray(pixels), np.asarray(pixels.to_pil().convert(mode))), bpp


@pytest.mark.parametrize("make, fmt", [
    (lambda a: a, None),                                      # (h, w, 3) RGB
    (lambda a: a[:, :, 0].copy(), None),                      # (h, w) grey
    (lambda a: np.dstack([a, np.full(a.shape[:2], 255, np.uint8)]), None),   # RGBA
    (lambda a: a[:, :, ::-1], "bgr"),                         # BGR, as OpenCV gives
    (lambda a: np.ascontiguousarray(a[:, :, ::-1]), "bgr"),
    (lambda a: np.dstack([a[:, :, ::-1], np.full(a.shape[:2], 255, np.uint8)]), "bgra"),
    (lambda a: np.pad(a, ((7, 3), (11, 5), (0, 0)), constant_values=255)[7:-3, 11:-5], None),  # a view
    (lambda a: a[::-1], None),                                # rows bottom-up: negative stride
    (lambda a: a[:, ::-1], None),                             # columns backwards: copied
    (lambda a: np.asfortranarray(a), None),
    (lambda a: np.repeat(np.repeat(a, 2, axis=0), 2, axis=1)[::2, ::2], None),
])
def test_arrays_of_any_layout(make, fmt):
    array = make(rgb_array())
    found = kv.read(array, format=fmt)
    assert messages(found) == [MESSAGE]


def test_the_issue_rgb_array_with_width_and_height():
    array = rgb_array()
    height, width = array.shape[:2]
    # Sizes given with an array are its own, and then read as it is.
    assert messages(kv.read(array, width, height)) == [MESSAGE]
    assert messages(kv.read(array)) == [MESSAGE]
    with pytest.raises(ValueError, match="width=%d does not fit" % (width + 1)):
        kv.read(array, width + 1, height)
    with pytest.raises(ValueError, match="height"):
        kv.read(array, width, height - 1)


@pytest.mark.parametrize("make, error, words", [
    (lambda a: a.astype(np.float64) / 255, TypeError, ["uint8", "float64"]),
    (lambda a: a.astype(np.uint16), TypeError, ["uint8"]),
    (lambda a: a[:, :, 0] > 128, TypeError, ["uint8"]),
    (lambda a: a[:, :, :2], ValueError, ["shape"]),
    (lambda a: a[None], ValueError, ["shape"]),
    (lambda a: a[:, 0, 0], ValueError, ["shape"]),
])
def test_arrays_that_are_not_images_are_refused(make, error, words):
    with pytest.raises(error) as caught:
        kv.read(make(rgb_array()))
    for word in words:
        assert word in str(caught.value)


@pytest.mark.parametrize("channels, fmt", [(3, "grey"), (3, "rgba"), (1, "rgb"), (4, "bgr")])
def test_a_format_that_does_not_fit_the_array_is_refused(channels, fmt):
    array = rgb_array()
    array = {1: array[:, :, 0], 3: array, 4: np.dstack([array, array[:, :, :1]])}[channels]
    with pytest.raises(ValueError, match="format=%r does not fit" % fmt):
        kv.read(array, format=fmt)


def test_raw_bytes_of_the_wrong_size_are_refused():
    array = rgb_array()
    height, width = array.shape[:2]
    data = array.tobytes()
    # The issue's case: RGB bytes said to be grey (the default) are three times too many.
    with pytest.raises(ValueError, match="not %d rows of %d pixels" % (height, width)):
        kv.read(data, width, height)
    with pytest.raises(ValueError):
        kv.read(data + b"\0", width, height, format="rgb")
    with pytest.raises(ValueError):
        kv.read(data[:-1], width, height, format="rgb")
    assert messages(kv.read(data, width, height, format="rgb")) == [MESSAGE]
    # The last row may go without its padding.
    padded = b"".join(data[y * width * 3:(y + 1) * width * 3] + b"\0" for y in range(height))
    assert messages(kv.read(padded, width, height, width * 3 + 1, "rgb")) == [MESSAGE]
    assert messages(kv.read(padded[:-1], width, height, width * 3 + 1, "rgb")) == [MESSAGE]
