import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeRequest } from '../testing/fakeBackendClient';
import { importExportText, type ImportProgress } from './importData';
import { IMPORT_PART_CHARS } from './importParts';

const h = await vi.hoisted(async () => (await import('../testing/fakeBackendClient')).createFakeBackendClient());
vi.mock('../supabaseClient', () => ({ supabase: () => h.client }));

const UPLOAD = '7d4f7a36-0000-4000-8000-000000000001';

/** An export whose text needs three parts. */
const bigExport = JSON.stringify({
  format: 'veltumo-export',
  version: 1,
  daily_tasks: [{ title: 'x'.repeat(IMPORT_PART_CHARS * 2) }],
});

function answer(overrides: Partial<Record<string, (request: FakeRequest) => unknown>> = {}) {
  h.state.respond = (request) => {
    const special = overrides[request.table];
    if (special) return special(request) as { data?: unknown; error?: { message: string } | null };
    if (request.table === 'begin_data_import') return { data: UPLOAD };
    if (request.table === 'commit_data_import') return { data: { focus_sessions: 0, daily_tasks: 1 } };
    return { data: null };
  };
}

beforeEach(() => {
  h.state.requests = [];
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('importing an export file', () => {
  it('stages every part in order under one upload, then commits, reporting progress', async () => {
    answer();
    const progress: ImportProgress[] = [];
    const { data, error } = await importExportText(bigExport, (step) => progress.push(step));
    expect(error).toBeNull();
    expect(data).toEqual({ focus_sessions: 0, daily_tasks: 1 });
    const calls = h.state.requests.map((r) => r.table);
    expect(calls).toEqual(['begin_data_import', 'stage_data_import_part', 'stage_data_import_part', 'stage_data_import_part', 'commit_data_import']);
    expect(h.state.requests[0]?.values).toEqual({ p_part_count: 3 });
    const staged = h.state.requests.filter((r) => r.table === 'stage_data_import_part').map((r) => r.values as { p_upload_id: string; p_part_index: number; p_part: string });
    expect(staged.map((s) => [s.p_upload_id, s.p_part_index])).toEqual([[UPLOAD, 0], [UPLOAD, 1], [UPLOAD, 2]]);
    expect(staged.map((s) => s.p_part).join('')).toBe(bigExport);
    expect(progress.map((p) => `${p.sent}/${p.total}${p.committing ? ' commit' : ''}`)).toEqual(['0/3', '1/3', '2/3', '3/3', '3/3 commit']);
  });

  it('sends nothing for a file the local checks refuse', async () => {
    answer();
    const { error } = await importExportText(JSON.stringify({ format: 'veltumo-export', version: 3 }));
    expect(error?.problem).toBe('IMPORT_NEWER_VERSION');
    expect(h.state.requests).toEqual([]);
  });

  it.each([
    ['a part refused', 'stage_data_import_part', { message: 'This import is no longer open; start it again', hint: 'IMPORT_INCOMPLETE' }, 'IMPORT_INCOMPLETE'],
    ['the commit refused', 'commit_data_import', { message: 'The file is damaged', hint: 'IMPORT_DAMAGED', details: 'bad row' }, 'IMPORT_DAMAGED'],
    ['an unknown failure', 'commit_data_import', { message: 'canceling statement due to statement timeout', code: '57014' }, null],
  ])('%s: stops there and carries the server message and its problem code', async (_name, table, failure, problem) => {
    answer({ [table]: () => ({ error: failure }) });
    const { data, error } = await importExportText(bigExport);
    expect(data).toBeNull();
    expect(error).toMatchObject({ message: failure.message, problem });
    const after = h.state.requests.findIndex((r) => r.table === table);
    expect(h.state.requests.slice(after + 1)).toEqual([]);
  });
});
