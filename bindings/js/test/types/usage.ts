// What TypeScript users write against the declarations: it compiles under
// --strict, and each @ts-expect-error line is refused as it must be.
import { init, write, writeSvg, read, size, modules, libraryVersion, KvCodeOneError } from 'kvcodeone';
import type { Image, ReadSymbol, Size, Version, WriteOptions } from 'kvcodeone';

await init();
await init(new URL('./kvcodeone.wasm', import.meta.url));

const options: WriteOptions = { version: 'C', scale: 6, quiet: 4, fore: '#102030', back: [255, 255, 255, 0], append: { position: 1, total: 2 } };
const image: Image = write('HELLO', options);
const pixels: Uint8ClampedArray = image.data;
const svg: string = writeSvg(new Uint8Array([1, 2, 3]), { eci: 899, scale: 2.5 });
const measured: Size = size('[01]09501101530003', { gs1: true });
const version: Version = measured.version;
const symbols: ReadSymbol[] = read({ width: image.width, height: image.height, data: pixels }, { all: true });
for (const symbol of symbols) {
  const bytes: Uint8Array = symbol.bytes;
  const eci: number | null = symbol.eci[0]?.eci ?? null;
  const x: number = symbol.corners[0].x;
  const part = symbol.append?.position;
  console.log(symbol.text, bytes.length, eci, x, part, symbol.gs1, version);
}
read({ width: 2, height: 2, data: new Uint8Array(4) }, { format: 'grey' });
const matrix = modules('HELLO', { quiet: 0 });
console.log(matrix.dark[0] === 1, libraryVersion(), svg.length);
try {
  write('x'.repeat(100), { version: 'A' });
} catch (error) {
  if (error instanceof KvCodeOneError) console.log(error.code, error.status, error.operation, error.message);
}

// @ts-expect-error: versions are letters
write('X', { version: 3 });
// @ts-expect-error: a message is a string or bytes
write(42);
// @ts-expect-error: no such option
write('X', { colour: '#000000' });
// @ts-expect-error: read takes an image
read('image.png');
// @ts-expect-error: formats are rgba, rgb and grey
read({ width: 1, height: 1, data: new Uint8Array(4) }, { format: 'cmyk' });
