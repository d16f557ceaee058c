// The package paints the native library's pixels: for each case the native
// command (KVCODEONE_COMMAND, scripts/test builds it) writes a 32-bit PNG,
// and write() with the same options must give the same RGBA bytes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import * as kv from '../src/index.js';
import { decodePng } from './png.js';

await kv.init();

const command = process.env.KVCODEONE_COMMAND;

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
