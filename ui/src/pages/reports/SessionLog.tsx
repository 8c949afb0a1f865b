import { Trash2 } from 'lucide-react';
import { useState } from 'react';
import { CategoryBadge } from '../../components/categories/CategoryBadge';
import { useLanguage } from '../../contexts/LanguageContext';
import type { FocusSession } from '../../data/focusSessions';
import { formatMinutesLabel } from '../../i18n/durationLabels';
import { useLabelLists } from '../../i18n/labelLists';
import { SectionHeading } from './FigureTile';

export const SESSION_LOG_ROWS = 15;

const TYPE_KEYS: Record<string, string> = {
  pomodoro: 'reports.table.typePomodoro',
  timer: 'reports.table.typeTimer',
  cycle: 'reports.table.typeCycle',
  manual: 'reports.table.typeManual',
};

export interface SessionLogProps {
  /** Newest first, as the session list holds them. */
  sessions: readonly FocusSession[];
  onDelete: (id: string) => Promise<{ error: unknown }>;
}

/** The newest loaded sessions, each deletable at once. */
export function SessionLog({ sessions, onDelete }: SessionLogProps) {
  const { t, formatHour } = useLanguage();
  const labels = useLabelLists();
  const [failedId, setFailedId] = useState<string | null>(null);
  const rows = sessions.slice(0, SESSION_LOG_ROWS);

  const dateText = (text: string) => {
    const date = new Date(text);
    if (Number.isNaN(date.getTime())) return '—';
    return `${labels.monthsShort[date.getMonth()]} ${date.getDate()}, ${date.getFullYear()} · ${formatHour(date)}`;
  };

  async function remove(id: string) {
    setFailedId(null);
    const { error } = await onDelete(id);
    if (error) setFailedId(id);
  }

  return (
    <section className="dw-card flex flex-col gap-3 p-4">
      <SectionHeading title={t('reports.sessionLog')} />
      {rows.length === 0 ? (
        <p className="text-espresso-soft">{t('reports.noSessionsLogged')}</p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-left text-sm">
            <thead>
              <tr className="dw-label-meta">
                <th scope="col">{t('reports.table.date')}</th>
                <th scope="col">{t('reports.table.category')}</th>
                <th scope="col">{t('reports.table.type')}</th>
                <th scope="col">{t('reports.table.duration')}</th>
                <th scope="col">{t('reports.table.notes')}</th>
                <th scope="col">
                  <span className="sr-only">{t('reports.table.deleteSession')}</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {rows.map((session) => {
                const typeKey = TYPE_KEYS[session.session_type];
                return (
                  <tr key={session.id} className="border-t border-line">
                    <td className="py-2 font-mono">{dateText(session.started_at)}</td>
                    <td>
                      {session.categories ? (
                        <CategoryBadge name={session.categories.name} color={session.categories.color} />
                      ) : (
                        t('common.uncategorized')
                      )}
                    </td>
                    <td>{`${typeKey ? t(typeKey) : session.session_type}${session.is_manual ? ' *' : ''}`}</td>
                    <td className="font-mono">{formatMinutesLabel(Number(session.duration_minutes) || 0)}</td>
                    <td>{session.notes || '—'}</td>
                    <td>
                      <button
                        type="button"
                        className="dw-button dw-button-ghost dw-button-sm"
                        aria-label={t('reports.table.deleteSession')}
                        title={t('reports.table.deleteSession')}
                        onClick={() => void remove(session.id)}
                      >
                        <Trash2 aria-hidden="true" size={14} />
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      {failedId ? (
        <p role="alert" className="text-danger">
          {t('reports.deleteFailed')}
        </p>
      ) : null}
    </section>
  );
}
