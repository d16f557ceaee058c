// kvcodeone for JavaScript: writes and reads Code One symbols (versions A to
// H) through the library's own C interface, compiled to WebAssembly. Every
// call borrows memory inside the module for its records and pixels and gives
// it back before it returns; nothing is kept from one call to the next.

import { load, wasm } from './wasm.js';

// ---- the library's constants (kvcodeone.h, kvcodeone_read.h, kvcodeone_gs1.h) ----

const KV_APPEND = 0x0002;
const KV_PROGRAM = 0x0004;
const KV_BYTES_ONLY = 0x0100;
const KV_COLORS = 0x0200;
const KV_GS1 = 0x0800;
const KV_ECI = 0x1000;
const KV_READ_APPEND = 0x0002;
const KV_READ_PROGRAM = 0x0004;
const KV_READ_GS1 = 0x0800;
const KV_READ_ECI = 0x1000;
const KV_READ_MIRRORED = 0x10000;
const KV_READ_GREY8 = 1;
const KV_READ_RGB24 = 3;
const KV_READ_RGBA32 = 5;
const KV_GS1_ERR_SPACE = 20;
const KV_GS1_ERR_INVALID = 56;

const WRITE_STATUS = {
  10: ['KV_ERR_NOOPTIONS', 'no options record'],
  20: ['KV_ERR_NOTARGET', 'no target record'],
  21: ['KV_ERR_WIDTH', 'the surface has no width (or a negative one)'],
  22: ['KV_ERR_HEIGHT', 'the surface has no rows (or a negative number)'],
  23: ['KV_ERR_STRIDE', 'the stride is 0 or narrower than a row'],
  24: ['KV_ERR_NODATA', 'no message, or a bad message length'],
  25: ['KV_ERR_FORMAT', 'bits per pixel not 1, 4, 8, 16, 24 or 32'],
  26: ['KV_ERR_PLANES', 'the surface does not have one plane'],
  27: ['KV_ERR_RESOLUTION', 'inches or millimetres without a resolution, or a negative one'],
  32: ['KV_ERR_BITMAP', 'the bitmap or DIB header is missing or unreadable'],
  41: ['KV_ERR_VERSION', 'version neither automatic nor 3 to 10 (A to H)'],
  44: ['KV_ERR_FITX', 'the symbol does not fit across the box'],
  45: ['KV_ERR_FITY', 'the symbol does not fit down the box'],
  47: ['KV_ERR_TOOLONG', 'the message is too long for the version'],
  53: ['KV_ERR_APPEND', 'structured-append position or total out of range'],
  56: ['KV_ERR_GS1', 'not a GS1 element string the library can write (empty, a misplaced GS, or with bytes-only or ECI)'],
  57: ['KV_ERR_ECI', 'a backslash in the ECI message followed by neither a backslash nor six digits'],
  92: ['KV_ERR_MEMORY', 'no pixel memory, it cannot be locked or allocated, or it is too small'],
};

const READ_STATUS = {
  10: ['KV_READ_ERR_NOIMAGE', 'no image description'],
  11: ['KV_READ_ERR_NORESULTS', 'no place for the results, or no results handle'],
  12: ['KV_READ_ERR_RECORD', "a record's size field is too small"],
  21: ['KV_READ_ERR_WIDTH', 'the image has no width (or a negative one)'],
  22: ['KV_READ_ERR_HEIGHT', 'the image has no rows (or a negative number)'],
  23: ['KV_READ_ERR_STRIDE', 'the stride is 0 or narrower than a row'],
  24: ['KV_READ_ERR_NOPIXELS', 'no pixels'],
  25: ['KV_READ_ERR_FORMAT', 'not one of the pixel formats'],
  26: ['KV_READ_ERR_MAXSYMBOLS', 'a negative number of symbols'],
  30: ['KV_READ_ERR_TOOLARGE', 'the image is larger than 16384 pixels a side or 64 megapixels'],
  40: ['KV_READ_ERR_INDEX', 'no symbol of that index'],
  92: ['KV_READ_ERR_MEMORY', "the reader's memory could not be allocated"],
};

