import { EXPORT_FORMAT, EXPORT_VERSION } from './exportDocument';
import { IMPORT_MAX_PARTS, IMPORT_PART_CHARS } from './importParts';

/** Why a file cannot be imported; the server answers the same codes in its error's hint. */
export type ImportProblem =
  | 'IMPORT_DAMAGED'
  | 'IMPORT_NOT_EXPORT'
  | 'IMPORT_NEWER_VERSION'
  | 'IMPORT_TOO_LARGE'
  | 'IMPORT_INCOMPLETE';

export const IMPORT_PROBLEMS: readonly ImportProblem[] = [
  'IMPORT_DAMAGED',
  'IMPORT_NOT_EXPORT',
  'IMPORT_NEWER_VERSION',
  'IMPORT_TOO_LARGE',
  'IMPORT_INCOMPLETE',
];

const TABLES = [
  'categories',
  'weekly_tasks',
  'weekly_task_completions',
  'daily_tasks',
  'focus_sessions',
  'study_cycles',
  'study_cycle_items',
] as const;

/**
 * The checks that need no server, so a wrong file is refused before anything is sent: readable
 * JSON, the export's format, a version this build reads, lists where the tables belong. The server
 * checks all of it again, and every row, when it commits.
 */
export function checkImportText(text: string): { problem: ImportProblem | null; version: number | null } {
  if (text.length > IMPORT_PART_CHARS * IMPORT_MAX_PARTS) return { problem: 'IMPORT_TOO_LARGE', version: null };
  let document: unknown;
  try {
    document = JSON.parse(text);
  } catch {
    return { problem: 'IMPORT_DAMAGED', version: null };
  }
  if (typeof document !== 'object' || document === null || Array.isArray(document)) {
    return { problem: 'IMPORT_NOT_EXPORT', version: null };
  }
  const record = document as Record<string, unknown>;
  if (record.format !== EXPORT_FORMAT) return { problem: 'IMPORT_NOT_EXPORT', version: null };
  const version = record.version;
  if (typeof version !== 'number' || !Number.isFinite(version)) return { problem: 'IMPORT_DAMAGED', version: null };
  if (version > EXPORT_VERSION) return { problem: 'IMPORT_NEWER_VERSION', version };
  if (version !== EXPORT_VERSION) return { problem: 'IMPORT_DAMAGED', version };
  const misshapen = TABLES.some((table) => {
    const rows = record[table];
    return rows !== undefined && rows !== null && !Array.isArray(rows);
  });
  return { problem: misshapen ? 'IMPORT_DAMAGED' : null, version };
}

/** The problem code a server error carries, if it is one of ours. */
export function importProblemOf(hint: string | null | undefined): ImportProblem | null {
  return IMPORT_PROBLEMS.find((problem) => problem === hint) ?? null;
}
