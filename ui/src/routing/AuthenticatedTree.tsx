import { lazy, useEffect } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { SectionBoundary } from '../components/SectionBoundary';
import { LayoutShell } from '../components/layout/LayoutShell';
import { useAuth } from '../contexts/auth/AuthContext';
import HomePage from '../pages/HomePage';
import TimerPage from '../pages/TimerPage';
import { removeLegacyKeys } from './legacyKeys';

const CyclesPage = lazy(() => import('../pages/CyclesPage'));
const WeeklyTasksPage = lazy(() => import('../pages/WeeklyTasksPage'));
const DailyPlannerPage = lazy(() => import('../pages/DailyPlannerPage'));
const ReportsPage = lazy(() => import('../pages/ReportsPage'));

/**
 * Everything that belongs to one signed-in user. The parent keys it by user id, so a change of user
 * builds it anew and no state of one user reaches the next.
 */
export function AuthenticatedTree() {
  const { user } = useAuth();
  const userId = user?.id;
  useEffect(() => removeLegacyKeys(), [userId]);

  return (
    <Routes>
      <Route element={<LayoutShell />}>
        <Route path="/app" element={<HomePage />} />
        <Route path="/timer" element={<TimerPage />} />
        <Route
          path="/cycles"
          element={
            <SectionBoundary>
              <CyclesPage />
            </SectionBoundary>
          }
        />
        <Route
          path="/weekly-tasks"
          element={
            <SectionBoundary>
              <WeeklyTasksPage />
            </SectionBoundary>
          }
        />
        <Route
          path="/daily-planner"
          element={
            <SectionBoundary>
              <DailyPlannerPage />
            </SectionBoundary>
          }
        />
        <Route
          path="/reports"
          element={
            <SectionBoundary>
              <ReportsPage />
            </SectionBoundary>
          }
        />
      </Route>
      <Route path="*" element={<Navigate to="/app" replace />} />
    </Routes>
  );
}
