// The JavaScript section of the project's README runs as written: its
// example, run in this package's folder (where 'kvcodeone' is this
// package), prints the lines its comments show; the file names it gives
// are this version's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('..', import.meta.url));
const readme = readFileSync(join(here, '../../README.md'), 'utf8');
const section = readme.slice(readme.indexOf('\n## JavaScript'), readme.indexOf('\n## ', readme.indexOf('\n## JavaScript') + 1));

test("the README's JavaScript example prints what it says", () => {
  assert.ok(section.length > 100, 'README.md has a section "## JavaScript"');
  const code = /```js\n([\s\S]*?)```/.exec(section)[1];
  const lines = code.split('\n');
  // The comment lines right after a console.log are its output.
  const expected = lines.filter((line, i) => line.startsWith('// ') && /console\.log/.test(lines[i - 1] ?? '')).map((line) => line.slice(3));
  assert.ok(expected.length >= 4);
  const file = join(here, `readme-example-${process.pid}.mjs`);
  writeFileSync(file, code);
  try {
    const printed = execFileSync(process.execPath, [file], { cwd: here, encoding: 'utf8' }).trimEnd().split('\n');
    assert.deepEqual(printed, expected);
  } finally {
    rmSync(file, { force: true });
  }
});

test("the README's commands name this version's package", () => {
  const { version } = JSON.parse(readFileSync(join(here, 'package.json'), 'utf8'));
  const names = [...section.matchAll(/kvcodeone-([0-9.]+)\.tgz/g)].map((m) => m[1]);
  assert.ok(names.length >= 2);
  for (const name of names) assert.equal(name, version);
});
