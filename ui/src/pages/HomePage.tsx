import { useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { openTasks, dateLine, greetingKey, todayFigures } from '../components/home/homeFigures';
import { QuickFocusCard } from '../components/home/QuickFocusCard';
import { StudyPlanCard } from '../components/home/StudyPlanCard';
import { TodayCard } from '../components/home/TodayCard';
import { OpenTasksCard, UpcomingActivitiesCard } from '../components/home/UpcomingCards';
import { useCycleToContinue } from '../components/home/useCycleToContinue';
import { useLayout } from '../components/layout/LayoutContext';
import { LogSessionDialog } from '../components/sessions/LogSessionDialog';
import { startActivityFocus } from '../components/weekly/startActivityFocus';
import { useAuth } from '../contexts/auth/AuthContext';
import { displayName } from '../contexts/auth/identity';
import { useTranslation } from '../contexts/LanguageContext';
import { useSessionList } from '../contexts/sessions/useSessionList';
import { useTimerStatus } from '../contexts/timer/useTimer';
import { useDailyTasks } from '../contexts/weekly/useDailyTasks';
import { useWeeklyActivities } from '../contexts/weekly/useWeeklyActivities';
import { upcomingActivityOccurrences, type WeeklyActivity } from '../data/weeklyActivityRules';
import { addPageFragment } from '../i18n/dictionaries';
import { fragment as homeTexts } from '../i18n/fragments/home';

addPageFragment(homeTexts);

const SESSION_WINDOW_MS = 60 * 86_400_000;

/** Where a signed-in user lands: today's focus, the next planned work, one click to start. */
export default function HomePage() {
  const t = useTranslation();
  const navigate = useNavigate();
  const { user, profile, goalConfig } = useAuth();
  const { onOpenSettings } = useLayout();
  const timer = useTimerStatus();
  const [since] = useState(() => new Date(Date.now() - SESSION_WINDOW_MS));
  const sessionList = useSessionList({ from: since });
  const weekly = useWeeklyActivities();
  const daily = useDailyTasks();
  const cycle = useCycleToContinue();
  const [logOpen, setLogOpen] = useState(false);

  const now = new Date();
  // Taken from the clock on every redraw, so the day and its goal move on at midnight.
  const figures = todayFigures(sessionList.sessions, goalConfig, now);
  const upcoming = useMemo(() => upcomingActivityOccurrences(weekly.tasks, 3), [weekly.tasks]);
  const quickFocus = upcoming.find((activity) => activity.category_id) ?? null;
  const tasks = useMemo(() => openTasks(daily.tasks), [daily.tasks]);

  const startFocus = (activity: WeeklyActivity | null) => {
    // An activity without a category leaves the choice to the timer page.
    if (activity) startActivityFocus(activity, timer, null);
    navigate('/timer');
  };

  return (
    <div className="flex flex-col gap-6 p-6 md:p-10">
      <header className="flex flex-col gap-1">
        <h1 className="dw-heading-major uppercase">{`${t(greetingKey(now))}, ${displayName(user, profile, t)}`}</h1>
        <p className="font-mono-ui text-sm text-espresso-soft">{dateLine(now)}</p>
      </header>

      <QuickFocusCard activity={quickFocus} workMinutes={timer.settings.workMinutes} onStart={() => startFocus(quickFocus)} />
      {cycle && (
        <StudyPlanCard
          cycleName={cycle.cycle.name}
          step={cycle.step}
          stepIndex={cycle.stepIndex}
          stepCount={cycle.stepCount}
        />
      )}
      <TodayCard figures={figures} onAdjustGoal={() => onOpenSettings('goals')} />
      <div className="flex flex-col gap-6 md:flex-row">
        <UpcomingActivitiesCard occurrences={upcoming} loading={weekly.loading} onStart={startFocus} />
        <OpenTasksCard tasks={tasks} loading={daily.loading} />
      </div>
      <button type="button" className="dw-button dw-button-secondary w-full" onClick={() => setLogOpen(true)}>
        {t('dashboard.manualSession')}
      </button>
      {logOpen && <LogSessionDialog onSave={sessionList.addManualSession} onClose={() => setLogOpen(false)} />}
    </div>
  );
}