/**
 * A status other than success from the library: status is its number, code
 * its name in the C header (KV_ERR_TOOLONG, KV_READ_ERR_TOOLARGE, ...),
 * operation the C function that returned it.
 */
export class KvCodeOneError extends Error {
  constructor(operation, status, table, reason) {
    const [code, text] = table[status] ?? [`status ${status}`, 'unknown status'];
    super(`${operation} returned ${code} (${status}): ${reason ?? text}`);
    this.name = 'KvCodeOneError';
    this.operation = operation;
    this.status = status;
    this.code = code;
  }
}

function check(operation, status, table = WRITE_STATUS) {
  if (status !== 0) throw new KvCodeOneError(operation, status, table);
}

/** Loads the WebAssembly module; await it once before any other call. */
export async function init(source) {
  await load(source);
}

/** The library's version, as "2.24". */
export function libraryVersion() {
  const v = wasm().KvCodeOneWriteGetVersion() >>> 0;
  return `${v >>> 16}.${v & 0xffff}`;
}

// ---- memory inside the module ----

// Runs use(block) with size bytes of the module's memory, zeroed, and
// frees them whatever happens.
function borrow(size, use) {
  const w = wasm();
  const at = w.malloc(Math.max(size, 1));
  if (at === 0) throw new KvCodeOneError('malloc', 92, WRITE_STATUS);
  try {
    new Uint8Array(w.memory.buffer, at, size).fill(0);
    return use(at);
  } finally {
    w.free(at);
  }
}

// Offsets inside a borrowed block are kept to 8 bytes, as the C records' fields
// expect of their addresses.
const align8 = (n) => Math.ceil(n / 8) * 8;
const heap = () => new DataView(wasm().memory.buffer);
const heapBytes = (at, length) => new Uint8Array(wasm().memory.buffer, at, length);

// ---- the message ----

const latin1 = (text) => {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
};
const fitsLatin1 = (text) => !/[^\u0000-\u00ff]/.test(text);
const utf8 = (text) => new TextEncoder().encode(text);
const ascii = (bytes) => String.fromCharCode(...bytes);

function utf16(text, littleEndian) {
  const bytes = new Uint8Array(text.length * 2);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < text.length; ++i) view.setUint16(2 * i, text.charCodeAt(i), littleEndian);
  return bytes;
}

function utf32(text, littleEndian) {
  const points = Array.from(text, (c) => c.codePointAt(0));
  const bytes = new Uint8Array(points.length * 4);
  const view = new DataView(bytes.buffer);
  points.forEach((p, i) => view.setUint32(4 * i, p, littleEndian));
  return bytes;
}

// The character sets a string can be written in for an ECI here; other
// ECIs take the message as a Uint8Array of their own bytes.
const ENCODERS = {
  1: 'latin1', 3: 'latin1', 26: 'utf8', 27: 'ascii', 25: 'utf16be', 33: 'utf16le', 34: 'utf32be', 35: 'utf32le',
};

function encodeForEci(text, eci) {
  const how = ENCODERS[eci];
  if (!how) throw new TypeError(`eci ${eci}: a string cannot be encoded in its character set here; give the message as a Uint8Array`);
  if ((how === 'latin1' && !fitsLatin1(text)) || (how === 'ascii' && /[^\u0000-\u007f]/.test(text)))
    throw new RangeError(`the message has characters that ECI ${eci} (${how === 'ascii' ? 'ASCII' : 'ISO 8859-1'}) cannot hold`);
  switch (how) {
    case 'utf8': return utf8(text);
    case 'utf16be': return utf16(text, false);
    case 'utf16le': return utf16(text, true);
    case 'utf32be': return utf32(text, false);
    case 'utf32le': return utf32(text, true);
    default: return latin1(text);
  }
}

