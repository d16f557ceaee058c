/** A symbol version: 'A' (the smallest) to 'H'. */
export type Version = 'A' | 'B' | 'C' | 'D' | 'E' | 'F' | 'G' | 'H';

/** "#rgb", "#rrggbb", "#rrggbbaa" (the "#" may be left out), "transparent", [r, g, b] or [r, g, b, a] (0 to 255), or 0xRRGGBB. */
export type Colour = string | [number, number, number] | [number, number, number, number] | number;

/**
 * A message: a string is written as ISO 8859-1 where it holds every
 * character, else as UTF-8 in ECI 26; a Uint8Array's bytes are written as
 * they are.
 */
export type Message = string | Uint8Array;

export interface MessageOptions {
  /** 'A' to 'H', or 'auto' (the default: the smallest that holds the message). */
  version?: Version | Lowercase<Version> | 'auto';
  /** The message is GS1 data: a string in human form, "[01]09501101530003[10]AB-123" or "(01)...", or a Uint8Array holding the element string (GS, 0x1D, between elements). */
  gs1?: boolean;
  /** The message is one segment of this ECI (0 to 999999). A string is encoded in its character set (1 and 3 ISO 8859-1, 25 UTF-16BE, 26 UTF-8, 27 ASCII, 33 UTF-16LE, 34 and 35 UTF-32); for other ECIs give a Uint8Array. */
  eci?: number;
  /** Structured append: symbol position of total (totals up to 128). */
  append?: { position: number; total: number } | [number, number] | string;
  /** Adds the reader-programming codeword. */
  program?: boolean;
  /** Encodes the whole message in Byte mode. */
  bytesOnly?: boolean;
  /** Modules of quiet zone on each side (default 2, the symbol's own). */
  quiet?: number;
}

export interface WriteOptions extends MessageOptions {
  /** Pixels a module, 1 to 1000 (default 5). From 5 up the library paints the pixels; below, its modules are drawn as squares of that many pixels. In writeSvg(), any size above 0. */
  scale?: number;
  /** Colour of the dark modules (default black). */
  fore?: Colour;
  /** Colour of the light modules and the quiet zone (default white; "transparent" leaves them clear). */
  back?: Colour;
}

/** RGBA rows, as ImageData holds them. */
export interface Image {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

export interface Size {
  width: number;
  height: number;
  version: Version;
}

export interface Modules {
  columns: number;
  rows: number;
  version: Version;
  /** dark[row * columns + column] is 1 for a dark module, 0 for a light one. */
  dark: Uint8Array;
}

export interface EciSegment {
  /** The ECI of the bytes from begin to the next segment's begin; null before the first designation. */
  eci: number | null;
  begin: number;
}

export interface Point {
  x: number;
  y: number;
}

export interface ReadSymbol {
  /** The message as the symbol holds it (GS1: GS between elements; ECI: every segment's bytes). */
  bytes: Uint8Array;
  /** The message as text: GS1 data in human form "(01)...(10)...", ECI segments in their character sets, else ISO 8859-1. */
  text: string;
  version: Version;
  /** The corners of the symbol proper in pixels: top left, top right, bottom right, bottom left of the upright symbol. */
  corners: [Point, Point, Point, Point];
  gs1: boolean;
  /** The ECI segments; empty for a message without ECI. */
  eci: EciSegment[];
  append: { position: number; total: number } | null;
  program: boolean;
  mirrored: boolean;
  /** Of the symbol's top edge, in degrees clockwise from the image's x axis (0 up to 360). */
  angle: number;
  /** Codewords the error correction changed, and of them those mended as erasures. */
  corrected: number;
  erasures: number;
}

export interface ReadableImage {
  width: number;
  height: number;
  /** Rows of pixels without padding: RGBA (4 bytes), RGB (3) or grey (1) as format says. */
  data: Uint8Array | Uint8ClampedArray | ArrayBuffer;
  format?: 'rgba' | 'rgb' | 'grey' | 'gray';
}

export interface ReadOptions {
  /** The pixels' layout (default: image.format, else 'rgba'). */
  format?: 'rgba' | 'rgb' | 'grey' | 'gray';
  /** Every symbol of the image (up to 64), not only the first found. */
  all?: boolean;
}

/** A status other than success from the library. */
export class KvCodeOneError extends Error {
  readonly name: 'KvCodeOneError';
  /** The C function that returned it. */
  readonly operation: string;
  /** The status number. */
  readonly status: number;
  /** The status's name in the C header, such as 'KV_ERR_TOOLONG' or 'KV_READ_ERR_TOOLARGE'. */
  readonly code: string;
}

/**
 * Loads the WebAssembly module; await it once before any other call (later
 * calls give the same promise). source: a URL or path of kvcodeone.wasm, its
 * bytes, a compiled WebAssembly.Module or a fetch Response; by default the
 * file dist/kvcodeone.wasm of this package.
 */
export function init(source?: URL | string | ArrayBuffer | Uint8Array | WebAssembly.Module | Response): Promise<void>;

/** The library's version, such as "2.24". */
export function libraryVersion(): string;

/** Paints the message as a symbol in RGBA pixels. */
export function write(message: Message, options?: WriteOptions): Image;

/** The symbol as an SVG document, scale pixels a module. */
export function writeSvg(message: Message, options?: WriteOptions): string;

/** The size write() gives the message, in pixels, and the version it chooses. */
export function size(message: Message, options?: WriteOptions): Size;

/** The symbol's modules, its quiet zone included. */
export function modules(message: Message, options?: MessageOptions): Modules;

/** Finds and reads symbols: the first found, or every one with options.all; an empty array when there is none. */
export function read(image: ReadableImage, options?: ReadOptions): ReadSymbol[];
