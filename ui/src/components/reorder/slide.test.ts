import { describe, expect, it, vi } from 'vitest';
import { slide, stopSlide } from './slide';

/** An element whose animations are stand-ins: each stays where the test puts its (eased) progress. */
function animatedElement() {
  const node = document.createElement('li');
  const animations: { keyframes: Keyframe[]; options: KeyframeAnimationOptions; progress: number; cancelled: boolean }[] = [];
  node.animate = vi.fn((keyframes: Keyframe[], options: KeyframeAnimationOptions) => {
    const record = { keyframes, options, progress: 0, cancelled: false };
    animations.push(record);
    return {
      get playState() {
        return record.cancelled ? 'idle' : 'running';
      },
      effect: { getComputedTiming: () => ({ progress: record.progress }) },
      cancel: () => {
        record.cancelled = true;
      },
    } as unknown as Animation;
  }) as unknown as HTMLElement['animate'];
  return { node, animations };
}

describe('slide', () => {
  it('slides from the old place to the new one, and a cut-short slide goes on from where it is drawn', () => {
    const { node, animations } = animatedElement();
    slide(node, { x: 0, y: 0 }, { x: 0, y: 40 });
    expect(animations[0]).toMatchObject({
      keyframes: [{ transform: 'translate3d(0px, 0px, 0)' }, { transform: 'translate3d(0px, 40px, 0)' }],
      options: { duration: 200, easing: 'ease' },
    });

    animations[0]!.progress = 0.25;
    slide(node, { x: 0, y: 40 }, { x: 0, y: 80 });
    expect(animations[0]!.cancelled).toBe(true);
    expect(animations[1]!.keyframes).toEqual([{ transform: 'translate3d(0px, 10px, 0)' }, { transform: 'translate3d(0px, 80px, 0)' }]);

    // Sent back to where it is drawn: nothing to slide, and nothing left running.
    animations[1]!.progress = 0.5;
    slide(node, { x: 0, y: 80 }, { x: 0, y: 45 });
    expect(animations).toHaveLength(2);
    expect(animations[1]!.cancelled).toBe(true);
  });

  it('stops a running slide at once', () => {
    const { node, animations } = animatedElement();
    slide(node, { x: 0, y: 0 }, { x: 30, y: 0 });
    stopSlide(node);
    expect(animations[0]!.cancelled).toBe(true);
    // The next slide starts from the place it is given, not from the stopped one.
    slide(node, { x: 30, y: 0 }, { x: 60, y: 0 });
    expect(animations[1]!.keyframes[0]).toEqual({ transform: 'translate3d(30px, 0px, 0)' });
  });
});