// One segment in the ECI protocol form: the designation, then the bytes
// with each backslash doubled.
function eciSegment(eci, bytes) {
  const out = [...latin1(`\\${String(eci).padStart(6, '0')}`)];
  for (const b of bytes) {
    out.push(b);
    if (b === 0x5c) out.push(0x5c);
  }
  return Uint8Array.from(out);
}

function asBytes(data, what) {
  if (data instanceof Uint8Array || data instanceof Uint8ClampedArray) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new TypeError(`${what} must be a string or a Uint8Array, not ${data === null ? 'null' : typeof data}`);
}

function gs1ElementString(text) {
  if (typeof text !== 'string') throw new TypeError('gs1: the message must be a string in human form, such as "[01]09501101530003[10]AB-123", or a Uint8Array holding the element string');
  const input = utf8(text);
  const capacity = 3000 + 1;
  return borrow(align8(input.length) + align8(capacity) + 256 + 8, (at) => {
    const textAt = at;
    const outAt = at + align8(input.length);
    const errorAt = outAt + align8(capacity);
    const lengthAt = errorAt + 256;
    heapBytes(textAt, input.length).set(input);
    const status = wasm().KvGs1Parse(textAt, input.length, outAt, capacity, lengthAt, errorAt, 256);
    if (status === KV_GS1_ERR_INVALID) {
      const bytes = heapBytes(errorAt, 256);
      const reason = ascii(bytes.subarray(0, Math.max(0, bytes.indexOf(0))));
      throw new KvCodeOneError('KvGs1Parse', 56, WRITE_STATUS, reason || undefined);
    }
    if (status !== 0) throw new KvCodeOneError('KvGs1Parse', status === KV_GS1_ERR_SPACE ? 47 : 92, WRITE_STATUS);
    return heapBytes(outAt, heap().getInt32(lengthAt, true)).slice();
  });
}

// The bytes the library takes for a message, and the flags of their form.
function messageBytes(message, o) {
  let eci = o.eci;
  if (eci !== undefined && eci !== null) {
    if (!Number.isInteger(eci) || eci < 0 || eci > 999999) throw new RangeError(`eci must be an integer from 0 to 999999, not ${eci}`);
  } else {
    eci = null;
  }
  if (o.gs1) {
    if (eci !== null) throw new TypeError('gs1 and eci cannot go together: a GS1 symbol carries no ECI');
    if (o.bytesOnly) throw new TypeError('gs1 and bytesOnly cannot go together: Byte mode has no GS1 separators');
    return [typeof message === 'string' ? gs1ElementString(message) : asBytes(message, 'message'), KV_GS1];
  }
  if (eci !== null) {
    const bytes = typeof message === 'string' ? encodeForEci(message, eci) : asBytes(message, 'message');
    return [eciSegment(eci, bytes), KV_ECI];
  }
  if (typeof message !== 'string') return [asBytes(message, 'message'), 0];
  // A string: ISO 8859-1 where it holds every character, else UTF-8 as ECI 26.
  if (fitsLatin1(message)) return [latin1(message), 0];
  return [eciSegment(26, utf8(message)), KV_ECI];
}

// ---- the other options ----

const VERSIONS = 'ABCDEFGH';
// Modules across and down, quiet zone included: versions A to H.
const TOTAL_MODULES = [[22, 20], [26, 26], [36, 32], [46, 44], [58, 56], [80, 74], [102, 108], [138, 152]];
const LIBRARY_QUIET = 2; // the modules of quiet zone the library paints on each side
const MIN_SCALE = 5; // the library's smallest module, in pixels
const MAX_PIXELS = 1 << 28; // the largest image written: 1 GiB of RGBA

function versionNumber(version) {
  if (version === undefined || version === null || version === 'auto') return 0;
  if (typeof version === 'string' && version.length === 1 && VERSIONS.includes(version.toUpperCase()))
    return 3 + VERSIONS.indexOf(version.toUpperCase());
  throw new RangeError(`version must be 'A' to 'H' or 'auto', not ${JSON.stringify(version)}`);
}

