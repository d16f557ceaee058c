// A light page as a camera sees one, for the tests and bench/js to put
// symbols on: uneven light (a slow wave of swing levels about base) and
// seeded noise of up to noise levels, slightly warm, opaque RGBA.
export function unevenPage(width, height, { seed = 1, base = 200, swing = 30, noise = 24 } = {}) {
  const data = new Uint8ClampedArray(width * height * 4);
  let state = seed;
  const next = () => ((state = (state * 1103515245 + 12345) >>> 0) >>> 24) % noise;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const v = base + Math.round(swing * Math.sin(x / 180) * Math.cos(y / 140)) - next();
      data.set([v, v - 5, v - 11, 255], 4 * (y * width + x));
    }
  return { width, height, data };
}
