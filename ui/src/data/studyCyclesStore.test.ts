import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CycleStepInput, StudyCycle } from './studyCycleRules';

const h = await vi.hoisted(async () => (await import('./testing/fakeBackendClient')).createFakeBackendClient());
vi.mock('./supabaseClient', () => ({ supabase: () => h.client }));

const { createStudyCyclesStore } = await import('./studyCyclesStore');

const item = (id: string, position: number) => ({
  id,
  cycle_id: 'c1',
  position,
  label: `L-${id}`,
  item_type: 'short_break',
  duration_minutes: 10,
  color: '#FFFFFF',
  category_id: null,
});
const EXAM: StudyCycle = {
  id: 'c1',
  user_id: 'u1',
  name: 'Exam week',
  created_at: '2026-01-01T00:00:00Z',
  study_cycle_items: [item('b', 1), item('a', 0), item('c', 2)],
};
const subject = (overrides: Partial<CycleStepInput> = {}): CycleStepInput => ({
  label: 'Calculus',
  item_type: 'subject',
  duration_minutes: 50,
  color: '#FF3B30',
  category_id: 'cat',
  ...overrides,
});

async function loadedStore() {
  h.state.respond = () => ({ data: [EXAM] });
  const store = createStudyCyclesStore({ userId: 'u1' });
  await store.refetch();
  h.state.requests.length = 0;
  return store;
}

const order = (store: Awaited<ReturnType<typeof loadedStore>>) =>
  store.state.get().cycles[0]!.study_cycle_items.map((i) => `${i.id}:${i.position}`);

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  h.state.requests.length = 0;
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('study cycles store', () => {
  it('reads the steps in position order', async () => {
    expect(order(await loadedStore())).toEqual(['a:0', 'b:1', 'c:2']);
  });

  it.each([
    ['  ', [subject()], 'Cycle name is required', undefined],
    ['Exam', [], 'At least one cycle step is required', undefined],
    ['Exam', [subject({ label: ' ' })], 'Every cycle step needs a label and valid duration', undefined],
    ['Exam', [subject({ duration_minutes: 0 })], 'Every cycle step needs a label and valid duration', undefined],
    ['Exam', [subject({ category_id: null })], 'Every subject needs a category', 'CATEGORY_REQUIRED'],
  ])('refuses name %j with steps %j before any request', async (name, steps, message, code) => {
    const store = await loadedStore();
    for (const result of [await store.createCycle(name, steps), await store.updateCycle('c1', name, steps)]) {
      expect(result.error).toEqual(code ? { message, code } : { message });
    }
    expect(h.state.requests).toEqual([]);
  });

  it('a create whose steps fail removes the new cycle and answers the step error', async () => {
    const store = await loadedStore();
    h.state.respond = (request) =>
      request.table === 'study_cycle_items' ? { error: { message: 'step refused' } } : { data: { id: 'new', name: 'Exam' } };
    const result = await store.createCycle(' Exam ', [subject()]);
    expect(result.error).toEqual({ message: 'step refused' });
    expect(h.state.requests.map((r) => `${r.table}:${r.action}`)).toEqual([
      'study_cycles:insert',
      'study_cycle_items:insert',
      'study_cycles:delete',
    ]);
    expect(h.state.requests[0]!.values).toEqual({ user_id: 'u1', name: 'Exam' });
    expect(h.state.requests[2]!.filters).toEqual({ id: 'new', user_id: 'u1' });
  });

  it('an edit is one procedure call; a refused one changes nothing here', async () => {
    const store = await loadedStore();
    expect((await store.updateCycle('other', 'X', [subject()])).error).toEqual({ message: 'Cycle not found' });
    h.state.respond = () => ({ error: { message: 'dropped' } });
    const result = await store.updateCycle('c1', ' Finals ', [subject(), subject({ label: 'Rest', item_type: 'short_break', category_id: null })]);
    expect(result.error).toEqual({ message: 'dropped' });
    expect(h.state.requests).toHaveLength(1);
    expect(h.state.requests[0]).toMatchObject({
      table: 'update_study_cycle',
      action: 'rpc',
      values: {
        p_cycle_id: 'c1',
        p_name: 'Finals',
        p_items: [
          { label: 'Calculus', item_type: 'subject', duration_minutes: 50, color: '#FF3B30', category_id: 'cat' },
          { label: 'Rest', item_type: 'short_break', duration_minutes: 50, color: '#FF3B30', category_id: null },
        ],
      },
    });
    expect(store.state.get().cycles[0]!.name).toBe('Exam week');
  });

  it.each([
    ['misses a step', ['a', 'b']],
    ['repeats a step', ['a', 'a', 'b']],
    ['names an unknown step', ['a', 'b', 'x']],
  ])('a reorder that %s is refused without a request', async (_case, ids) => {
    const store = await loadedStore();
    expect((await store.reorderCycleItems('c1', ids)).error).toEqual({ message: 'Cycle items do not match the saved cycle' });
    expect(h.state.requests).toEqual([]);
  });

  it('a reorder shows the new order at once and puts the old one back when refused', async () => {
    const store = await loadedStore();
    h.state.respond = () => ({ error: { message: 'down' } });
    const pending = store.reorderCycleItems('c1', ['c', 'a', 'b']);
    expect(order(store)).toEqual(['c:0', 'a:1', 'b:2']);
    expect((await pending).error).toEqual({ message: 'down' });
    expect(order(store)).toEqual(['a:0', 'b:1', 'c:2']);
    expect(errors).toHaveBeenCalledWith('Supabase study cycle reorder failed:', expect.objectContaining({ message: 'down' }));

    h.state.respond = () => ({});
    expect((await store.reorderCycleItems('c1', ['b', 'c', 'a'])).error).toBeNull();
    expect(order(store)).toEqual(['b:0', 'c:1', 'a:2']);
    expect(h.state.requests.at(-1)).toMatchObject({ table: 'reorder_study_cycle_items', values: { p_cycle_id: 'c1', p_item_ids: ['b', 'c', 'a'] } });
  });
});
