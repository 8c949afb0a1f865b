import { logBackendError, type DataError } from '../profiles';
import { supabase } from '../supabaseClient';
import { checkImportText, importProblemOf, type ImportProblem } from './importCheck';
import { splitIntoParts } from './importParts';

/** How many rows of each table an import added (focus sessions already stored are skipped). */
export type ImportCounts = Record<string, number>;

export interface ImportError extends DataError {
  /** Set when the file itself is the problem; the message is then the server's own words. */
  problem: ImportProblem | null;
}

/** Parts sent so far and the parts in all; `committing` once every part is on the server. */
export interface ImportProgress {
  sent: number;
  total: number;
  committing: boolean;
}

function failure(error: DataError): ImportError {
  logBackendError('Supabase data import failed:', error);
  return { ...error, problem: importProblemOf(error.hint) };
}

/**
 * Imports an export file's text into the signed-in account: the parts are staged one by one and one
 * commit writes everything or nothing. A file that fails the local checks sends nothing.
 */
export async function importExportText(
  text: string,
  onProgress: (progress: ImportProgress) => void = () => {},
): Promise<{ data: ImportCounts | null; error: ImportError | null }> {
  const checked = checkImportText(text);
  if (checked.problem) {
    return { data: null, error: { message: checked.problem, problem: checked.problem } };
  }
  try {
    const client = supabase();
    const parts = splitIntoParts(text);
    onProgress({ sent: 0, total: parts.length, committing: false });
    const begun = await client.rpc('begin_data_import', { p_part_count: parts.length });
    if (begun.error || typeof begun.data !== 'string') {
      return { data: null, error: failure(begun.error ?? { message: 'Import not started' }) };
    }
    const uploadId = begun.data;
    for (const [index, part] of parts.entries()) {
      const staged = await client.rpc('stage_data_import_part', {
        p_upload_id: uploadId,
        p_part_index: index,
        p_part: part,
      });
      if (staged.error) return { data: null, error: failure(staged.error) };
      onProgress({ sent: index + 1, total: parts.length, committing: false });
    }
    onProgress({ sent: parts.length, total: parts.length, committing: true });
    const committed = await client.rpc('commit_data_import', { p_upload_id: uploadId });
    if (committed.error) return { data: null, error: failure(committed.error) };
    return { data: (committed.data ?? {}) as ImportCounts, error: null };
  } catch (reason) {
    return { data: null, error: failure({ message: reason instanceof Error ? reason.message : String(reason) }) };
  }
}