function integerOption(name, value, fallback, low, high) {
  if (value === undefined || value === null) return fallback;
  if (!Number.isInteger(value) || value < low || value > high)
    throw new RangeError(`${name} must be an integer from ${low} to ${high}, not ${value}`);
  return value;
}

function svgScale(scale) {
  if (scale === undefined || scale === null) return MIN_SCALE;
  if (typeof scale !== 'number' || !(scale > 0) || scale > 1000) throw new RangeError(`scale must be a number above 0 and up to 1000, not ${scale}`);
  return scale;
}

function appendWord(append) {
  if (append === undefined || append === null || append === false) return null;
  let position;
  let total;
  if (typeof append === 'string') {
    const match = /^\s*(\d+)\s*\/\s*(\d+)\s*$/.exec(append);
    if (!match) throw new RangeError(`append must be { position, total }, [position, total] or "P/T", not ${JSON.stringify(append)}`);
    [position, total] = [Number(match[1]), Number(match[2])];
  } else if (Array.isArray(append)) {
    [position, total] = append;
  } else if (typeof append === 'object') {
    ({ position, total } = append);
  }
  if (!Number.isInteger(position) || !Number.isInteger(total) || position < 0 || position > 255 || total < 0 || total > 255)
    throw new RangeError('append takes a position and a total, each an integer from 0 to 255');
  return position | (total << 8);
}

/** A colour as [r, g, b, a]: "#rgb", "#rrggbb", "#rrggbbaa", "transparent", [r, g, b(, a)] or 0xRRGGBB. */
function colour(name, value, fallback) {
  if (value === undefined || value === null) return fallback;
  if (value === 'transparent') return [0, 0, 0, 0];
  if (typeof value === 'string') {
    const hex = /^#?([0-9a-f]+)$/i.exec(value)?.[1];
    if (hex && (hex.length === 3 || hex.length === 4)) return [...hex].map((d) => parseInt(d + d, 16)).concat(hex.length === 3 ? [255] : []);
    if (hex && (hex.length === 6 || hex.length === 8)) return hex.match(/../g).map((d) => parseInt(d, 16)).concat(hex.length === 6 ? [255] : []);
  } else if (Array.isArray(value) && (value.length === 3 || value.length === 4) && value.every((v) => Number.isInteger(v) && v >= 0 && v <= 255)) {
    return value.length === 3 ? [...value, 255] : [...value];
  } else if (Number.isInteger(value) && value >= 0 && value <= 0xffffff) {
    return [value >> 16, (value >> 8) & 0xff, value & 0xff, 255];
  }
  throw new RangeError(`${name} must be a colour such as "#000000", "#rrggbbaa", "transparent", [r, g, b] or 0xRRGGBB, not ${JSON.stringify(value)}`);
}

function settings(message, options = {}, vector = false) {
  if (options === null || typeof options !== 'object') throw new TypeError('options must be an object');
  const [bytes, form] = messageBytes(message, options);
  let flags = form;
  if (options.program) flags |= KV_PROGRAM;
  if (options.bytesOnly) flags |= KV_BYTES_ONLY;
  const append = appendWord(options.append);
  if (append !== null) flags |= KV_APPEND;
  return {
    bytes,
    flags,
    append: append ?? 0,
    version: versionNumber(options.version),
    // An SVG's modules may be any size; painted ones are whole pixels, 5 and up.
    scale: vector ? svgScale(options.scale) : integerOption('scale', options.scale, MIN_SCALE, 1, 1000),
    quiet: integerOption('quiet', options.quiet, LIBRARY_QUIET, 0, 1000),
    fore: colour('fore', options.fore, [0, 0, 0, 255]),
    back: colour('back', options.back, [255, 255, 255, 255]),
  };
}

const rgbaWord = ([r, g, b, a]) => ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;

