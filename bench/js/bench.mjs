// kvcodeone's WebAssembly module in Node, beside bwip-js (the plain-JavaScript
// Code One writer Node users install from npm; used only through its
// published raw() and toBuffer()), and its reader beside the native reader
// on the same pixels. One Node process; each time is the median of several
// batches after a warm-up.
//
//   (cd bench/js && npm ci) && node bench/js/bench.mjs [--quick]
//
// The native reader's times come from libkvcodeone_read.so of the native
// build (KVCODEONE_READ_LIBRARY, default build/native/libkvcodeone_read.so),
// called through Python's ctypes on the same bytes, at the processor's level
// and with KVCODEONE_ISA=plain; they are left out when it is not there.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import bwipjs from 'bwip-js';
import * as kv from '../../bindings/js/src/index.js';
import { wasm } from '../../bindings/js/src/wasm.js';
import { unevenPage } from '../../bindings/js/test/page.js';

const quick = process.argv.includes('--quick');
const root = fileURLToPath(new URL('../..', import.meta.url));
await kv.init();

// Milliseconds a call: the median of batches of calls, each batch at least
// 0.2 s (0.05 s with --quick).
function time(call) {
  for (let i = 0; i < 3; ++i) call();
  const batches = [];
  for (let b = 0; b < (quick ? 3 : 7); ++b) {
    let n = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0;
    do {
      call();
      ++n;
      elapsed = Number(process.hrtime.bigint() - start) / 1e6;
    } while (elapsed < (quick ? 50 : 200));
    batches.push(elapsed / n);
  }
  return batches.sort((a, b) => a - b)[batches.length >> 1];
}

// bwip-js's modules as RGBA at scale pixels a module with the 2-module
// quiet zone, painted as directly as JavaScript allows: the comparison is
// of the writers, not of this loop.
function bwipRgba(text, options, scale) {
  const [{ pixs, pixx, pixy }] = bwipjs.raw('codeone', text, options);
  const width = (pixx + 4) * scale;
  const height = (pixy + 4) * scale;
  const data = new Uint8ClampedArray(width * height * 4);
  const words = new Uint32Array(data.buffer);
  words.fill(0xffffffff);
  for (let r = 0; r < pixy; ++r) {
    const row = (r + 2) * scale * width;
    for (let c = 0; c < pixx; ++c) if (pixs[r * pixx + c]) words.fill(0xff000000, row + (c + 2) * scale, row + (c + 3) * scale);
    for (let y = 1; y < scale; ++y) words.copyWithin(row + y * width, row, row + width);
  }
  return { width, height, data };
}

const VERSION_H = Array.from({ length: 1800 }, (_, i) => 'CODE ONE VERSION H 0123456789 '[i % 30]).join('');
const HUNDRED = 'Lot 4711, best before 2027-06-30, 250 g, store dry and cool; batch 0042-AX-17, made in the EU: ok';

const rows = [];
const write = [
  ['version H symbol to RGBA (5 px a module)', VERSION_H, { version: 'H' }, 5],
  ['100 characters at 4 px a module', HUNDRED, {}, 4],
];
for (const [name, message, options, scale] of write) {
  const ours = kv.write(message, { ...options, scale });
  const theirs = bwipRgba(message, options, scale);
  if (kv.read(ours)[0]?.text !== message) throw new Error(`${name}: our symbol does not read back`);
  const oursMs = time(() => kv.write(message, { ...options, scale }));
  const rawMs = time(() => bwipjs.raw('codeone', message, options));
  const rgbaMs = time(() => bwipRgba(message, options, scale));
  rows.push([name, `${ours.width} x ${ours.height}, ${kv.size(message, options).version}`, oursMs, rgbaMs, rawMs]);
}
// bwip-js's own image in Node is a PNG file; kvcodeone's pixels, for
// comparison, through Node's zlib into a PNG of the same kind.
const pngMs = await (async () => {
  for (let i = 0; i < 3; ++i) await bwipjs.toBuffer({ bcid: 'codeone', text: HUNDRED, scale: 4 });
  const n = quick ? 10 : 40;
  const start = process.hrtime.bigint();
  for (let i = 0; i < n; ++i) await bwipjs.toBuffer({ bcid: 'codeone', text: HUNDRED, scale: 4 });
  return Number(process.hrtime.bigint() - start) / 1e6 / n;
})();

