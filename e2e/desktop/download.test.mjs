// A file the app's page makes (an export) is saved from the real host window: the host turns the
// page's download of its own blob into a save dialog, and the file lands where the dialog says.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { assertPrivateSession, startServer, waitFor, xdotool } from './harness.mjs';
import { startDrivenHost } from './webdriver.mjs';

const execFileP = promisify(execFile);

let server;
let driven;

before(async () => {
  assertPrivateSession();
  server = await startServer();
  driven = await startDrivenHost(server);
});

after(async () => {
  await driven?.stop();
  await server?.stop();
});

describe('saving a file the page made', () => {
  test('the save dialog offers the suggested name in the home folder and writes the file there', async () => {
    await driven.waitForText('Sign in to Veltumo');
    await driven.run(`
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob(['category,minutes\\nReading,25\\n'], { type: 'text/csv' }));
      link.download = 'veltumo-sessions.csv';
      document.body.append(link);
      link.click();
      link.remove();
      return null;`);
    // The dialog comes up titled with the suggested name, which fills its name field; Return saves.
    await waitFor(
      'the save dialog',
      () =>
        execFileP('xdotool', ['search', '--onlyvisible', '--name', '^veltumo-sessions\\.csv$'])
          .then(({ stdout }) => stdout.trim().length > 0)
          .catch(() => false),
      { timeoutMs: 30_000 },
    );
    await xdotool('key', 'Return');
    const saved = join(driven.home, 'veltumo-sessions.csv');
    const text = await waitFor('the saved file', () => readFile(saved, 'utf8').catch(() => null), { timeoutMs: 30_000 });
    assert.equal(text, 'category,minutes\nReading,25\n');
  });
});
