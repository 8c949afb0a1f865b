import { Plus } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { ActivityEditorDialog, type EditorTarget } from '../components/weekly/ActivityEditorDialog';
import { CurrentSessionPanel } from '../components/weekly/CurrentSessionPanel';
import { DayActivities } from '../components/weekly/DayActivities';
import { startActivityFocus, type StartMode } from '../components/weekly/startActivityFocus';
import { focusedMinutesByWeekday, weekBounds, weekdayOf } from '../components/weekly/weekBounds';
import { WEEKDAY_FULL_KEYS } from '../components/weekly/weekdayKeys';
import { WeekGrid } from '../components/weekly/WeekGrid';
import { useDeleteConfirmation } from '../components/reorder/useDeleteConfirmation';
import { TaskDeleteDialog } from '../components/reorder/TaskDeleteDialog';
import { useTranslation } from '../contexts/LanguageContext';
import { useAuth } from '../contexts/auth/AuthContext';
import { useSessionList } from '../contexts/sessions/useSessionList';
import { useTimerStatus } from '../contexts/timer/useTimer';
import { useWeeklyActivities } from '../contexts/weekly/useWeeklyActivities';
import { goalMinutesForDate } from '../data/goalConfig';
import { activitiesOfDay, mergeUntimedOrder, type WeeklyActivity } from '../data/weeklyActivityRules';
import { WEEKDAY_SHORT_KEYS } from '../i18n/labelLists';

export { DayActivities } from '../components/weekly/DayActivities';
export { TaskRow } from '../components/weekly/TaskRow';

