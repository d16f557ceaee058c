// What npm users get: npm pack gives kvcodeone-VERSION.tgz with the module
// in it, which installs offline into an empty folder, where a script of
// theirs writes and reads a symbol. The version is the library's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as kv from '../src/index.js';

const here = fileURLToPath(new URL('..', import.meta.url));
const manifest = JSON.parse(readFileSync(join(here, 'package.json'), 'utf8'));

test("the package's version is the library's", async () => {
  await kv.init();
  assert.equal(manifest.version.split('.').slice(0, 2).join('.'), kv.libraryVersion());
  const project = readFileSync(join(here, '../../CMakeLists.txt'), 'utf8');
  assert.equal(/project\(kvcodeone VERSION ([0-9.]+)/.exec(project)[1], manifest.version);
});

test('npm pack, npm install offline into an empty folder, write and read there', () => {
  const work = mkdtempSync(join(tmpdir(), 'kvcodeone-pack-'));
  try {
    const npm = (args, cwd) => execFileSync('npm', args, { cwd, encoding: 'utf8', env: { ...process.env, npm_config_cache: join(work, 'cache') } });
    const tarball = npm(['pack', '--silent', '--pack-destination', work], here).trim().split('\n').at(-1);
    assert.equal(tarball, `kvcodeone-${manifest.version}.tgz`);
    const listing = execFileSync('tar', ['-tzf', join(work, tarball)], { encoding: 'utf8' }).split('\n').filter(Boolean).sort();
    assert.deepEqual(listing, ['package/README.md', 'package/dist/kvcodeone.wasm', 'package/package.json', 'package/src/index.d.ts',
      'package/src/index.js', 'package/src/wasm.js']);

    const user = join(work, 'user');
    execFileSync('mkdir', [user]);
    writeFileSync(join(user, 'package.json'), '{ "name": "user", "private": true, "type": "module" }\n');
    npm(['install', '--offline', '--no-audit', '--no-fund', join(work, tarball)], user);
    writeFileSync(join(user, 'main.js'), [
      "import { init, write, read, size } from 'kvcodeone';",
      'await init();',
      "const image = write('Hello from npm', { scale: 6 });",
      "const [symbol] = read(image);",
      "console.log(JSON.stringify([symbol.text, symbol.version, image.width, image.height, size('Hello from npm', { scale: 6 })]));",
    ].join('\n'));
    const out = execFileSync(process.execPath, ['main.js'], { cwd: user, encoding: 'utf8' });
    const [text, version, width, height, measured] = JSON.parse(out);
    assert.equal(text, 'Hello from npm');
    assert.deepEqual(measured, { width, height, version });
    // The declarations come along for TypeScript users.
    assert.match(readFileSync(join(user, 'node_modules/kvcodeone/src/index.d.ts'), 'utf8'), /export function read\(/);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
