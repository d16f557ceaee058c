// Refusals: the library's statuses as KvCodeOneError with their names, the
// package's own checks of its arguments as TypeError and RangeError.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as kv from '../src/index.js';

await kv.init();

const refused = (code, status, operation) => (error) => {
  assert.ok(error instanceof kv.KvCodeOneError, `${error}`);
  assert.ok(error instanceof Error);
  assert.equal(error.name, 'KvCodeOneError');
  assert.equal(error.code, code);
  assert.equal(error.status, status);
  assert.equal(error.operation, operation);
  assert.ok(error.message.startsWith(`${operation} returned ${code} (${status}): `), error.message);
  return true;
};

test("the library's refusals carry its status name, number and text", () => {
  const cases = [
    [() => kv.write('x'.repeat(60), { version: 'A' }), 'KV_ERR_TOOLONG', 47, 'KvCodeOneWrite'],
    [() => kv.size('x'.repeat(60), { version: 'A' }), 'KV_ERR_TOOLONG', 47, 'KvCodeOneWrite'],
    [() => kv.write('9'.repeat(4000)), 'KV_ERR_TOOLONG', 47, 'KvCodeOneWriteGetSize'],
    [() => kv.writeSvg(new Uint8Array(3000)), 'KV_ERR_TOOLONG', 47, 'KvCodeOneWriteGetSize'],
    [() => kv.write('X', { append: [0, 200] }), 'KV_ERR_APPEND', 53, 'KvCodeOneWriteGetSize'],
    [() => kv.write('[01]123', { gs1: true }), 'KV_ERR_GS1', 56, 'KvGs1Parse'],
    [() => kv.write('no brackets', { gs1: true }), 'KV_ERR_GS1', 56, 'KvGs1Parse'],
    [() => kv.write(Uint8Array.of(0x1d, 0x31), { gs1: true }), 'KV_ERR_GS1', 56, 'KvCodeOneWriteGetSize'],
    [() => kv.read({ width: 20000, height: 10, data: new Uint8Array(0) }), 'KV_READ_ERR_TOOLARGE', 30, 'KvReadImage'],
  ];
  for (const [call, code, status, operation] of cases) {
    try {
      call();
      assert.fail(`${code} expected`);
    } catch (error) {
      // The status the size query or the painting returns: whichever sees it first.
      assert.equal(error.code, code, error.message);
      assert.equal(error.status, status);
      assert.ok(error instanceof kv.KvCodeOneError);
      assert.ok(error.message.includes(`returned ${code} (${status}): `), error.message);
    }
  }
  assert.throws(() => kv.write('x'.repeat(60), { version: 'A' }), refused('KV_ERR_TOOLONG', 47, 'KvCodeOneWrite'));
  // The GS1 parser says what is wrong with the data.
  assert.throws(() => kv.write('[01]123', { gs1: true }), /KvGs1Parse returned KV_ERR_GS1 \(56\): .*14 digits/);
});

test('arguments the package refuses before the library sees them', () => {
  const cases = [
    [() => kv.write(42), TypeError, /message must be a string or a Uint8Array/],
    [() => kv.write(null), TypeError, /message/],
    [() => kv.write('X', { version: 'I' }), RangeError, /version must be 'A' to 'H'/],
    [() => kv.write('X', { version: 3 }), RangeError, /version/],
    [() => kv.write('X', { scale: 0 }), RangeError, /scale must be an integer from 1 to 1000/],
    [() => kv.write('X', { scale: 5.5 }), RangeError, /scale/],
    [() => kv.write('X', { quiet: -1 }), RangeError, /quiet/],
    [() => kv.writeSvg('X', { scale: 0 }), RangeError, /scale/],
    [() => kv.write('X', { fore: '#12345' }), RangeError, /fore must be a colour/],
    [() => kv.write('X', { back: [1, 2] }), RangeError, /back must be a colour/],
    [() => kv.write('X', { append: '1-2' }), RangeError, /append/],
    [() => kv.write('X', { append: [1, 300] }), RangeError, /append/],
    [() => kv.write('X', { eci: 1000000 }), RangeError, /eci must be an integer from 0 to 999999/],
    [() => kv.write('X', { eci: 20 }), TypeError, /give the message as a Uint8Array/],
    [() => kv.write('Ω', { eci: 3 }), RangeError, /ISO 8859-1/],
    [() => kv.write('[01]09501101530003', { gs1: true, eci: 26 }), TypeError, /gs1 and eci/],
    [() => kv.write('[01]09501101530003', { gs1: true, bytesOnly: true }), TypeError, /gs1 and bytesOnly/],
    [() => kv.write('X', { scale: 1000, quiet: 1000 }), RangeError, /more than 268435456 pixels/],
    [() => kv.read(null), TypeError, /image must be an object/],
    [() => kv.read({ width: 0, height: 5, data: new Uint8Array(0) }), RangeError, /width and height/],
    [() => kv.read({ width: 5, height: 5, data: new Uint8Array(99) }), RangeError, /holds 99 bytes; 5 x 5 pixels of rgba need 100/],
    [() => kv.read({ width: 5, height: 5, data: new Uint8Array(25) }, { format: 'cmyk' }), RangeError, /format/],
    [() => kv.read({ width: 5, height: 5, data: 'pixels' }), TypeError, /image.data/],
  ];
  for (const [call, kind, pattern] of cases) assert.throws(call, (e) => e instanceof kind && pattern.test(e.message), String(pattern));
});

test('a refused call leaves the module as it was: the next call works, memory does not grow', async () => {
  const { wasm } = await import('../src/wasm.js');
  kv.write('WARM UP', { scale: 20 });
  const before = wasm().memory.buffer.byteLength;
  for (let i = 0; i < 200; ++i) {
    assert.throws(() => kv.write('x'.repeat(60), { version: 'A', scale: 20 }));
    assert.throws(() => kv.write('[01]1', { gs1: true }));
    assert.equal(kv.read(kv.write(`AGAIN ${i}`, { scale: 20 }))[0].text, `AGAIN ${i}`);
  }
  assert.equal(wasm().memory.buffer.byteLength, before);
});

test('before init() every call says so; a failed init() can be retried', async () => {
  const { execFileSync } = await import('node:child_process');
  const script = `
    import * as kv from './src/index.js';
    const said = [];
    try { kv.write('X'); } catch (e) { said.push(e.message); }
    try { await kv.init(new Uint8Array([1, 2, 3])); } catch (e) { said.push(e.name); }
    try { await kv.init(new URL('file:///nonexistent/kvcodeone.wasm')); } catch (e) { said.push(e.code); }
    await kv.init();
    said.push(kv.read(kv.write('AFTER'))[0].text);
    console.log(JSON.stringify(said));`;
  const out = execFileSync(process.execPath, ['--input-type=module', '-e', script], { cwd: new URL('..', import.meta.url), encoding: 'utf8' });
  assert.deepEqual(JSON.parse(out), ['kvcodeone: call and await init() before any other function', 'CompileError', 'ENOENT', 'AFTER']);
});