// Runs use(optionsAt, targetAt) with the records filled for s at scale
// pixels a module, the message beside them.
function withRecords(s, scale, use) {
  const length = s.bytes.length;
  return borrow(64 + 48 + length + 1, (at) => {
    const w = wasm();
    const optionsAt = at;
    const targetAt = at + 64;
    const dataAt = at + 112;
    heapBytes(dataAt, length).set(s.bytes);
    check('KvCodeOneWriteInit', w.KvCodeOneWriteInit(optionsAt, 64));
    const v = heap();
    v.setUint32(optionsAt + 24, s.flags | KV_COLORS, true);
    v.setUint32(optionsAt + 28, dataAt, true);
    // A resolution of 1000 dots per inch makes thousandths of an inch pixels.
    v.setInt32(optionsAt + 36, scale, true);
    // An empty message is the zero byte behind it with length 0.
    v.setInt32(optionsAt + 44, length, true);
    v.setInt32(optionsAt + 48, s.version, true);
    v.setUint32(optionsAt + 52, s.append, true);
    v.setUint32(optionsAt + 56, rgbaWord(s.fore), true);
    v.setUint32(optionsAt + 60, rgbaWord(s.back), true);
    v.setInt32(targetAt + 28, 1000, true);
    v.setUint32(targetAt + 36, 48, true);
    return use(optionsAt, targetAt);
  });
}

// The library's symbol in pixels, its 2-module quiet zone included.
function measure(optionsAt, targetAt) {
  check('KvCodeOneWriteGetSize', wasm().KvCodeOneWriteGetSize(targetAt, optionsAt));
  const v = heap();
  const width = v.getInt32(optionsAt + 16, true);
  const height = v.getInt32(optionsAt + 20, true);
  v.setInt32(optionsAt + 16, 0, true);
  v.setInt32(optionsAt + 20, 0, true);
  return [width, height];
}

// Paints at bpp 1 or 32 into a new surface of the module's memory and hands
// use(pixelsAt, stride) the result.
function paint(optionsAt, targetAt, width, height, bpp, use) {
  const stride = bpp === 32 ? width * 4 : Math.ceil(width / 32) * 4;
  return borrow(stride * height, (pixelsAt) => {
    const v = heap();
    v.setInt32(targetAt + 4, width, true);
    v.setInt32(targetAt + 8, height, true);
    v.setInt32(targetAt + 12, stride, true);
    v.setUint16(targetAt + 16, 1, true);
    v.setUint16(targetAt + 18, bpp, true);
    v.setUint32(targetAt + 20, pixelsAt, true);
    check('KvCodeOneWrite', wasm().KvCodeOneWrite(targetAt, optionsAt));
    return use(pixelsAt, stride);
  });
}

function versionOf(columns, rows) {
  const i = TOTAL_MODULES.findIndex(([c, r]) => c === columns && r === rows);
  return VERSIONS[i];
}

function outputSize(width, height, s) {
  const extra = 2 * (s.quiet - LIBRARY_QUIET) * s.scale;
  const out = { width: width + extra, height: height + extra, version: versionOf(width / s.scale, height / s.scale) };
  if (out.width * out.height > MAX_PIXELS)
    throw new RangeError(`the symbol would be ${out.width} x ${out.height} pixels, more than ${MAX_PIXELS} pixels: give a smaller scale or quiet`);
  return out;
}

/**
 * Paints the message as a symbol: { width, height, data } with data a
 * Uint8ClampedArray of RGBA rows, as ImageData holds them.
 */
export function write(message, options = {}) {
  const s = settings(message, options);
  if (s.scale < MIN_SCALE) return expand(modules(message, options), s);
  return withRecords(s, s.scale, (optionsAt, targetAt) => {
    const [width, height] = measure(optionsAt, targetAt);
    const out = outputSize(width, height, s);
    return paint(optionsAt, targetAt, width, height, 32, (pixelsAt) => {
      const painted = heapBytes(pixelsAt, width * height * 4);
      if (s.quiet === LIBRARY_QUIET) return { width, height, data: new Uint8ClampedArray(painted) };
      const data = new Uint8ClampedArray(out.width * out.height * 4);
      new Uint32Array(data.buffer).fill(new Uint32Array(Uint8Array.from(s.back).buffer)[0]);
      // The library's quiet zone shrinks or grows to quiet modules.
      const shift = (s.quiet - LIBRARY_QUIET) * s.scale;
      const cut = Math.max(0, -shift);
      const rowBytes = (width - 2 * cut) * 4;
      for (let y = cut; y < height - cut; ++y) {
        const from = (y * width + cut) * 4;
        data.set(painted.subarray(from, from + rowBytes), ((y + shift) * out.width + cut + shift) * 4);
      }
      return { width: out.width, height: out.height, data };
    });
  });
}