// A 1-megapixel photo-like page: a light, uneven background with noise and
// the 100-character symbol at 6 pixels a module off the centre.
function page() {
  const { width, height, data } = unevenPage(1152, 864, { seed: 12345 });
  const symbol = kv.write(HUNDRED, { scale: 6, fore: '#202020', back: '#f0f0e8' });
  for (let y = 0; y < symbol.height; ++y)
    data.set(symbol.data.subarray(y * symbol.width * 4, (y + 1) * symbol.width * 4), ((y + 300) * width + 410) * 4);
  return { width, height, data };
}
const image = page();
if (kv.read(image)[0]?.text !== HUNDRED) throw new Error('the 1 MP page does not read');
const readMs = time(() => kv.read(image));

// The native reader on the same bytes, through ctypes.
function nativeRead(level) {
  const library = process.env.KVCODEONE_READ_LIBRARY || join(root, 'build/native/libkvcodeone_read.so');
  if (!existsSync(library)) return null;
  const env = { ...process.env };
  if (level) env.KVCODEONE_ISA = level;
  else delete env.KVCODEONE_ISA;
  const script = join(root, 'bindings/js/test/native_read.py');
  const args = [script, library, String(image.width), String(image.height), quick ? '3' : '7', quick ? '0.05' : '0.2'];
  return Number(execFileSync('python3', args, { env, input: image.data }).toString());
}
const nativeMs = nativeRead(null);
const plainMs = nativeRead('plain');

const ms = (v) => (v === null ? 'n/a' : v < 1 ? v.toFixed(3) : v.toFixed(2));
console.log(`kvcodeone ${kv.libraryVersion()} (WebAssembly) beside bwip-js ${bwipjs.BWIPJS_VERSION} (BWIPP ${bwipjs.BWIPP_VERSION}), Node ${process.version}\n`);
console.log('| write | size | kvcodeone ms | bwip-js raw() + RGBA ms | bwip-js raw() alone ms | faster (RGBA) | faster (raw alone) |');
console.log('|---|---|---:|---:|---:|---:|---:|');
for (const [name, what, ours, rgba, raw] of rows)
  console.log(`| ${name} | ${what} | ${ms(ours)} | ${ms(rgba)} | ${ms(raw)} | ${(rgba / ours).toFixed(1)}x | ${(raw / ours).toFixed(1)}x |`);
console.log(`\nbwip-js toBuffer() (its PNG in Node) of the 100 characters at 4 px: ${ms(pngMs)} ms\n`);
console.log('| read | kvcodeone (WebAssembly) ms | native reader ms | native, plain forms ms | WebAssembly / native | WebAssembly / plain |');
console.log('|---|---:|---:|---:|---:|---:|');
const ratio = (a, b) => (b === null ? 'n/a' : `${(a / b).toFixed(2)}`);
console.log(`| 1152 x 864 RGBA page, one version ${kv.size(HUNDRED).version} symbol at 6 px a module | ${ms(readMs)} | ${ms(nativeMs)} | ${ms(plainMs)} | ${ratio(readMs, nativeMs)} | ${ratio(readMs, plainMs)} |`);
console.log(`\nThe module's memory after all of it: ${(wasm().memory.buffer.byteLength / 1048576).toFixed(1)} MiB (it grows to the largest call's need and stays); Node's resident set: ${(process.memoryUsage().rss / 1048576).toFixed(0)} MiB`);
