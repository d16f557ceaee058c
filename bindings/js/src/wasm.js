// The loader of kvcodeone.wasm: finds the module beside the package (or takes
// what the host hands over), answers its four imports and keeps the one
// instance every call of the package shares. The module keeps no state
// between calls; the instance only holds the memory the calls borrow.

let exportsOfModule = null;
let pending = null;

// The module asks for nothing but these: memory growth is noted (views are
// made afresh for every call anyway), the environment is empty, and an exit
// can only come from an abort inside the module.
function imports() {
  return {
    env: {
      emscripten_notify_memory_growth() {},
    },
    wasi_snapshot_preview1: {
      proc_exit(code) {
        throw new Error(`kvcodeone: the WebAssembly module stopped (exit status ${code})`);
      },
      environ_sizes_get(countAt, sizeAt) {
        const view = new DataView(exportsOfModule.memory.buffer);
        view.setUint32(countAt, 0, true);
        view.setUint32(sizeAt, 0, true);
        return 0;
      },
      environ_get() {
        return 0;
      },
    },
  };
}

async function bytesOf(source) {
  if (source instanceof URL || typeof source === 'string') {
    const url = source instanceof URL ? source : new URL(source, import.meta.url);
    if (url.protocol === 'file:') {
      const { readFile } = await import('node:fs/promises');
      return readFile(url);
    }
    const response = await fetch(url);
    if (!response.ok) throw new Error(`kvcodeone: ${url} could not be loaded (HTTP ${response.status})`);
    return response.arrayBuffer();
  }
  if (typeof Response !== 'undefined' && source instanceof Response) return source.arrayBuffer();
  return source;
}

// A function of one SIMD128 instruction: engines without WebAssembly SIMD
// refuse it, as they refuse the module built with it.
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);

async function compile(bytes) {
  try {
    return await WebAssembly.compile(bytes);
  } catch (error) {
    if (!WebAssembly.validate(SIMD_PROBE))
      throw new Error('kvcodeone: this JavaScript engine lacks WebAssembly SIMD, which kvcodeone.wasm needs (Chrome 91, Firefox 89, Safari 16.4, Node 16.4 and later have it)', { cause: error });
    throw error;
  }
}

async function instantiate(source) {
  const found = await bytesOf(source ?? new URL('../dist/kvcodeone.wasm', import.meta.url));
  const module = found instanceof WebAssembly.Module ? found : await compile(found);
  const instance = await WebAssembly.instantiate(module, imports());
  exportsOfModule = instance.exports;
  exportsOfModule._initialize();
  return exportsOfModule;
}

/**
 * Loads the module once; later calls give the same promise. source: a URL or
 * path of kvcodeone.wasm, its bytes, a compiled WebAssembly.Module or a
 * fetch Response; by default the file in dist/ beside this package.
 */
export function load(source) {
  if (!pending) {
    pending = instantiate(source).catch((error) => {
      pending = null;
      throw error;
    });
  }
  return pending;
}

/** The module's exports; an Error before load() has finished. */
export function wasm() {
  if (!exportsOfModule) throw new Error('kvcodeone: call and await init() before any other function');
  return exportsOfModule;
}
