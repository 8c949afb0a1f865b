import { lazy, useEffect } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { SectionBoundary } from '../components/SectionBoundary';
import { LayoutShell } from '../components/layout/LayoutShell';
import { TimerShellBridge } from '../components/timer/TimerShellBridge';
import { AlertServiceProvider } from '../contexts/audio/AlertServiceProvider';
import { FocusAudioProvider } from '../contexts/audio/FocusAudioProvider';
import { SoundLibraryProvider } from '../contexts/audio/SoundLibraryProvider';
import { useAuth } from '../contexts/auth/AuthContext';
import { CategoriesProvider } from '../contexts/categories/CategoriesProvider';
import { DesktopRuntimeProvider } from '../contexts/desktop/DesktopRuntimeProvider';
import { PictureInPictureProvider } from '../contexts/pip/PictureInPictureProvider';
import { SessionRecorderProvider } from '../contexts/sessions/SessionRecorderProvider';
import { KeyboardShortcutsProvider } from '../contexts/shortcuts/KeyboardShortcutsProvider';
import { TimerProvider } from '../contexts/timer/TimerProvider';
import { PlannedActivityCompletionProvider } from '../contexts/weekly/PlannedActivityCompletionProvider';
import HomePage from '../pages/HomePage';
import TimerPage from '../pages/TimerPage';
import { removeLegacyKeys } from './legacyKeys';

const CyclesPage = lazy(() => import('../pages/CyclesPage'));
const WeeklyTasksPage = lazy(() => import('../pages/WeeklyTasksPage'));
const DailyPlannerPage = lazy(() => import('../pages/DailyPlannerPage'));
const ReportsPage = lazy(() => import('../pages/ReportsPage'));

/**
 * Everything that belongs to one signed-in user. The parent keys it by user id, so a change of user
 * builds it anew and no state of one user reaches the next. Services start in order: each one may use
 * those outside it (categories, focus audio, sound library, then the timer engine with its recorder and
 * alerts, then the desktop bridge, the floating mini timer toggle and the in-app shortcuts).
 */
export function AuthenticatedTree() {
  const { user } = useAuth();
  const userId = user?.id;
  useEffect(() => removeLegacyKeys(), [userId]);

  return (
    <CategoriesProvider>
      <FocusAudioProvider>
        <SoundLibraryProvider>
          <AlertServiceProvider>
            <SessionRecorderProvider>
              <PlannedActivityCompletionProvider>
              <TimerProvider>
                <DesktopRuntimeProvider>
                  <PictureInPictureProvider>
                    <KeyboardShortcutsProvider>
                      <TimerShellBridge>
                        <AppPages />
                      </TimerShellBridge>
                    </KeyboardShortcutsProvider>
                  </PictureInPictureProvider>
                </DesktopRuntimeProvider>
              </TimerProvider>
              </PlannedActivityCompletionProvider>
            </SessionRecorderProvider>
          </AlertServiceProvider>
        </SoundLibraryProvider>
      </FocusAudioProvider>
    </CategoriesProvider>
  );
}

/** The routes inside the layout shell. */
function AppPages() {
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
