import { CSS } from '@dnd-kit/utilities';
import { closestSlot, slotShift, type Offset, type Slot, type SlotLayout } from './listSlots';
import { SLIDE } from './slide';

/*
 * The drag state of one reorderable list (or of a board of them), outside React: which entry is
 * dragged, which one it is over, and how far it has moved. A step writes the slide and the target mark of
 * just the entries whose part changed, straight on their elements: no render of the list or of its
 * entries. The dragged entry's own transform is React's under a pointer (it follows the toolkit's drag)
 * and the store's on a keyboard step (`stepTo`); the others' transforms and marks are the store's, and
 * only while a drag is on.
 */

const IDLE = '';

/** One list of a board: its entries in order and the id of its drop area's element, if it has one. */
export interface DragGroup {
  ids: readonly string[];
  area?: string;
}

export class ListDragStore {
  private readonly nodes = new Map<string, HTMLElement>();
  private list: HTMLElement | null = null;
  private liveRegion: HTMLElement | null = null;
  private readonly applied = new Map<string, string>();
  private slots: Slot[] = [];
  private ids: string[] = [];
  private entryCount = 0;
  private groupOf: number[] = [];
  private groupStart: number[] = [];
  private groupSlots: Slot[][] = [];
  private indexById = new Map<string, number>();
  private from = -1;
  private target = -1;
  private announced = -1;
  private dragging = false;
  /** The dragged entry's movement since the drag started, scrolling included. */
  delta: Offset = { x: 0, y: 0 };
  layout: SlotLayout = 'vertical';
  /** Whether the drag is the keyboard's: its steps slide, a pointer's are followed at once. */
  byKeyboard = false;
  /** The class that marks the entry under the dragged one; without it, `data-over` says it. */
  overClass: string | null = null;
  /** What the list does when the dragged entry comes over a new entry or area (says so, shows it). */
  onNewTarget: ((activeId: string, overId: string) => void) | null = null;

  /** Keeps (or, with null, forgets) the element an entry is drawn in, to measure when a drag starts. */
  setNode(id: string, node: HTMLElement | null) {
    if (node) this.nodes.set(id, node);
    else this.nodes.delete(id);
  }

  /** Keeps the list's own element: the toolkit's live region follows it. */
  readonly setList = (node: HTMLElement | null) => {
    this.list = node;
  };

  /**
   * Says `text` in the toolkit's live region, written straight into it: a step's announcement would
   * otherwise be one more render. The toolkit's own announcements (lift, drop, cancel) alternate, so
   * each of them still differs from what it last drew and is written again.
   */
  announce(text: string) {
    const region = this.liveRegion;
    if (!region) return;
    const only = region.firstChild;
    if (only instanceof Text && only === region.lastChild) only.data = text;
    else region.textContent = text;
  }

  /** Measures every entry once, in the list's order; `activeId` is the dragged one. */
  begin(ids: readonly string[], activeId: string, byKeyboard = false) {
    this.beginGroups([{ ids }], activeId, byKeyboard);
  }

  /**
   * The same for a board of lists (the days of a week): entries move within their list and onto the
   * others, and each list's drop area (when it has one) is a target of its own, after its entries.
   */
  beginGroups(groups: readonly DragGroup[], activeId: string, byKeyboard = false) {
    this.liveRegion = liveRegionAfter(this.list);
    this.byKeyboard = byKeyboard;
    const entries = groups.flatMap((group, index) => group.ids.map((id) => ({ id, group: index })));
    const areas = groups.flatMap((group, index) => (group.area === undefined ? [] : [{ id: group.area, group: index }]));
    this.entryCount = entries.length;
    this.ids = [...entries, ...areas].map((entry) => entry.id);
    this.groupOf = [...entries, ...areas].map((entry) => entry.group);
    this.groupStart = groups.map((_, index) => this.groupOf.indexOf(index));
    this.indexById = new Map(this.ids.map((id, index) => [id, index]));
    this.slots = this.ids.map((id) => {
      const rect = this.nodes.get(id)?.getBoundingClientRect();
      return rect ? { left: rect.left, top: rect.top, width: rect.width, height: rect.height } : { left: 0, top: 0, width: 0, height: 0 };
    });
    this.groupSlots = groups.map((group, index) => this.slots.slice(this.groupStart[index], this.groupStart[index]! + group.ids.length));
    this.from = this.ids.indexOf(activeId);
    this.target = this.from;
    this.announced = this.from;
    this.delta = { x: 0, y: 0 };
    this.dragging = this.from >= 0 && this.from < this.entryCount;
    this.applied.clear();
    for (const id of this.ids.slice(0, this.entryCount)) this.applied.set(id, this.entryState(id));
  }

  /** The dragged entry moved: takes the entry it is now over. */
  move(delta: Offset) {
    if (!this.dragging) return;
    this.delta = delta;
    const target = closestSlot(this.slots, this.from, delta);
    if (target < 0 || target === this.target) return;
    // Within one list only the entries from the old target to the new one change their slide or mark;
    // leaving the dragged entry's list (or coming back) also moves those between it and the target.
    const ends = this.inOwnList(target) === this.inOwnList(this.target) ? [target, this.target] : [target, this.target, this.from];
    this.target = target;
    this.write(Math.min(...ends), Math.min(Math.max(...ends), this.entryCount - 1));
  }

