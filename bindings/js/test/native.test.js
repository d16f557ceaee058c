// The package paints the native library's pixels: for each case the native
// command (KVCODEONE_COMMAND, scripts/test builds it) writes a 32-bit PNG,
// and write() with the same options must give the same RGBA bytes. Its
// reader finds what the native reader (KVCODEONE_READ_LIBRARY) finds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import * as kv from '../src/index.js';
import { unevenPage } from './page.js';
import { decodePng } from './png.js';

await kv.init();

const command = process.env.KVCODEONE_COMMAND;
const readLibrary = process.env.KVCODEONE_READ_LIBRARY;

// The command's -e form of bytes: printable ASCII as it stands, the rest \xNN.
const escaped = (bytes) => [...bytes].map((b) => (b === 0x5c ? '\\\\' : b >= 0x20 && b < 0x7f ? String.fromCharCode(b)
  : `\\x${b.toString(16).padStart(2, '0')}`)).join('');

// [message, package options, the command's options and message for them;
// null: the message's bytes in -e form with the options' equivalents]
const CASES = [
  ['HELLO', {}, [], 'HELLO'],
  ['HELLO', { scale: 6, version: 'D' }, ['--scale=6', '-s', 'D'], 'HELLO'],
  ['Code One 0123456789 mixed Text and C40', { scale: 7 }, ['--scale=7'], 'Code One 0123456789 mixed Text and C40'],
  ['-starts with a dash', {}, [], '-starts with a dash'],
  ['café', {}, ['-e'], 'caf\\xe9'],
  ['Ωmega → 漢字', {}, ['--eci=26'], 'Ωmega → 漢字'],
  [Uint8Array.from({ length: 256 }, (_, i) => i), { scale: 5 }, null],
  [Uint8Array.from({ length: 256 }, (_, i) => 255 - i), { bytesOnly: true, version: 'F' }, null],
  ['[01]09501101530003[10]AB-123', { gs1: true }, ['--gs1'], '[01]09501101530003[10]AB-123'],
  ['(01)09501101530003(17)250101(21)XYZ', { gs1: true, version: 'E', scale: 8 }, ['--gs1', '-s', 'E', '--scale=8'], '(01)09501101530003(17)250101(21)XYZ'],
  ['Grüße', { eci: 3 }, ['--eci=3', '-e'], 'Gr\\xfc\\xdfe'],
  ['PART', { append: [2, 5], program: true }, ['-a', '2/5', '-p'], 'PART'],
  ['COLOURS', { fore: '#1a2b3c', back: '#f0e0d0', scale: 9 }, ['--fore=1a2b3c', '--back=f0e0d0', '--scale=9'], 'COLOURS'],
  ['9'.repeat(3000), {}, null],
  ['A'.repeat(1000), { version: 'H' }, ['-s', 'H'], 'A'.repeat(1000)],
];

// The command's options and message for a case.
function commandLine([message, options, given, text]) {
  if (given) return [given, text];
  const equivalents = { scale: (v) => [`--scale=${v}`], version: (v) => ['-s', v], bytesOnly: () => ['--bytes-only'] };
  const bytes = typeof message === 'string' ? new TextEncoder().encode(message) : message;
  return [['-e', ...Object.entries(options).flatMap(([k, v]) => equivalents[k](v))], escaped(bytes)];
}

const run = (args) => execFileSync(command, args, { maxBuffer: 1 << 28 });

test('write() paints the bytes the native command paints', { skip: command ? false : 'KVCODEONE_COMMAND is not set' }, () => {
  for (const c of CASES) {
    const [message, options] = c;
    const [args, text] = commandLine(c);
    const expected = decodePng(run(['write', '-t', 'png', '-b', '32', '-o', '-', ...args, '--', text]));
    const painted = kv.write(message, options);
    const label = `${String(message).slice(0, 40)} ${JSON.stringify(options)}`;
    assert.equal(expected.channels, 4, label);
    assert.deepEqual([painted.width, painted.height], [expected.width, expected.height], label);
    assert.ok(Buffer.from(painted.data.buffer, painted.data.byteOffset, painted.data.length).equals(Buffer.from(expected.data)),
      `${label}: the pixels differ`);
    // The size the command reports, and the version.
    const sizeArgs = args.filter((a) => !a.startsWith('--fore') && !a.startsWith('--back'));
    const [w, h, unit, version] = run(['size', ...sizeArgs, '--', text]).toString().trim().split(' ');
    assert.deepEqual(kv.size(message, options), { width: +w, height: +h, version }, label);
    assert.equal(unit, 'px');
  }
});