/** The weekly routine: the day view or the week grid, the focused minutes against the goal, start focus. */
export default function WeeklyTasksPage() {
  const t = useTranslation();
  const navigate = useNavigate();
  const timer = useTimerStatus();
  const { goalConfig } = useAuth();
  const store = useWeeklyActivities();
  const [bounds] = useState(() => weekBounds(new Date()));
  const today = weekdayOf(new Date());
  const sessions = useSessionList({ from: bounds.start, to: bounds.end });
  const [view, setView] = useState<'day' | 'week'>('day');
  const [selectedDay, setSelectedDay] = useState(today);
  const [editor, setEditor] = useState<EditorTarget | null>(null);
  const deletion = useDeleteConfirmation<WeeklyActivity>(store.deleteTask);
  const [resetting, setResetting] = useState(false);
  const [resetFailed, setResetFailed] = useState(false);
  const [reorderFailed, setReorderFailed] = useState(false);
  const [announcement, setAnnouncement] = useState('');
  const [busyDay, setBusyDay] = useState<number | null>(null);

  const completed = store.tasks.filter((activity) => activity.is_completed).length;
  const activeId =
    timer.isRunning && !timer.activeCycle && (timer.mode !== 'pomodoro' || timer.phase === 'work') ? timer.activeTaskId : null;
  const focused = useMemo(() => focusedMinutesByWeekday(sessions.sessions, bounds), [sessions.sessions, bounds]);
  const goals = useMemo(
    () =>
      WEEKDAY_FULL_KEYS.map((_, index) => {
        const date = new Date(bounds.start);
        date.setDate(bounds.start.getDate() + index);
        return goalMinutesForDate(goalConfig, date);
      }),
    [goalConfig, bounds],
  );

  const rowActions = {
    onToggle: (activity: WeeklyActivity) => void store.toggleTask(activity.id),
    onEdit: (activity: WeeklyActivity) => setEditor({ activity }),
    onDelete: (activity: WeeklyActivity, trigger: HTMLButtonElement) => deletion.ask(activity, trigger),
    onStart: (activity: WeeklyActivity, mode: StartMode | null) => {
      if (startActivityFocus(activity, timer, mode) === 'edit') setEditor({ activity });
      else navigate('/timer');
    },
  };

  const reorderDay = async (day: number, untimedIds: string[], movedId: string, toIndex: number) => {
    if (busyDay === day) return;
    setReorderFailed(false);
    setAnnouncement('');
    setBusyDay(day);
    const order = mergeUntimedOrder(activitiesOfDay(store.tasks, day), untimedIds);
    const { error } = order.error ? order : await store.reorderTasks(day, order.data);
    setBusyDay(null);
    if (error) {
      setReorderFailed(true);
      return;
    }
    const title = store.tasks.find((activity) => activity.id === movedId)?.title ?? '';
    setAnnouncement(t('weeklyTasks.reorderAnnouncement', { title, position: toIndex + 1 }));
  };

  const move = async (id: string, day: number, index: number) => {
    if (busyDay !== null) return;
    const activity = store.tasks.find((entry) => entry.id === id);
    if (!activity) return;
    setReorderFailed(false);
    setAnnouncement('');
    setBusyDay(activity.day_of_week);
    const { error } = await store.moveTask(id, day, index);
    setBusyDay(null);
    if (error) {
      setReorderFailed(true);
      return;
    }
    setAnnouncement(
      t('weeklyTasks.moveAnnouncement', { title: activity.title, day: t(WEEKDAY_FULL_KEYS[day - 1]!), position: index + 1 }),
    );
  };

  const reset = async () => {
    setResetting(true);
    setResetFailed(false);
    const { error } = await store.resetWeek();
    setResetting(false);
    setResetFailed(Boolean(error));
  };

  const dayActivities = activitiesOfDay(store.tasks, selectedDay);

  return (
    <div className="flex flex-col gap-6 p-6 md:p-10">
      <header className="flex flex-col gap-1">
        <h1 className="dw-heading-major">{`[ ${t('weeklyTasks.title')} ]`}</h1>
        <p className="text-sm text-espresso-soft">
          {store.tasks.length === 0
            ? t('weeklyTasks.emptyState')
            : `${completed} / ${store.tasks.length} ${t('weeklyTasks.doneThisWeek')}`}
        </p>
      </header>

      <div className="flex flex-wrap items-center justify-between gap-2">
        <div className="flex gap-2">
          {(['day', 'week'] as const).map((option) => (
            <button
              key={option}
              type="button"
              aria-pressed={view === option}
              className={`dw-button dw-button-sm ${view === option ? 'dw-button-primary' : 'dw-button-secondary'}`}
              onClick={() => setView(option)}
            >
              {option === 'day' ? t('weeklyTasks.viewFocusDay') : t('weeklyTasks.viewWeekGrid')}
            </button>
          ))}
        </div>
        <button type="button" className="dw-button dw-button-sm dw-button-secondary" disabled={resetting || completed === 0} onClick={() => void reset()}>
          {resetting ? t('weeklyTasks.resetting') : t('weeklyTasks.resetWeek')}
        </button>
      </div>

      {resetFailed && <p role="alert" className="text-sm text-clay">{t('weeklyTasks.resetError')}</p>}
      {reorderFailed && <p role="alert" className="text-sm text-clay">{t('weeklyTasks.reorderError')}</p>}
      <p aria-live="polite" className="sr-only" data-testid="weekly-announcement">
        {announcement}
      </p>
      {store.loading && <p role="status">{t('common.loading')}</p>}
      {store.fetchError && (
        <div role="alert" className="flex items-center gap-3 text-sm text-clay">
          {t('weeklyTasks.loadError')}
          <button type="button" className="dw-button dw-button-sm dw-button-secondary" disabled={store.loading} onClick={() => void store.refetch()}>
            {t('common.reload')}
          </button>
        </div>
      )}

      {view === 'day' ? (
        <div className="flex flex-col gap-4">
          <div className="flex gap-1" role="group">
            {WEEKDAY_SHORT_KEYS.map((key, index) => {
              const day = index + 1;
              return (
                <button
                  key={key}
                  type="button"
                  aria-pressed={selectedDay === day}
                  title={day === today ? t('weeklyTasks.today') : undefined}
                  className={`relative flex-1 px-2 py-2 font-mono-ui text-xs ${selectedDay === day ? 'border-b-2 border-matcha text-matcha' : 'text-espresso-soft'}`}
                  onClick={() => setSelectedDay(day)}
                >
                  {t(key)}
                  {day === today && <span aria-hidden="true" className="absolute top-1 right-1 h-1.5 w-1.5 rounded-full bg-matcha" />}
                </button>
              );
            })}
          </div>
          <section aria-label={t(WEEKDAY_FULL_KEYS[selectedDay - 1]!)} className="flex flex-col gap-3">
            <h2 className="dw-heading-section">{`[ ${t(WEEKDAY_FULL_KEYS[selectedDay - 1]!)} ]`}</h2>
            {dayActivities.length === 0 && <p className="text-sm text-espresso-soft">{t('weeklyTasks.noTasksForDay')}</p>}
            <DayActivities
              activities={dayActivities}
              activeId={activeId}
              disabled={busyDay === selectedDay}
              onReorder={(ids, change) => void reorderDay(selectedDay, ids, change.activeId, change.toIndex)}
              {...rowActions}
            />
            <button
              type="button"
              className="dw-button w-full border-dashed"
              onClick={() => setEditor({ newOnDay: selectedDay })}
            >
              <Plus size={14} aria-hidden="true" />
              {t('weeklyTasks.addTask')}
            </button>
          </section>
        </div>
      ) : (
        <WeekGrid
          activities={store.tasks}
          activeId={activeId}
          today={today}
          focusedMinutes={focused}
          goalMinutes={goals}
          busy={busyDay !== null}
          onAdd={(day) => setEditor({ newOnDay: day })}
          onMove={(id, day, index) => void move(id, day, index)}
          {...rowActions}
        />
      )}

      <CurrentSessionPanel />

      {editor && (
        <ActivityEditorDialog
          target={editor}
          onClose={() => setEditor(null)}
          onSave={(input) => ('activity' in editor ? store.updateTask(editor.activity.id, input) : store.addTask(input))}
        />
      )}
      <TaskDeleteDialog
        {...deletion.dialog}
        title={t('weeklyTasks.deleteConfirmTitle')}
        description={t('weeklyTasks.deleteConfirmDescription')}
        errorMessage={deletion.failed ? t('weeklyTasks.deleteError') : null}
        cancelLabel={t('common.cancel')}
        confirmLabel={deletion.dialog.deleting ? t('common.deleting') : t('common.deleteActivity')}
      />
    </div>
  );
}
