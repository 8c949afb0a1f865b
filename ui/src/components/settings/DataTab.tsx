import { Check, Download, Loader2, Upload } from 'lucide-react';
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useAuth } from '../../contexts/auth/AuthContext';
import { useCategories } from '../../contexts/categories/useCategories';
import { downloadTextFile } from '../../data/dataTransfer/downloadFile';
import { exportFileDate, fetchExportDocument } from '../../data/dataTransfer/exportDocument';
import type { ImportProblem } from '../../data/dataTransfer/importCheck';
import { importExportText, type ImportCounts, type ImportError, type ImportProgress } from '../../data/dataTransfer/importData';
import { sessionsCsv } from '../../data/dataTransfer/sessionsCsv';
import { fetchFocusSessions } from '../../data/focusSessions';
import { categoryDisplayName } from '../categories/categoryDisplay';
import { SettingsSection } from './SettingsSection';

type ExportKind = 'csv' | 'json';

type ExportState =
  | { phase: 'idle' }
  | { phase: 'working'; kind: ExportKind }
  | { phase: 'done'; name: string }
  | { phase: 'error'; detail: string };

type ImportState =
  | { phase: 'idle' }
  | { phase: 'reading' }
  | { phase: 'sending'; progress: ImportProgress }
  | { phase: 'done'; counts: ImportCounts }
  | { phase: 'error'; problem: ImportProblem | null; detail: string | null };

const PROBLEM_KEYS: Record<ImportProblem, string> = {
  IMPORT_DAMAGED: 'dataTransfer.importDamaged',
  IMPORT_NOT_EXPORT: 'dataTransfer.importNotExport',
  IMPORT_NEWER_VERSION: 'dataTransfer.importNewerVersion',
  IMPORT_TOO_LARGE: 'dataTransfer.importTooLarge',
  IMPORT_INCOMPLETE: 'dataTransfer.importIncomplete',
};

/** The words of a failed import: ours for a known problem, and the server's own message when it sent one. */
function importFailure(error: ImportError): ImportState {
  const fromServer = error.message !== error.problem;
  const words = error.details ? `${error.message} (${error.details})` : error.message;
  return { phase: 'error', problem: error.problem, detail: fromServer && words ? words : null };
}

