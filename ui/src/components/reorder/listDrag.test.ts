import { closestCenter, type ClientRect, type DroppableContainer, type SensorContext } from '@dnd-kit/core';
import { rectSortingStrategy, sortableKeyboardCoordinates, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { describe, expect, it } from 'vitest';
import { ListDragStore } from './listDragStore';
import { arrowDirection, keyboardStep } from './listKeyboard';
import { closestSlot, slotShift, type Offset, type Slot } from './listSlots';

const ids = ['a', 'b', 'c', 'd', 'e'];
// A column of uneven entries and gaps, and a grid of three columns.
const column: Slot[] = [
  { left: 20, top: 100, width: 300, height: 40 },
  { left: 20, top: 150, width: 300, height: 60 },
  { left: 20, top: 218, width: 300, height: 40 },
  { left: 20, top: 268, width: 300, height: 30 },
  { left: 20, top: 310, width: 300, height: 40 },
];
const grid: Slot[] = ids.map((_, index) => ({ left: 10 + (index % 3) * 110, top: 10 + Math.floor(index / 3) * 70, width: 100, height: 60 }));

const clientRect = ({ left, top, width, height }: Slot): ClientRect => ({ left, top, width, height, right: left + width, bottom: top + height });

/** A store that has measured `slots` (one element per entry) and started dragging entry `from`. */
function draggedStore(slots: Slot[], from: number, layout: 'vertical' | 'rect' = 'vertical') {
  const store = new ListDragStore();
  store.layout = layout;
  ids.forEach((id, index) => {
    const node = document.createElement('li');
    node.getBoundingClientRect = () => ({ ...clientRect(slots[index]!), x: slots[index]!.left, y: slots[index]!.top, toJSON: () => ({}) });
    store.setNode(id, node);
  });
  store.begin(ids, ids[from]!);
  return store;
}

/**
 * Our keyboard step from `store` as the toolkit's coordinate getters answer: where the dragged entry's
 * corner goes from `current` (its corner on screen, moved by `delta` so far), or undefined for no step.
 */
function ourStep(store: ListDragStore, code: string, current: Offset, delta: Offset) {
  const next = keyboardStep(store, arrowDirection(code)!);
  return next ? { x: current.x + next.x - delta.x, y: current.y + next.y - delta.y } : undefined;
}

/** The toolkit's droppable containers of one sortable list over `slots`. */
function containersOf(slots: Slot[]) {
  const rects = new Map<string, ClientRect>(ids.map((id, index) => [id, clientRect(slots[index]!)]));
  const containers = new Map<string, DroppableContainer>(
    ids.map((id, index) => [
      id,
      {
        id,
        key: id,
        disabled: false,
        node: { current: document.createElement('li') },
        rect: { current: rects.get(id)! },
        data: { current: { sortable: { containerId: 'list', index, items: ids } } },
      },
    ]),
  );
  return { rects, containers: Object.assign(containers, { getEnabled: () => [...containers.values()] }) };
}

describe("a reorderable list's own drag geometry", () => {
  it("takes as target the entry the toolkit's closestCenter puts first", () => {
    const { rects, containers } = containersOf(column);
    for (const [from, dy] of [[0, 0], [0, 30], [0, 95], [1, -45], [2, 60], [4, -400], [3, 500]] as const) {
      const origin = column[from]!;
      const [first] = closestCenter({
        active: { id: ids[from]!, data: { current: {} }, rect: { current: { initial: null, translated: null } } },
        collisionRect: clientRect({ ...origin, top: origin.top + dy }),
        droppableRects: rects,
        droppableContainers: [...containers.values()],
        pointerCoordinates: null,
      });
      expect(ids[closestSlot(column, from, { x: 0, y: dy })]).toBe(first!.id);
    }
  });

  it.each([
    ['column', column, 'vertical', verticalListSortingStrategy],
    ['grid', grid, 'rect', rectSortingStrategy],
  ] as const)("slides the other entries of a %s as the toolkit's strategy does", (_case, slots, layout, strategy) => {
    const rects = slots.map(clientRect);
    for (let from = 0; from < ids.length; from += 1)
      for (let target = 0; target < ids.length; target += 1)
        for (let index = 0; index < ids.length; index += 1) {
          if (index === from) continue;
          const expected = strategy({ rects, activeNodeRect: rects[from]!, activeIndex: from, overIndex: target, index });
          expect(slotShift(slots, layout, from, target, index)).toEqual({ x: expected?.x ?? 0, y: expected?.y ?? 0 });
        }
  });

  it.each([
    ['ArrowDown', 0, 0, true],
    ['ArrowDown', 1, 3, true],
    ['ArrowDown', 4, 4, false],
    ['ArrowUp', 3, 3, true],
    ['ArrowUp', 3, 1, true],
    ['ArrowUp', 0, 0, false],
    ['ArrowRight', 2, 2, false],
  ] as const)("steps as the toolkit's sortable keyboard does: %s from entry %i while over entry %i", (code, from, over, moves) => {
    const store = draggedStore(column, from);
    const delta = { x: 0, y: over === from ? 0 : sortableLanding(from, over) - column[from]!.top };
    store.move(delta);
    expect(store.targetIndex).toBe(over);
    const { rects, containers } = containersOf(column);
    const overRect = rects.get(ids[over]!)!;
    const collisionRect = clientRect({ ...column[from]!, top: column[from]!.top + delta.y });
    const context = {
      active: { id: ids[from], data: containers.get(ids[from]!)!.data, rect: { current: {} } },
      collisionRect,
      droppableRects: rects,
      droppableContainers: containers,
      over: { id: ids[over], rect: overRect, disabled: false, data: containers.get(ids[over]!)!.data },
      scrollableAncestors: [],
    } as unknown as SensorContext;
    const current = { x: collisionRect.left, y: collisionRect.top };
    const expected = sortableKeyboardCoordinates(new KeyboardEvent('keydown', { code }), { active: ids[from]!, context, currentCoordinates: current });
    expect(expected !== undefined).toBe(moves);
    expect(ourStep(store, code, current, delta)).toEqual(expected);
  });
});

/** Where the toolkit's keyboard lays entry `from` on entry `to`: bottoms lined up going down, tops going up. */
function sortableLanding(from: number, to: number) {
  const slot = column[to]!;
  return from < to ? slot.top + slot.height - column[from]!.height : slot.top;
}

describe("a reorderable list's drag state", () => {
  it('writes, on a step, only the entries whose slide or target mark changes, and says each new target once', () => {
    const store = draggedStore(column, 0);
    const nodes = new Map(ids.map((id) => [id, document.createElement('li')]));
    for (const [id, node] of nodes) {
      node.getBoundingClientRect = () => ({ ...clientRect(column[ids.indexOf(id)]!), x: 0, y: 0, toJSON: () => ({}) });
      store.setNode(id, node);
    }
    store.begin(ids, 'a');
    const written = new Set<string>();
    const observer = new MutationObserver((records) => records.forEach((record) => written.add((record.target as HTMLElement).id)));
    for (const [id, node] of nodes) {
      node.id = id;
      observer.observe(node, { attributes: true });
    }
    const step = (dy: number) => {
      written.clear();
      store.move({ x: 0, y: dy });
      observer.takeRecords().forEach((record) => written.add((record.target as HTMLElement).id));
      return [...written].sort();
    };
    const shown = () => ids.map((id) => `${nodes.get(id)!.style.transform}|${nodes.get(id)!.dataset.over ?? ''}`);

    expect(step(60)).toEqual(['b']);
    expect(store.takeNewTarget()).toBe('b');
    expect(store.takeNewTarget()).toBeNull();
    expect(step(75)).toEqual([]); // still over b
    expect(step(130)).toEqual(['b', 'c']);
    expect(shown()).toEqual(['|', 'translate3d(0px, -50px, 0)|false', 'translate3d(0px, -48px, 0)|true', '|', '|']);
    expect(store.takeNewTarget()).toBe('c');

    store.end();
    expect(shown()).toEqual(['|', '|false', '|false', '|', '|']);
    expect(store.targetId).toBe('c');
    store.move({ x: 0, y: 300 });
    expect(store.targetId).toBe('c');
    observer.disconnect();
  });
});

describe('a board of lists (the days of a week)', () => {
  // Two days side by side and an empty one below; each day's drop area holds its entries.
  const rows: Record<string, Slot & { day: string }> = {
    a1: { day: 'mon', left: 20, top: 100, width: 300, height: 40 },
    a2: { day: 'mon', left: 20, top: 144, width: 300, height: 40 },
    a3: { day: 'mon', left: 20, top: 188, width: 300, height: 40 },
    b1: { day: 'tue', left: 400, top: 100, width: 300, height: 40 },
  };
  const areas: Record<string, Slot> = {
    'area:mon': { left: 16, top: 96, width: 308, height: 140 },
    'area:tue': { left: 396, top: 96, width: 308, height: 48 },
    'area:wed': { left: 16, top: 300, width: 308, height: 34 },
  };
  const groups = [
    { ids: ['a1', 'a2', 'a3'], area: 'area:mon' },
    { ids: ['b1'], area: 'area:tue' },
    { ids: [], area: 'area:wed' },
  ];
  const slotOf = (id: string): Slot => rows[id] ?? areas[id]!;
  // The toolkit's view: every entry a sortable droppable of its day, every area a plain droppable.
  const order = ['a1', 'a2', 'a3', 'area:mon', 'b1', 'area:tue', 'area:wed'];
  const rects = new Map(order.map((id) => [id, clientRect(slotOf(id))]));
  const containers = new Map<string, DroppableContainer>(
    order.map((id) => {
      const row = rows[id];
      const items = row ? Object.keys(rows).filter((other) => rows[other]!.day === row.day) : [];
      const data = row ? { sortable: { containerId: row.day, index: items.indexOf(id), items } } : {};
      const container = { id, key: id, disabled: false, node: { current: document.createElement('li') }, rect: { current: rects.get(id)! }, data: { current: data } };
      return [id, container];
    }),
  );
  const enabled = Object.assign(containers, { getEnabled: () => [...containers.values()] });

  function board(activeId: string) {
    const store = Object.assign(new ListDragStore(), { overClass: 'drop-line' });
    const nodes = new Map(order.map((id) => [id, document.createElement('li')]));
    for (const [id, node] of nodes) {
      node.getBoundingClientRect = () => ({ ...clientRect(slotOf(id)), x: 0, y: 0, toJSON: () => ({}) });
      store.setNode(id, node);
    }
    store.beginGroups(groups, activeId, true);
    const shown = () => Object.keys(rows).map((id) => `${nodes.get(id)!.style.transform}${nodes.get(id)!.classList.contains('drop-line') ? '|over' : ''}`);
    return { store, shown };
  }

  it.each([
    ['a1', 0, 0, 'a1', ['', '', '', '']],
    ['a1', 0, 44, 'a2', ['', 'translate3d(0px, -44px, 0)|over', '', '']],
    ['a1', 0, 60, 'area:mon', ['', '', '', '']],
    ['a1', 0, 95, 'a3', ['', 'translate3d(0px, -44px, 0)', 'translate3d(0px, -44px, 0)|over', '']],
    ['a3', 0, -90, 'a1', ['translate3d(0px, 44px, 0)|over', 'translate3d(0px, 44px, 0)', '', '']],
    ['a1', 380, 0, 'b1', ['', '', '', '|over']],
    ['a2', 0, 160, 'area:wed', ['', '', '', '']],
    ['b1', -380, 44, 'a2', ['', '|over', '', '']],
  ] as const)("drags %s by (%i, %i) onto the toolkit's closest centre, %s, sliding only its own day", (activeId, dx, dy, expected, look) => {
    const { store, shown } = board(activeId);
    const origin = slotOf(activeId);
    const [first] = closestCenter({
      active: { id: activeId, data: { current: {} }, rect: { current: { initial: null, translated: null } } },
      collisionRect: clientRect({ ...origin, left: origin.left + dx, top: origin.top + dy }),
      droppableRects: rects,
      droppableContainers: [...containers.values()],
      pointerCoordinates: null,
    });
    // Through the other days and back: what a step leaves behind is cleared by the next.
    store.move({ x: 380, y: 300 });
    store.move({ x: dx, y: dy });
    expect(store.targetId).toBe(first!.id);
    expect(store.targetId).toBe(expected);
    expect(shown()).toEqual(look);
    expect(store.overOwnListAt({ x: dx, y: dy })).toBe(rows[expected]?.day === rows[activeId]!.day);
  });

  it.each([
    ['a1', 'ArrowRight'],
    ['a1', 'ArrowDown'],
    ['a3', 'ArrowDown'],
    ['a2', 'ArrowUp'],
    ['b1', 'ArrowLeft'],
    ['b1', 'ArrowDown'],
  ] as const)("steps %s with %s as the toolkit's sortable keyboard does, across days", (activeId, code) => {
    const { store } = board(activeId);
    const origin = clientRect(slotOf(activeId));
    const context = {
      active: { id: activeId, data: containers.get(activeId)!.data, rect: { current: {} } },
      collisionRect: origin,
      droppableRects: rects,
      droppableContainers: enabled,
      over: { id: activeId, rect: origin, disabled: false, data: containers.get(activeId)!.data },
      scrollableAncestors: [],
    } as unknown as SensorContext;
    const current = { x: origin.left, y: origin.top };
    const expected = sortableKeyboardCoordinates(new KeyboardEvent('keydown', { code }), { active: activeId, context, currentCoordinates: current });
    expect(ourStep(store, code, current, { x: 0, y: 0 })).toEqual(expected);
  });
});