// Modules smaller than the library paints (1 to 4 pixels): the modules it
// paints at 5, each made a square of s.scale pixels.
function expand(m, s) {
  const width = m.columns * s.scale;
  const height = m.rows * s.scale;
  if (width * height > MAX_PIXELS) throw new RangeError(`the symbol would be ${width} x ${height} pixels, more than ${MAX_PIXELS} pixels`);
  const data = new Uint8ClampedArray(width * height * 4);
  const words = new Uint32Array(data.buffer);
  const [fore, back] = [s.fore, s.back].map((c) => {
    const bytes = Uint8Array.from(c);
    return new Uint32Array(bytes.buffer)[0];
  });
  for (let r = 0; r < m.rows; ++r) {
    const row = r * s.scale * width;
    for (let c = 0; c < m.columns; ++c) words.fill(m.dark[r * m.columns + c] ? fore : back, row + c * s.scale, row + (c + 1) * s.scale);
    for (let y = 1; y < s.scale; ++y) words.copyWithin(row + y * width, row, row + width);
  }
  return { width, height, data };
}

/** The size write() gives the message: { width, height, version } in pixels, the version 'A' to 'H'. */
export function size(message, options = {}) {
  const s = settings(message, options);
  return withRecords(s, MIN_SCALE, (optionsAt, targetAt) => {
    const [width, height] = measure(optionsAt, targetAt);
    // The size query does not encode a message for a version given: a
    // small painting lets the library refuse what write() would.
    paint(optionsAt, targetAt, width, height, 1, () => {});
    return outputSize((width / MIN_SCALE) * s.scale, (height / MIN_SCALE) * s.scale, s);
  });
}

/**
 * The symbol's modules, quiet zone included: { columns, rows, version,
 * dark } with dark[row * columns + column] 1 for a dark module.
 */