/** Exporting the user's data (sessions as CSV, everything as JSON) and importing a JSON export. */
export function DataTab() {
  const t = useTranslation();
  const { user, retryProfile } = useAuth();
  const { refetch: refetchCategories } = useCategories();
  const [exporting, setExporting] = useState<ExportState>({ phase: 'idle' });
  const [importing, setImporting] = useState<ImportState>({ phase: 'idle' });
  const fileInput = useRef<HTMLInputElement>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const exportBusy = exporting.phase === 'working';
  const importBusy = importing.phase === 'reading' || importing.phase === 'sending';

  async function exportData(kind: ExportKind) {
    if (!user) {
      setExporting({ phase: 'error', detail: 'Not signed in' });
      return;
    }
    setExporting({ phase: 'working', kind });
    const now = new Date();
    const day = exportFileDate(now);
    if (kind === 'csv') {
      const { data, error } = await fetchFocusSessions(user.id);
      if (!mounted.current) return;
      if (error || !data) {
        setExporting({ phase: 'error', detail: error?.message ?? '' });
        return;
      }
      const name = `veltumo-sessions-${day}.csv`;
      const text = sessionsCsv(data, (stored) =>
        stored === null ? t('common.uncategorized') : categoryDisplayName(stored, t),
      );
      downloadTextFile(name, text, 'text/csv;charset=utf-8');
      setExporting({ phase: 'done', name });
      return;
    }
    const { data, error } = await fetchExportDocument(user.id, now);
    if (!mounted.current) return;
    if (error || !data) {
      setExporting({ phase: 'error', detail: error?.message ?? '' });
      return;
    }
    const name = `veltumo-export-${day}.json`;
    downloadTextFile(name, JSON.stringify(data), 'application/json');
    setExporting({ phase: 'done', name });
  }

  async function importFile(event: ChangeEvent<HTMLInputElement>) {
    const file = event.target.files?.[0];
    // The same file may be chosen again after a failure.
    event.target.value = '';
    if (!file) return;
    setImporting({ phase: 'reading' });
    let text: string;
    try {
      text = await file.text();
    } catch (reason) {
      if (mounted.current) {
        setImporting({ phase: 'error', problem: null, detail: reason instanceof Error ? reason.message : String(reason) });
      }
      return;
    }
    const { data, error } = await importExportText(text, (progress) => {
      if (mounted.current) setImporting({ phase: 'sending', progress });
    });
    if (!mounted.current) return;
    if (error || !data) {
      setImporting(importFailure(error ?? { message: '', problem: null }));
      return;
    }
    setImporting({ phase: 'done', counts: data });
    // The profile's goal and the category list changed under the open screens.
    retryProfile();
    void refetchCategories();
  }

  return (
    <div className="flex flex-col gap-6">
      <SettingsSection title={t('dataTransfer.exportTitle')}>
        <p className="text-sm text-espresso-soft">{t('dataTransfer.exportDescription')}</p>
        <div className="flex flex-wrap gap-2">
          <button
            type="button"
            className="dw-button dw-button-secondary dw-button-sm"
            disabled={exportBusy}
            onClick={() => void exportData('csv')}
          >
            <Download size={14} aria-hidden="true" />
            {t('dataTransfer.exportCsv')}
          </button>
          <button
            type="button"
            className="dw-button dw-button-secondary dw-button-sm"
            disabled={exportBusy}
            onClick={() => void exportData('json')}
          >
            <Download size={14} aria-hidden="true" />
            {t('dataTransfer.exportJson')}
          </button>
        </div>
        <div className="text-sm text-espresso-soft" aria-live="polite">
          {exporting.phase === 'working' && (
            <p role="status" className="flex items-center gap-2">
              <Loader2 size={14} className="animate-spin" aria-hidden="true" />
              {t('dataTransfer.exporting')}
            </p>
          )}
          {exporting.phase === 'done' && (
            <p role="status" className="flex items-center gap-2">
              <Check size={14} aria-hidden="true" />
              {t('dataTransfer.exported', { name: exporting.name })}
            </p>
          )}
          {exporting.phase === 'error' && (
            <p role="alert" className="text-clay">
              {exporting.detail ? `${t('dataTransfer.exportFailed')} ${exporting.detail}` : t('dataTransfer.exportFailed')}
            </p>
          )}
        </div>
        <p className="text-xs text-espresso-faint">{t('dataTransfer.csvNote')}</p>
      </SettingsSection>

      <SettingsSection title={t('dataTransfer.importTitle')}>
        <p className="text-sm text-espresso-soft">{t('dataTransfer.importDescription')}</p>
        <div>
          <button
            type="button"
            className="dw-button dw-button-secondary dw-button-sm"
            disabled={importBusy}
            onClick={() => fileInput.current?.click()}
          >
            <Upload size={14} aria-hidden="true" />
            {t('dataTransfer.importChoose')}
          </button>
          <input
            ref={fileInput}
            type="file"
            accept="application/json,.json"
            className="hidden"
            data-testid="import-file"
            onChange={(event) => void importFile(event)}
          />
        </div>
        <ImportStatus state={importing} />
      </SettingsSection>
    </div>
  );
}

function ImportStatus({ state }: { state: ImportState }) {
  const t = useTranslation();
  switch (state.phase) {
    case 'reading':
      return (
        <p role="status" className="flex items-center gap-2 text-sm text-espresso-soft">
          <Loader2 size={14} className="animate-spin" aria-hidden="true" />
          {t('dataTransfer.importReading')}
        </p>
      );
    case 'sending': {
      const { sent, total, committing } = state.progress;
      const percent = total > 0 ? Math.round((sent / total) * 100) : 0;
      return (
        <div className="flex flex-col gap-2 text-sm text-espresso-soft">
          <p role="status" className="flex items-center gap-2">
            <Loader2 size={14} className="animate-spin" aria-hidden="true" />
            {committing
              ? t('dataTransfer.importCommitting')
              : t('dataTransfer.importSending', { sent: String(sent), total: String(total) })}
          </p>
          <div
            role="progressbar"
            aria-label={t('dataTransfer.progressLabel')}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={percent}
            className="h-1.5 w-full overflow-hidden rounded-full bg-[var(--border)]"
          >
            <div className="h-full bg-matcha" style={{ width: `${percent}%` }} />
          </div>
        </div>
      );
    }
    case 'done': {
      const count = (key: string) => String(state.counts[key] ?? 0);
      return (
        <p role="status" className="flex items-center gap-2 text-sm text-espresso-soft">
          <Check size={14} aria-hidden="true" />
          {t('dataTransfer.importDone', {
            sessions: count('focus_sessions'),
            activities: count('weekly_tasks'),
            tasks: count('daily_tasks'),
            cycles: count('study_cycles'),
          })}
        </p>
      );
    }
    case 'error':
      return (
        <div role="alert" className="flex flex-col gap-1 text-sm text-clay">
          <p>{t(state.problem ? PROBLEM_KEYS[state.problem] : 'dataTransfer.importFailed')}</p>
          {state.detail && <p className="text-xs">{state.detail}</p>}
        </div>
      );
    default:
      return null;
  }
}