  /** The dragged entry moved by `delta`: takes the entry it is now over and tells the list of a new one. */
  follow(delta: Offset) {
    this.move(delta);
    const over = this.takeNewTarget();
    if (over !== null) this.onNewTarget?.(this.ids[this.from]!, over);
  }

  /** A pointer's or a touch's step, from the toolkit: a keyboard drag's steps come from its own sensor. */
  followPointer(delta: Offset) {
    if (!this.byKeyboard) this.follow(delta);
  }

  /**
   * A keyboard step to `delta`: the dragged entry's transform is written straight on its element (it
   * slides there: its transition is set while a keyboard drag lasts), then the drag follows it. As with a
   * pointer, it shows its move only over the entries of its own list.
   */
  stepTo(delta: Offset) {
    if (!this.dragging) return;
    const node = this.nodes.get(this.ids[this.from]!);
    if (node) node.style.transform = this.overOwnListAt(delta) ? CSS.Translate.toString({ ...delta, scaleX: 1, scaleY: 1 })! : '';
    this.follow(delta);
  }

  /** The drag is over; what it was over stays readable until the next one starts. */
  end() {
    if (!this.dragging) return;
    this.dragging = false;
    this.write();
  }

  get active(): boolean {
    return this.dragging;
  }

  get slotsNow(): readonly Slot[] {
    return this.slots;
  }

  get fromIndex(): number {
    return this.from;
  }

  get targetIndex(): number {
    return this.target;
  }

  /** The id of the entry (or drop area) the last drag was over, itself included. */
  get targetId(): string | null {
    return this.ids[this.target] ?? null;
  }

  /** Whether slot `index` is an entry of the dragged entry's own list (not another list's, nor an area). */
  inOwnList(index: number): boolean {
    return index >= 0 && index < this.entryCount && this.groupOf[index] === this.groupOf[this.from];
  }

  /** Whether the dragged entry, moved by `delta`, is over an entry of its own list (where it shows its move). */
  overOwnListAt(delta: Offset): boolean {
    return this.dragging && this.inOwnList(closestSlot(this.slots, this.from, delta));
  }

  /** The id of the entry or area under the dragged one when it changed since last asked, else null. */
  takeNewTarget(): string | null {
    if (this.target < 0 || this.target === this.announced) return null;
    this.announced = this.target;
    return this.ids[this.target] ?? null;
  }

  /**
   * One entry's part of the state, as one value that stays equal while nothing it shows changes: empty
   * when no drag is on, else its slide and whether it is under the dragged entry (`x y over`). Only the
   * entries of the dragged one's list slide, and only while it is over one of them.
   */
  entryState(id: string): string {
    if (!this.dragging) return IDLE;
    const index = this.indexById.get(id) ?? -1;
    const over = index === this.target && index !== this.from ? 1 : 0;
    if (!this.inOwnList(this.target) || !this.inOwnList(index)) return `0 0 ${over}`;
    const start = this.groupStart[this.groupOf[index]!]!;
    const slots = this.groupSlots[this.groupOf[index]!]!;
    const { x, y } = slotShift(slots, this.layout, this.from - start, this.target - start, index - start);
    return `${x} ${y} ${over}`;
  }

  /** Brings each entry's element to its part of the state, touching only those whose part changed. */
  private write(first = 0, last = this.entryCount - 1) {
    for (let index = first; index <= last; index += 1) {
      const id = this.ids[index]!;
      const state = this.entryState(id);
      const before = this.applied.get(id) ?? IDLE;
      if (state === before) continue;
      this.applied.set(id, state);
      const node = this.nodes.get(id);
      if (node) this.paint(node, parseEntryState(before), parseEntryState(state));
    }
  }

  private paint(node: HTMLElement, before: EntryPart | null, after: EntryPart | null) {
    const from = before?.shift ?? NO_SHIFT;
    const to = after?.shift ?? NO_SHIFT;
    if (from.x !== to.x || from.y !== to.y) {
      // At the drop the slide goes with the transform: the entries take their new places at once.
      node.style.transition = after ? SLIDE : '';
      node.style.transform = to.x || to.y ? `translate3d(${to.x}px, ${to.y}px, 0)` : '';
    }
    const over = after?.over ?? false;
    if ((before?.over ?? false) === over) return;
    if (this.overClass) node.classList.toggle(this.overClass, over);
    else node.setAttribute('data-over', over ? 'true' : 'false');
  }
}

/** The toolkit draws its instructions and its live region right after the list's element. */
function liveRegionAfter(list: HTMLElement | null): HTMLElement | null {
  for (let node = list?.nextElementSibling; node; node = node.nextElementSibling) {
    if (node instanceof HTMLElement && node.hasAttribute('aria-live')) return node;
  }
  return null;
}

interface EntryPart {
  shift: Offset;
  over: boolean;
}

const NO_SHIFT: Offset = { x: 0, y: 0 };

/** What an entry's state string says. */
function parseEntryState(state: string): EntryPart | null {
  if (state === IDLE) return null;
  const [x, y, over] = state.split(' ');
  return { shift: { x: Number(x), y: Number(y) }, over: over === '1' };
}
