import { Link } from 'react-router';
import { useTranslation } from '../../contexts/LanguageContext';
import type { ActivityOccurrence } from '../../data/weeklyActivityRules';
import { CategoryBadge } from '../categories/CategoryBadge';
import { twoDigits } from './homeFigures';

interface CardFrameProps {
  id: string;
  title: string;
  link: { to: string; label: string };
  loading: boolean;
  empty: string | null;
  children: React.ReactNode;
}

function ListCard({ id, title, link, loading, empty, children }: CardFrameProps) {
  const t = useTranslation();
  return (
    <section className="dw-card flex min-w-0 flex-1 flex-col gap-3 p-6" aria-labelledby={id}>
      <div className="flex items-center justify-between gap-3">
        <h2 id={id} className="dw-label-meta text-espresso-soft">
          {title}
        </h2>
        <Link to={link.to} className="dw-label-meta text-matcha hover:underline">
          {link.label}
        </Link>
      </div>
      {loading ? (
        <p role="status" className="text-sm text-espresso-soft">
          {t('common.loading')}
        </p>
      ) : empty !== null ? (
        <p className="text-sm text-espresso-soft">{empty}</p>
      ) : (
        children
      )}
    </section>
  );
}

interface UpcomingActivitiesCardProps {
  occurrences: readonly ActivityOccurrence[];
  loading: boolean;
  onStart: (activity: ActivityOccurrence) => void;
}

/** The next three planned activities, each one click from a focus session. */
export function UpcomingActivitiesCard({ occurrences, loading, onStart }: UpcomingActivitiesCardProps) {
  const t = useTranslation();
  return (
    <ListCard
      id="home-upcoming-activities"
      title={t('dashboard.todayRoutineTitle')}
      link={{ to: '/weekly-tasks', label: t('dashboard.viewWeeklyPlan') }}
      loading={loading}
      empty={occurrences.length === 0 ? t('dashboard.todayRoutineEmpty') : null}
    >
      <ol className="flex flex-col divide-y divide-[var(--border)]">
        {occurrences.map((activity, index) => (
          <li key={activity.occurrenceKey} className="flex items-center gap-3 py-2">
            <span className="font-mono-ui text-xs text-espresso-faint">{twoDigits(index + 1)}</span>
            <div className="flex min-w-0 flex-1 flex-col gap-1">
              <span className="truncate font-bold text-espresso">{activity.title}</span>
              <span className="flex flex-wrap items-center gap-2 text-xs text-espresso-soft">
                {activity.categories ? (
                  <CategoryBadge name={activity.categories.name} color={activity.categories.color} />
                ) : (
                  <span className="text-clay">{t('dashboard.categoryPending')}</span>
                )}
                {`${activity.target_minutes} min`}
              </span>
            </div>
            <button
              type="button"
              className="dw-button dw-button-secondary dw-button-sm"
              aria-label={`${t('dashboard.startActivity')} ${activity.title}`}
              onClick={() => onStart(activity)}
            >
              {t('dashboard.startActivity')}
            </button>
          </li>
        ))}
      </ol>
    </ListCard>
  );
}

interface OpenTasksCardProps {
  tasks: readonly { id: string; title: string; priority: string | null }[];
  loading: boolean;
}

/** The open daily tasks, the most urgent first. */
export function OpenTasksCard({ tasks, loading }: OpenTasksCardProps) {
  const t = useTranslation();
  return (
    <ListCard
      id="home-open-tasks"
      title={t('dashboard.todayTasksTitle')}
      link={{ to: '/daily-planner', label: t('dashboard.openTasks') }}
      loading={loading}
      empty={tasks.length === 0 ? t('dashboard.todayTasksEmpty') : null}
    >
      <ul className="flex flex-col divide-y divide-[var(--border)]">
        {tasks.map((task) => (
          <li key={task.id} className="flex items-center justify-between gap-3 py-2">
            <span className="truncate text-espresso">{task.title}</span>
            {(task.priority === 'P1' || task.priority === 'P2') && (
              <span className="font-mono-ui text-xs text-clay">{task.priority}</span>
            )}
          </li>
        ))}
      </ul>
    </ListCard>
  );
}
