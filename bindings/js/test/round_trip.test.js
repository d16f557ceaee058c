// write() and read() back through the module: every version, GS1, ECI,
// binary messages, the header options and the geometry options.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as kv from '../src/index.js';

await kv.init();

const VERSIONS = 'ABCDEFGH';
// Data codewords of A to H: a message of digits fills about 2.4 digits a codeword.
const CAPACITY = [10, 19, 44, 91, 182, 370, 732, 1480];

function readOne(image, options) {
  const found = kv.read(image, options);
  assert.equal(found.length, 1, 'one symbol found');
  return found[0];
}

const seeded = (seed) => () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 8) & 0xff;

test('every version, asked for and chosen, reads back as written', () => {
  for (const [i, version] of [...VERSIONS].entries()) {
    // Byte data that fills most of the version, and a text that fits it.
    const random = seeded(i + 1);
    const bytes = Uint8Array.from({ length: Math.floor(CAPACITY[i] * 0.8) }, random);
    const image = kv.write(bytes, { version });
    const symbol = readOne(image);
    assert.equal(symbol.version, version);
    assert.deepEqual(symbol.bytes, bytes);
    assert.deepEqual(kv.size(bytes, { version }), { width: image.width, height: image.height, version });

    // The same bytes without a version: the smallest that holds them, no larger than asked.
    const chosen = kv.size(bytes);
    assert.ok(VERSIONS.indexOf(chosen.version) <= i, `${chosen.version} for ${bytes.length} bytes`);
    assert.deepEqual(readOne(kv.write(bytes)).bytes, bytes);
  }
});

test('strings: ISO 8859-1 as it stands, anything else as UTF-8 in ECI 26', () => {
  const cases = [
    ['HELLO', [], [72, 69, 76, 76, 79]],
    ['café ÿ', [], [99, 97, 102, 233, 32, 255]],
    ['', [], []],
    ['Ωmega → €', [{ eci: 26, begin: 0 }], [...new TextEncoder().encode('Ωmega → €')]],
    ['a\\b 漢字', [{ eci: 26, begin: 0 }], [...new TextEncoder().encode('a\\b 漢字')]],
    ['😀', [{ eci: 26, begin: 0 }], [0xf0, 0x9f, 0x98, 0x80]],
  ];
  for (const [text, eci, bytes] of cases) {
    const symbol = readOne(kv.write(text));
    assert.equal(symbol.text, text);
    assert.deepEqual(symbol.eci, eci, text);
    assert.deepEqual([...symbol.bytes], bytes, text);
  }
});

test('eci: a string in the ECI character set, bytes as given', () => {
  const cases = [
    ['Grüße', { eci: 3 }, [71, 114, 252, 223, 101]],
    ['Grüße', { eci: 26 }, [...new TextEncoder().encode('Grüße')]],
    ['AB', { eci: 25 }, [0, 65, 0, 66]],
    ['AB', { eci: 33 }, [65, 0, 66, 0]],
    [Uint8Array.of(0x82, 0xa0, 0x5c), { eci: 20 }, [0x82, 0xa0, 0x5c]],
    [Uint8Array.of(1, 2, 3), { eci: 899 }, [1, 2, 3]],
    [Uint8Array.of(88), { eci: 999999 }, [88]],
  ];
  for (const [message, options, bytes] of cases) {
    const symbol = readOne(kv.write(message, options));
    assert.deepEqual(symbol.eci, [{ eci: options.eci, begin: 0 }]);
    assert.deepEqual([...symbol.bytes], bytes);
    if (typeof message === 'string') assert.equal(symbol.text, message);
  }
  // Shift JIS through TextDecoder, where the runtime has it.
  assert.equal(readOne(kv.write(Uint8Array.of(0x82, 0xa0), { eci: 20 })).text, 'あ');
});

test('binary messages: every byte value, zero bytes, backslashes, bytesOnly', () => {
  const all = Uint8Array.from({ length: 256 }, (_, i) => i);
  for (const options of [{}, { bytesOnly: true }, { version: 'F' }]) {
    const symbol = readOne(kv.write(all, options));
    assert.deepEqual(symbol.bytes, all);
    assert.deepEqual(symbol.eci, []);
    assert.equal(symbol.gs1, false);
  }
  assert.deepEqual(readOne(kv.write(Uint8Array.of(0, 0, 92, 0))).bytes, Uint8Array.of(0, 0, 92, 0));
  // A message of Byte mode alone still reads back as the digits it holds.
  assert.equal(readOne(kv.write('0123456789', { bytesOnly: true })).text, '0123456789');
});