test("writeSvg() gives the modules of the native command's SVG", { skip: command ? false : 'KVCODEONE_COMMAND is not set' }, () => {
  for (const c of CASES) {
    const [message, options] = c;
    const [args, text] = commandLine(c);
    const svg = run(['write', '-t', 'svg', '-o', '-', ...args.filter((a) => !a.startsWith('--scale')), '--', text]).toString();
    const ours = kv.writeSvg(message, options);
    // The same path of dark modules; the sizes differ by design (pixels here, millimetres there).
    assert.equal(ours.match(/ d="[^"]*"/)[0], svg.match(/ d="[^"]*"/)[0], String(message).slice(0, 40));
    assert.equal(ours.match(/viewBox="[^"]*"/)[0], svg.match(/viewBox="[^"]*"/)[0]);
  }
});

// The native reader's findings on RGBA pixels: KvReadImage of
// libkvcodeone_read.so (KVCODEONE_READ_LIBRARY) through Python's ctypes.
function nativeRead({ width, height, data }) {
  const script = fileURLToPath(new URL('native_read.py', import.meta.url));
  return JSON.parse(execFileSync('python3', [script, readLibrary, String(width), String(height)], { input: data }).toString());
}

// A page as a camera sees one: uneven light and noise, a symbol turned by
// an angle (bilinear), one upright with a blot over some of its modules.
function page() {
  const { width, height, data } = unevenPage(900, 640, { seed: 99, base: 190, swing: 35, noise: 30 });
  const turned = kv.write('Turned by 17 degrees, read alike everywhere', { scale: 7 });
  const [cx, cy, cos, sin] = [250, 320, Math.cos((17 * Math.PI) / 180), Math.sin((17 * Math.PI) / 180)];
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < 520; ++x) {
      const u = (x - cx) * cos + (y - cy) * sin + turned.width / 2;
      const v = -(x - cx) * sin + (y - cy) * cos + turned.height / 2;
      if (u < 0 || v < 0 || u >= turned.width - 1 || v >= turned.height - 1) continue;
      const [u0, v0] = [Math.floor(u), Math.floor(v)];
      for (let k = 0; k < 3; ++k) {
        const at = (xx, yy) => turned.data[4 * (yy * turned.width + xx) + k];
        const top = at(u0, v0) + (at(u0 + 1, v0) - at(u0, v0)) * (u - u0);
        const bottom = at(u0, v0 + 1) + (at(u0 + 1, v0 + 1) - at(u0, v0 + 1)) * (u - u0);
        data[4 * (y * width + x) + k] = top + (bottom - top) * (v - v0);
      }
    }
  const blotted = kv.write('UPRIGHT WITH A BLOT 0123456789', { scale: 6, fore: '#302010', back: '#f4f0e0' });
  for (let y = 0; y < blotted.height; ++y) {
    const line = blotted.data.slice(4 * y * blotted.width, 4 * (y + 1) * blotted.width);
    if (y > 40 && y < 58) line.fill(60, 4 * 30, 4 * 48);
    data.set(line, 4 * ((y + 200) * width + 600));
  }
  return { width, height, data };
}

test('the reader in the module finds what the native reader finds, where and how', { skip: readLibrary ? false : 'KVCODEONE_READ_LIBRARY is not set' }, () => {
  const image = page();
  const ours = kv.read(image, { all: true });
  const theirs = nativeRead(image);
  assert.equal(ours.length, 2);
  assert.equal(theirs.length, 2);
  for (const [i, symbol] of ours.entries()) {
    const native = theirs[i];
    assert.deepEqual([...symbol.bytes], native.bytes);
    assert.equal(symbol.version, 'ABCDEFGH'[native.version - 3]);
    assert.deepEqual([symbol.corrected, symbol.erasures, symbol.mirrored], [native.corrected, native.erasures, (native.flags & 0x10000) !== 0]);
    // The sums of products are made alike (no fused multiply-adds); only
    // the angle's arc tangent may differ in its last bits.
    assert.deepEqual(symbol.corners.flatMap((c) => [c.x, c.y]), native.corners, symbol.text);
    assert.ok(Math.abs(symbol.angle - native.angle) < 1e-9, `${symbol.angle} and ${native.angle}`);
  }
  assert.ok(ours.some((s) => s.corrected > 0), 'the blot needed correcting');
  assert.ok(ours.some((s) => Math.abs(s.angle - 17) < 0.1), `${ours.map((s) => s.angle)}`);
});
