import { describe, expect, it } from 'vitest';
import { checkPhotoFile, clampPan, cropRect, dragPan } from './photo';

describe('photo file check', () => {
  it.each([
    [null, 'missing'],
    [{ type: 'image/gif', size: 10 }, 'type'],
    [{ type: '', size: 10 }, 'type'],
    [{ type: 'image/png', size: 0 }, 'invalid'],
    [{ type: 'image/png', size: Number.NaN }, 'invalid'],
    [{ type: 'image/png', size: 5_242_880 }, null],
    [{ type: 'image/png', size: 5_242_881 }, 'size'],
    [{ type: 'image/jpeg', size: 1 }, null],
    [{ type: 'image/webp', size: 1 }, null],
  ])('%j → %s', (file, want) => {
    expect(checkPhotoFile(file)).toBe(want);
  });
});

describe('crop geometry', () => {
  it('takes the centred square of the short side at zoom 1', () => {
    expect(cropRect(400, 200, 1, { x: 0, y: 0 })).toEqual({ x: 100, y: 0, side: 200 });
  });

  it('shrinks the square with zoom and never lets it leave the image', () => {
    expect(cropRect(400, 200, 2, { x: 1000, y: -1000 })).toEqual({ x: 300, y: 0, side: 100 });
    expect(clampPan(400, 200, 1, { x: -500, y: 30 })).toEqual({ x: -100, y: 0 });
    expect(cropRect(300, 300, 9, { x: 0, y: 0 }).side).toBe(100);
  });

  it('moves the crop against the pointer, scaled from screen to image pixels', () => {
    // A 200-pixel crop side shown 100 pixels wide: 10 screen pixels are 20 image pixels.
    expect(dragPan(400, 200, 1, { x: 0, y: 0 }, 10, 0, 100)).toEqual({ x: -20, y: 0 });
  });
});