test('gs1: the human form in, the element string and human form out', () => {
  const cases = [
    ['[01]09501101530003[10]AB-123', '(01)09501101530003(10)AB-123', '010950110153000310AB-123'],
    ['(01)09501101530003(17)250101(10)ABC', '(01)09501101530003(17)250101(10)ABC', '01095011015300031725010110ABC'],
    ['[10]ABC123[21]XYZ', '(10)ABC123(21)XYZ', '10ABC123\x1d21XYZ'],
  ];
  for (const [human, text, elementString] of cases) {
    for (const version of ['auto', 'H']) {
      const symbol = readOne(kv.write(human, { gs1: true, version }));
      assert.equal(symbol.gs1, true);
      assert.equal(symbol.text, text);
      assert.equal(new TextDecoder().decode(symbol.bytes), elementString);
    }
    // The element string as bytes gives the same symbol.
    const bytes = new TextEncoder().encode(elementString);
    assert.deepEqual(kv.write(bytes, { gs1: true }).data, kv.write(human, { gs1: true }).data);
  }
});

test('structured append and reader programming read back', () => {
  for (const append of [{ position: 1, total: 2 }, [3, 7], '16/16', '100/128']) {
    const symbol = readOne(kv.write('PART', { append, program: true }));
    const [position, total] = typeof append === 'string' ? append.split('/').map(Number)
      : Array.isArray(append) ? append : [append.position, append.total];
    assert.deepEqual(symbol.append, { position, total });
    assert.equal(symbol.program, true);
    assert.equal(symbol.text, 'PART');
  }
  const plain = readOne(kv.write('PART'));
  assert.equal(plain.append, null);
  assert.equal(plain.program, false);
});

test('scale, quiet and colours: the size, the pixels and the corners follow', () => {
  for (const [scale, quiet] of [[5, 2], [5, 0], [6, 1], [8, 4], [13, 2]]) {
    const image = kv.write('SCALE', { scale, quiet, version: 'B' });
    // Version B: 22 modules a side, the quiet zone around them.
    const side = (22 + 2 * quiet) * scale;
    assert.deepEqual([image.width, image.height, image.data.length], [side, side, side * side * 4]);
    assert.deepEqual(kv.size('SCALE', { scale, quiet, version: 'B' }), { width: side, height: side, version: 'B' });
    const symbol = readOne(image);
    assert.equal(symbol.text, 'SCALE');
    const expected = [[0, 0], [22, 0], [22, 22], [0, 22]].map(([x, y]) => [x * scale + quiet * scale, y * scale + quiet * scale]);
    symbol.corners.forEach((corner, i) => {
      assert.ok(Math.abs(corner.x - expected[i][0]) < 1 && Math.abs(corner.y - expected[i][1]) < 1,
        `corner ${i} at ${corner.x},${corner.y}, not ${expected[i]}`);
    });
  }
  // Two colours only, the given ones, the quiet zone in the light one.
  const image = kv.write('COLOUR', { fore: '#1040a0', back: [250, 240, 200], quiet: 3 });
  const colours = new Set();
  for (let i = 0; i < image.data.length; i += 4) colours.add([...image.data.subarray(i, i + 4)].join(','));
  assert.deepEqual([...colours].sort(), ['16,64,160,255', '250,240,200,255']);
  assert.equal([...image.data.subarray(0, 4)].join(','), '250,240,200,255');
  assert.equal(readOne(image).text, 'COLOUR');
  // A clear background: light pixels of alpha 0, read as they show over white.
  const clear = kv.write('CLEAR', { back: 'transparent' });
  assert.equal(clear.data[3], 0);
  assert.equal(readOne(clear).text, 'CLEAR');
});

