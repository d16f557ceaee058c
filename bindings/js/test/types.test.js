// The TypeScript declarations hold what the package does: test/types/usage.ts,
// written as a user would against 'kvcodeone', compiles under --strict with
// the resolution Node uses, and the misuses it marks are refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('..', import.meta.url));
let tsc = null;
try {
  tsc = createRequire(import.meta.url).resolve('typescript/bin/tsc');
} catch {
  // Reported as the skip's reason.
}

test('the declarations type-check a user\'s program and refuse its misuses', { skip: tsc ? false : 'typescript is not installed (npm ci in bindings/js)' }, () => {
  const args = [tsc, '--noEmit', '--strict', '--module', 'nodenext', '--moduleResolution', 'nodenext', '--target', 'es2022',
    '--lib', 'es2022,dom', '--skipLibCheck', 'test/types/usage.ts'];
  try {
    execFileSync(process.execPath, args, { cwd: here, encoding: 'utf8' });
  } catch (error) {
    assert.fail(`tsc: ${error.stdout}${error.stderr}`);
  }
});
