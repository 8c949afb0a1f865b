import { closestCenter, type ClientRect, type DroppableContainer, type SensorContext } from '@dnd-kit/core';
import { sortableKeyboardCoordinates } from '@dnd-kit/sortable';
import { describe, expect, it } from 'vitest';
import { closestCenterOfKeptRects, keptRectsKeyboardCoordinates } from './dragGeometry';

/**
 * Five rows 40 px high, 50 px apart, in one sortable list. Like the toolkit's own rectangles, each works
 * out `left` and `top` on every read from the current scroll offset (here `page.scrollY`), and counts
 * those reads.
 */
function fixture() {
  const page = { scrollY: 0, reads: 0 };
  const ids = ['a', 'b', 'c', 'd', 'e'];
  const rects = new Map<string, ClientRect>();
  const containers = new Map<string, DroppableContainer>();
  ids.forEach((id, index) => {
    const measuredTop = 100 + index * 50;
    const rect = {
      width: 300,
      height: 40,
      get left() {
        page.reads += 1;
        return 20;
      },
      get right() {
        return 320;
      },
      get top() {
        page.reads += 1;
        return measuredTop - page.scrollY;
      },
      get bottom() {
        return measuredTop + 40 - page.scrollY;
      },
    };
    rects.set(id, rect);
    const node = document.createElement('li');
    document.body.append(node);
    containers.set(id, {
      id,
      key: id,
      disabled: false,
      node: { current: node },
      rect: { current: rect },
      data: { current: { sortable: { containerId: 'list', index, items: ids } } },
    });
  });
  const droppableContainers = Object.assign(containers, {
    getEnabled: () => [...containers.values()],
    getNodeFor: (id: string) => containers.get(id)?.node.current,
    toArray: () => [...containers.values()],
  });
  return { page, rects, containers: droppableContainers };
}

const box = (top: number) => ({ left: 20, top, width: 300, height: 40, right: 320, bottom: top + 40 });

describe('collisions over kept rectangle positions', () => {
  it("ranks the droppables as the toolkit's closestCenter does, reading each position once until the page scrolls", () => {
    const { page, rects, containers } = fixture();
    const args = (top: number) => ({
      active: { id: 'b', data: { current: {} }, rect: { current: { initial: null, translated: null } } },
      collisionRect: box(top),
      droppableRects: rects,
      droppableContainers: [...containers.values()],
      pointerCoordinates: null,
    });
    const ranked = (top: number) => closestCenterOfKeptRects(args(top)).map((c) => [c.id, c.data?.value]);
    const expected = (top: number) => closestCenter(args(top)).map((c) => [c.id, c.data?.value]);

    for (const top of [90, 151, 176, 260, 500]) expect(ranked(top)).toEqual(expected(top));
    const reads = page.reads;
    for (const top of [120, 230]) ranked(top);
    expect(page.reads).toBe(reads);

    page.scrollY = 75;
    window.dispatchEvent(new Event('scroll'));
    for (const top of [90, 151, 260]) expect(ranked(top)).toEqual(expected(top));
  });

  it.each([
    ['ArrowDown', 'b', 'b', true],
    ['ArrowDown', 'b', 'c', true],
    ['ArrowUp', 'd', 'd', true],
    ['ArrowUp', 'd', 'b', true],
    ['ArrowDown', 'e', 'e', false],
    ['ArrowRight', 'c', 'c', false],
  ])("moves as the toolkit's sortable keyboard steps do: %s from %s while over %s", (code, activeId, overId, moves) => {
    const { rects, containers } = fixture();
    const active = rects.get(activeId)!;
    const over = rects.get(overId)!;
    const context = {
      active: { id: activeId, data: containers.get(activeId)!.data, rect: { current: { initial: null, translated: null } } },
      collisionRect: box(over.top),
      droppableRects: rects,
      droppableContainers: containers,
      over: { id: overId, rect: over, disabled: false, data: containers.get(overId)!.data },
      scrollableAncestors: [],
    } as unknown as SensorContext;
    const step = (getter: typeof sortableKeyboardCoordinates) => {
      const event = new KeyboardEvent('keydown', { code });
      return getter(event, { active: activeId, context, currentCoordinates: { x: active.left, y: over.top } });
    };
    const expected = step(sortableKeyboardCoordinates);
    expect(expected !== undefined).toBe(moves);
    expect(step(keptRectsKeyboardCoordinates)).toEqual(expected);
  });
});