test('read: grey and RGB pixels, ImageData-like objects, several symbols, none', () => {
  const a = kv.write('FIRST', { quiet: 4 });
  const b = kv.write('SECOND', { quiet: 4 });
  // Side by side on one light canvas.
  const width = a.width + b.width;
  const height = Math.max(a.height, b.height);
  const data = new Uint8ClampedArray(width * height * 4).fill(255);
  for (let y = 0; y < a.height; ++y) data.set(a.data.subarray(y * a.width * 4, (y + 1) * a.width * 4), y * width * 4);
  for (let y = 0; y < b.height; ++y) data.set(b.data.subarray(y * b.width * 4, (y + 1) * b.width * 4), (y * width + a.width) * 4);
  const both = { width, height, data };
  assert.deepEqual(kv.read(both, { all: true }).map((s) => s.text).sort(), ['FIRST', 'SECOND']);
  assert.equal(kv.read(both).length, 1);

  const grey = new Uint8Array(width * height);
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    grey[i] = data[4 * i];
    rgb.set(data.subarray(4 * i, 4 * i + 3), 3 * i);
  }
  assert.deepEqual(kv.read({ width, height, data: grey }, { format: 'grey', all: true }).map((s) => s.text).sort(), ['FIRST', 'SECOND']);
  assert.deepEqual(kv.read({ width, height, data: rgb, format: 'rgb' }, { all: true }).map((s) => s.text).sort(), ['FIRST', 'SECOND']);
  // An ArrayBuffer, and an image larger than its data needs.
  assert.equal(kv.read({ width: a.width, height: a.height, data: a.data.buffer })[0].text, 'FIRST');
  assert.deepEqual(kv.read({ width: 64, height: 48, data: new Uint8Array(64 * 48 * 4).fill(255) }), []);
});

test('writeSvg: the modules of the painted symbol, in its colours', () => {
  const options = { version: 'C', quiet: 3, scale: 4, fore: '#112233', back: '#ffeedd80' };
  const svg = kv.writeSvg('SVG', options);
  const m = kv.modules('SVG', options);
  assert.match(svg, /^<\?xml version="1.0" encoding="UTF-8"\?>\n<svg /);
  assert.ok(svg.includes(`width="${m.columns * 4}" height="${m.rows * 4}" viewBox="0 0 ${m.columns} ${m.rows}"`));
  assert.ok(svg.includes('<rect width="38" height="34" fill="#FFEEDD" fill-opacity="0.502"/>'));
  assert.ok(svg.includes('<path fill="#112233" d="M'));
  // The path's rectangles are exactly the dark modules, which are the painted ones.
  const dark = new Uint8Array(m.columns * m.rows);
  for (const [, c, r, w] of svg.matchAll(/M(\d+) (\d+)h(\d+)v1h-\d+z/g))
    for (let x = +c; x < +c + +w; ++x) dark[+r * m.columns + x] = 1;
  assert.deepEqual(dark, m.dark);
  const image = kv.write('SVG', { ...options, fore: '#000000', back: '#ffffff', scale: 5 });
  for (let r = 0; r < m.rows; ++r)
    for (let c = 0; c < m.columns; ++c)
      assert.equal(image.data[((r * 5 + 2) * image.width + c * 5 + 2) * 4] === 0 ? 1 : 0, m.dark[r * m.columns + c]);
  assert.ok(!kv.writeSvg('SVG', { back: 'transparent' }).includes('<rect'));
});

test('scales 1 to 4: the modules the library paints at 5, as squares of that many pixels', () => {
  for (const [message, options] of [['Scale test 12345', {}], ['[01]09501101530003[10]AB', { gs1: true, version: 'D' }], ['SMALL', { quiet: 0, fore: '#204080', back: '#ffffe0' }]]) {
    const m = kv.modules(message, options);
    const fore = options.fore ? [0x20, 0x40, 0x80, 255] : [0, 0, 0, 255];
    const back = options.back ? [0xff, 0xff, 0xe0, 255] : [255, 255, 255, 255];
    for (const scale of [1, 2, 3, 4]) {
      const image = kv.write(message, { ...options, scale });
      assert.deepEqual([image.width, image.height], [m.columns * scale, m.rows * scale]);
      assert.deepEqual(kv.size(message, { ...options, scale }), { width: image.width, height: image.height, version: m.version });
      for (let y = 0; y < image.height; ++y)
        for (let x = 0; x < image.width; ++x) {
          const expected = m.dark[Math.floor(y / scale) * m.columns + Math.floor(x / scale)] ? fore : back;
          const at = (y * image.width + x) * 4;
          if (image.data[at] !== expected[0] || image.data[at + 2] !== expected[2] || image.data[at + 3] !== expected[3])
            assert.fail(`${message} at scale ${scale}: pixel ${x},${y}`);
        }
      if (!options.quiet && options.quiet !== 0) assert.equal(readOne(image).text, options.gs1 ? '(01)09501101530003(10)AB' : message);
    }
  }
});
