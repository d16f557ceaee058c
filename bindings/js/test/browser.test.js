// The demo page, examples/web/index.html, in headless Chromium (Debian's
// /usr/bin/chromium, or KVCODEONE_CHROMIUM) driven by puppeteer-core: a
// message typed into the page is painted on its canvas and read back from
// the canvas in the page; its PNG and SVG downloads hold what write() and
// writeSvg() give in Node; image files chosen in the page are read there,
// and the camera (Chromium's test pattern) is read without a fault.
// With KVCODEONE_BROWSER_REQUIRED=1 (scripts/test) a missing browser or
// driver fails the test rather than skipping it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as kv from '../src/index.js';
import { decodePng } from './png.js';

const root = fileURLToPath(new URL('../../..', import.meta.url));
const chromium = process.env.KVCODEONE_CHROMIUM || '/usr/bin/chromium';
let puppeteer = null;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch {
  // Reported below.
}
const missing = !existsSync(chromium) ? `no browser at ${chromium}` : !puppeteer ? 'puppeteer-core is not installed (npm ci in bindings/js)' : null;
const required = process.env.KVCODEONE_BROWSER_REQUIRED === '1';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png', '.jpg': 'image/jpeg' };

// The repository's files on a port of the loopback address, GET only.
function serve() {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root, path);
    if (request.method !== 'GET' || !file.startsWith(root) || !existsSync(file) || !TYPES[extname(file)]) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] }).end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

test('the demo page writes, reads its canvas back, saves PNG and SVG, reads image files and the camera in headless Chromium', { skip: !required && missing, timeout: 120000 }, async () => {
  assert.equal(missing, null);
  const server = await serve();
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // Root has no sandbox for the browser's processes; the camera is
    // Chromium's own test pattern.
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
      '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'],
  });
  const downloads = mkdtempSync(join(tmpdir(), 'kvcodeone-downloads-'));
  try {
    const page = await browser.newPage();
    await (await page.createCDPSession()).send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));
    await page.goto(`http://127.0.0.1:${server.address().port}/examples/web/index.html`);
    await page.waitForSelector('body[data-ready="yes"]', { timeout: 30000 });
    const text = (selector) => page.$eval(selector, (e) => e.textContent);

    // Typed: the canvas gets the symbol, which the page reads back from the canvas.
    const message = 'Typed in Chromium: 0123456789 Ωmega';
    await page.$eval('#message', (e) => { e.value = ''; });
    await page.type('#message', message);
    await page.click('#read-canvas');
    await page.waitForFunction(() => document.querySelector('#status').textContent.includes('the symbol above'));
    assert.equal(await text('#results li code'), message);
    assert.match(await text('#info'), /^version [A-H], \d+ × \d+ pixels$/);

    // Other options: a version, a scale and the quiet zone change the canvas.
    await page.select('#version', 'E');
    await page.$eval('#scale', (e) => { e.value = '5'; e.dispatchEvent(new Event('input')); });
    await page.$eval('#quiet', (e) => { e.value = '0'; e.dispatchEvent(new Event('input')); });
    assert.equal(await text('#info'), 'version E, 270 × 260 pixels');
    assert.deepEqual(await page.$eval('#symbol', (c) => [c.width, c.height]), [270, 260]);
    await page.click('#read-canvas');
    await page.waitForFunction(() => document.querySelector('#results li code')?.textContent === 'Typed in Chromium: 0123456789 Ωmega'
      && document.querySelector('#results li').textContent.includes('version E'));

    // The downloads: the canvas as a PNG file holds the pixels write() paints
    // in Node for the same settings, and the SVG file is writeSvg()'s.
    await kv.init();
    const settings = { version: 'E', scale: 5, quiet: 0, fore: '#000000', back: '#ffffff', gs1: false };
    const saved = async (button, name) => {
      await page.click(button);
      const file = join(downloads, name);
      for (let i = 0; i < 100 && !readdirSync(downloads).includes(name); ++i) await new Promise((r) => setTimeout(r, 100));
      return readFileSync(file);
    };
    const png = decodePng(await saved('#download-png', 'codeone.png'));
    const painted = kv.write(message, settings);
    assert.deepEqual([png.width, png.height, png.channels], [painted.width, painted.height, 4]);
    assert.ok(Buffer.from(png.data).equals(Buffer.from(painted.data)), 'the PNG holds the pixels write() paints');
    assert.equal((await saved('#download-svg', 'codeone.svg')).toString(), kv.writeSvg(message, settings));

    // A message the version cannot hold: the library's refusal, shown.
    await page.type('#message', 'x'.repeat(400));
    assert.match(await text('#error'), /KV_ERR_TOOLONG/);

    // GS1 data in human form.
    await page.select('#version', 'auto');
    await page.$eval('#message', (e) => { e.value = '[01]09501101530003[10]AB-123'; });
    await page.click('#gs1');
    await page.click('#read-canvas');
    await page.waitForFunction(() => document.querySelector('#results li')?.textContent.includes('GS1'));
    assert.equal(await text('#results li code'), '(01)09501101530003(10)AB-123');

    // Image files: a PNG the command wrote, and a photo of a turned symbol in JPEG.
    const input = await page.$('#file');
    for (const [file, expected] of [['hello.png', 'Hello, Code One!'], ['photo.jpg', 'Code One, read from a photo: lot 4711, 2026-12-25']]) {
      await input.uploadFile(join(root, 'examples', file));
      await page.waitForFunction((name) => document.querySelector('#status').textContent.endsWith(name), {}, file);
      assert.equal(await text('#status'), `1 symbol in ${file}`);
      assert.equal(await text('#results li code'), expected);
    }

    // The camera: its frames are read as they come (the test pattern shows no symbol).
    await page.click('#camera');
    await page.waitForFunction(() => document.querySelector('#video').videoWidth > 0 && !document.querySelector('#video').hidden);
    await new Promise((r) => setTimeout(r, 700));
    assert.equal(await text('#status'), '1 symbol in photo.jpg');
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
    server.close();
    rmSync(downloads, { recursive: true, force: true });
  }
});
