// The module's SIMD128 kernel gives the bytes of the plain form: the
// conversion to grey built both ways (grey_simd128.wasm and grey_plain.wasm
// of the WebAssembly build, KVCODEONE_WASM_BUILD or build/wasm/bindings/js),
// held to the same output over every colour at full alpha and every grey
// at every alpha, in both byte orders, at widths that leave every tail.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const build = process.env.KVCODEONE_WASM_BUILD || fileURLToPath(new URL('../../../build/wasm/bindings/js', import.meta.url));
const found = ['plain', 'simd128'].every((form) => existsSync(join(build, `grey_${form}.wasm`)));
const KV_READ_BGRA32 = 4;
const KV_READ_RGBA32 = 5;

async function converter(form) {
  const imports = {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: { proc_exit(code) { throw new Error(`exit ${code}`); }, environ_sizes_get() { return 0; }, environ_get() { return 0; } },
  };
  const { instance } = await WebAssembly.instantiate(readFileSync(join(build, `grey_${form}.wasm`)), imports);
  const w = instance.exports;
  w._initialize();
  return (pixels, width, format) => {
    const height = pixels.length / 4 / width;
    const inAt = w.malloc(pixels.length);
    const outAt = w.malloc(width * height);
    try {
      new Uint8Array(w.memory.buffer, inAt, pixels.length).set(pixels);
      assert.equal(w.grey(inAt, outAt, width, height, format), 0);
      return new Uint8Array(w.memory.buffer, outAt, width * height).slice();
    } finally {
      w.free(inAt);
      w.free(outAt);
    }
  };
}

test('the SIMD128 conversion to grey gives the plain form\'s bytes', { skip: found ? false : `no grey_plain.wasm and grey_simd128.wasm in ${build} (scripts/build-wasm)` }, async () => {
  const plain = await converter('plain');
  const simd = await converter('simd128');
  const same = (pixels, width, what) => {
    for (const format of [KV_READ_RGBA32, KV_READ_BGRA32]) {
      const a = plain(pixels, width, format);
      const b = simd(pixels, width, format);
      if (!Buffer.from(a).equals(Buffer.from(b))) {
        const i = a.findIndex((v, k) => v !== b[k]);
        assert.fail(`${what}, format ${format}: pixel ${i} (${pixels.subarray(4 * i, 4 * i + 4)}) is ${a[i]} plain, ${b[i]} with SIMD128`);
      }
    }
  };
  // Every colour, opaque: 2^24 pixels in 16 images of 1024 rows of 1024 pixels,
  // then the same at widths of 1021 and 35 pixels (tails of 13 and 3).
  const chunk = new Uint8Array(1 << 22);
  for (let part = 0; part < 16; ++part) {
    for (let i = 0; i < 1 << 20; ++i) {
      const colour = (part << 20) | i;
      chunk[4 * i] = colour >> 16;
      chunk[4 * i + 1] = (colour >> 8) & 0xff;
      chunk[4 * i + 2] = colour & 0xff;
      chunk[4 * i + 3] = 255;
    }
    same(chunk, 1024, `colours ${part << 20} on`);
    if (part === 0) {
      same(chunk.subarray(0, 4 * 1021 * 1021), 1021, 'width 1021');
      same(chunk.subarray(0, 4 * 35 * 35), 35, 'width 35');
    }
  }
  // Every grey at every alpha, and colours at random alphas.
  const greys = new Uint8Array(4 * 65536);
  for (let i = 0; i < 65536; ++i) greys.set([i >> 8, i >> 8, i >> 8, i & 0xff], 4 * i);
  same(greys, 256, 'greys and alphas');
  let seed = 7;
  const random = Uint8Array.from({ length: 4 * 997 * 1000 }, () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 16) & 0xff);
  same(random, 997, 'random pixels');
});