export function modules(message, options = {}) {
  const s = settings(message, { ...options, scale: undefined, fore: undefined, back: undefined });
  return withRecords(s, MIN_SCALE, (optionsAt, targetAt) => {
    const [width, height] = measure(optionsAt, targetAt);
    const columns = width / MIN_SCALE;
    const rows = height / MIN_SCALE;
    const q = s.quiet - LIBRARY_QUIET;
    const outColumns = columns + 2 * q;
    const outRows = rows + 2 * q;
    return paint(optionsAt, targetAt, width, height, 1, (pixelsAt, stride) => {
      // Dark modules are 1 bits, the leftmost pixel in the high bit; each
      // module read at its centre.
      const bits = heapBytes(pixelsAt, stride * height);
      const dark = new Uint8Array(outColumns * outRows);
      for (let r = Math.max(0, -q); r < rows - Math.max(0, -q); ++r) {
        const y = r * MIN_SCALE + 2;
        for (let c = Math.max(0, -q); c < columns - Math.max(0, -q); ++c) {
          const x = c * MIN_SCALE + 2;
          dark[(r + q) * outColumns + c + q] = (bits[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
        }
      }
      return { columns: outColumns, rows: outRows, version: versionOf(columns, rows), dark };
    });
  });
}

const hex = (rgba) => '#' + rgba.slice(0, 3).map((v) => v.toString(16).padStart(2, '0')).join('').toUpperCase();
const opacity = (rgba) => (rgba[3] === 255 ? '' : ` fill-opacity="${+(rgba[3] / 255).toFixed(4)}"`);

/**
 * The symbol as an SVG document: the modules as one path in module units
 * over a rectangle of the light colour, scale pixels a module.
 */
export function writeSvg(message, options = {}) {
  const s = settings(message, options, true);
  const m = modules(message, options);
  let svg = '<?xml version="1.0" encoding="UTF-8"?>\n';
  svg += `<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="${+(m.columns * s.scale).toFixed(4)}" height="${+(m.rows * s.scale).toFixed(4)}" viewBox="0 0 ${m.columns} ${m.rows}" shape-rendering="crispEdges">\n`;
  if (s.back[3] !== 0) svg += `<rect width="${m.columns}" height="${m.rows}" fill="${hex(s.back)}"${opacity(s.back)}/>\n`;
  svg += `<path fill="${hex(s.fore)}"${opacity(s.fore)} d="`;
  const parts = [];
  for (let r = 0; r < m.rows; ++r) {
    for (let c = 0; c < m.columns;) {
      if (!m.dark[r * m.columns + c]) {
        ++c;
        continue;
      }
      let end = c;
      while (end < m.columns && m.dark[r * m.columns + end]) ++end;
      parts.push(`M${c} ${r}h${end - c}v1h-${end - c}z`);
      c = end;
    }
  }
  return svg + parts.join('') + '"/>\n</svg>\n';
}

// ---- reading ----

// TextDecoder's names of the ECI character sets; the default (no ECI) and
// ECIs 1 and 3 are ISO 8859-1, which TextDecoder's "latin1" is not.
const DECODERS = {
  4: 'iso-8859-2', 5: 'iso-8859-3', 6: 'iso-8859-4', 7: 'iso-8859-5', 8: 'iso-8859-6', 9: 'iso-8859-7',
  10: 'iso-8859-8', 11: 'windows-1254', 12: 'iso-8859-10', 13: 'windows-874', 15: 'iso-8859-13',
  16: 'iso-8859-14', 17: 'iso-8859-15', 18: 'iso-8859-16', 20: 'shift_jis', 21: 'windows-1250',
  22: 'windows-1251', 23: 'windows-1252', 24: 'windows-1256', 25: 'utf-16be', 26: 'utf-8', 28: 'big5',
  29: 'gbk', 30: 'euc-kr', 31: 'gbk', 32: 'gb18030', 33: 'utf-16le',
};

function decode(bytes, eci) {
  const label = DECODERS[eci];
  if (label) {
    try {
      return new TextDecoder(label).decode(bytes);
    } catch {
      // A character set this runtime lacks: its bytes as ISO 8859-1.
    }
  }
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
  return text;
}

function gs1HumanForm(elementString) {
  const capacity = 2 * elementString.length + 64;
  return borrow(align8(elementString.length) + align8(capacity) + 8, (at) => {
    heapBytes(at, elementString.length).set(elementString);
    const textAt = at + align8(elementString.length);
    const lengthAt = textAt + align8(capacity);
    if (wasm().KvGs1HumanForm(at, elementString.length, textAt, capacity, lengthAt) !== 0) return null;
    return new TextDecoder().decode(heapBytes(textAt, heap().getInt32(lengthAt, true)));
  });
}

const FORMATS = { rgba: [KV_READ_RGBA32, 4], rgb: [KV_READ_RGB24, 3], grey: [KV_READ_GREY8, 1], gray: [KV_READ_GREY8, 1] };

function symbolAt(resultsAt, index, recordAt) {
  const w = wasm();
  heap().setUint32(recordAt, 112, true);
  check('KvReadSymbolAt', w.KvReadSymbolAt(resultsAt, index, recordAt), READ_STATUS);
  const v = heap();
  const flags = v.getUint32(recordAt + 8, true);
  const append = v.getUint32(recordAt + 12, true);
  const length = v.getInt32(recordAt + 16, true);
  const eciCount = v.getInt32(recordAt + 28, true);
  const corners = [];
  for (let i = 0; i < 4; ++i)
    corners.push({ x: v.getFloat64(recordAt + 40 + 16 * i, true), y: v.getFloat64(recordAt + 48 + 16 * i, true) });
  const bytes = heapBytes(v.getUint32(recordAt + 104, true), length).slice();
  const eci = [];
  const segmentsAt = v.getUint32(recordAt + 108, true);
  for (let i = 0; i < (flags & KV_READ_ECI ? eciCount : 0); ++i) {
    const value = v.getInt32(segmentsAt + 8 * i, true);
    eci.push({ eci: value < 0 ? null : value, begin: v.getInt32(segmentsAt + 8 * i + 4, true) });
  }
  const gs1 = (flags & KV_READ_GS1) !== 0;
  const symbol = {
    bytes,
    text: '',
    version: VERSIONS[v.getInt32(recordAt + 4, true) - 3],
    corners,
    gs1,
    eci,
    append: flags & KV_READ_APPEND ? { position: append & 0xff, total: (append >> 8) & 0xff } : null,
    program: (flags & KV_READ_PROGRAM) !== 0,
    mirrored: (flags & KV_READ_MIRRORED) !== 0,
    angle: v.getFloat64(recordAt + 32, true),
    corrected: v.getInt32(recordAt + 20, true),
    erasures: v.getInt32(recordAt + 24, true),
  };
  // Last: the human form borrows memory, which may grow it and leave v behind.
  let text = gs1 ? gs1HumanForm(bytes) : null;
  if (text === null) {
    const segments = eci.length ? eci : [{ eci: null, begin: 0 }];
    text = segments.map((seg, i) => decode(bytes.subarray(seg.begin, segments[i + 1]?.begin ?? length), seg.eci)).join('');
  }
  symbol.text = text;
  return symbol;
}

/**
 * Finds and reads the symbols of an image: { width, height, data } of RGBA
 * (an ImageData, say), or of grey bytes with options.format 'grey' (or RGB
 * with 'rgb'). Gives an array: the first symbol found, or with options.all
 * every one; empty when the image shows none.
 */
export function read(image, options = {}) {
  if (image === null || typeof image !== 'object') throw new TypeError('image must be an object { width, height, data }');
  const name = options.format ?? image.format ?? 'rgba';
  const format = FORMATS[name];
  if (!format) throw new RangeError(`format must be 'rgba', 'rgb' or 'grey', not ${JSON.stringify(name)}`);
  const { width, height } = image;
  if (!Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1)
    throw new RangeError(`the image's width and height must be whole numbers of pixels, 1 or more, not ${width} x ${height}`);
  if (width > 16384 || height > 16384 || width * height > 67108864)
    throw new KvCodeOneError('KvReadImage', 30, READ_STATUS);
  const data = asBytes(image.data, 'image.data');
  const length = width * height * format[1];
  if (data.length < length)
    throw new RangeError(`image.data holds ${data.length} bytes; ${width} x ${height} pixels of ${name} need ${length}`);
  return borrow(align8(length) + 28 + 4 + 112, (at) => {
    const w = wasm();
    const descAt = at + align8(length);
    const handleAt = descAt + 28;
    const recordAt = handleAt + 4;
    heapBytes(at, length).set(data.subarray(0, length));
    const v = heap();
    v.setUint32(descAt, 28, true);
    v.setInt32(descAt + 4, format[0], true);
    v.setInt32(descAt + 8, width, true);
    v.setInt32(descAt + 12, height, true);
    v.setInt32(descAt + 16, width * format[1], true);
    v.setInt32(descAt + 20, options.all ? 0 : 1, true);
    v.setUint32(descAt + 24, at, true);
    check('KvReadImage', w.KvReadImage(descAt, handleAt), READ_STATUS);
    const resultsAt = heap().getUint32(handleAt, true);
    try {
      const found = [];
      for (let i = 0, n = w.KvReadCount(resultsAt); i < n; ++i) found.push(symbolAt(resultsAt, i, recordAt));
      return found;
    } finally {
      w.KvReadFree(resultsAt);
    }
  });
}
