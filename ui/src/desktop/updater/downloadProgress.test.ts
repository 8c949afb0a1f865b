import { describe, expect, it } from 'vitest';
import type { UpdaterProgress } from '../commands';
import { applyProgress, DOWNLOAD_START } from './downloadProgress';

const started = (contentLength: number | null): UpdaterProgress => ({ handle: 1, event: 'Started', contentLength });
const chunk = (chunkLength: number): UpdaterProgress => ({ handle: 1, event: 'Progress', chunkLength });
const finished: UpdaterProgress = { handle: 1, event: 'Finished' };

function percents(events: UpdaterProgress[]): (number | null)[] {
  let progress = DOWNLOAD_START;
  return events.map((event) => (progress = applyProgress(progress, event)).percent);
}

describe('download percent', () => {
  it.each([
    ['a known size, rounded', [started(1000), chunk(333), chunk(333), finished], [0, 33, 67, 100]],
    ['all bytes in but not finished stays at 99', [started(1000), chunk(995), chunk(5), finished], [0, 99, 99, 100]],
    ['a size of 0 counts as unknown', [started(0), chunk(10), finished], [null, null, 100]],
    [
      'no content length: no percent until Finished',
      [started(null), chunk(500), chunk(500), finished],
      [null, null, null, 100],
    ],
    ['more bytes than announced stays at 99', [started(100), chunk(150)], [0, 99]],
  ] as const)('%s', (_name, events, expected) => {
    expect(percents([...events])).toEqual(expected);
  });
});
