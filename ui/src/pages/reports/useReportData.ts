import { useCallback, useEffect, useRef, useState } from 'react';
import { useAuth } from '../../contexts/auth/AuthContext';
import { useSessionList } from '../../contexts/sessions/useSessionList';
import { cutToMinute } from '../../data/focusSessions';
import { fetchPlannedCounts, fetchTaskCompletions, type PlannedCounts, type TaskCompletion } from '../../data/taskCompletions';

const NO_PLANS: PlannedCounts = { activityDays: [], dailyTaskCount: 0 };

/** The rows the reports page computes from: sessions and completions from `from` on, and the plans. */
export function useReportData(from: Date) {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const sessionList = useSessionList({ from });
  const fromText = cutToMinute(from);
  const [completions, setCompletions] = useState<TaskCompletion[]>([]);
  const [plans, setPlans] = useState<PlannedCounts>(NO_PLANS);
  const request = useRef(0);

  const readCompletions = useCallback(async () => {
    const ticket = ++request.current;
    if (!userId || !fromText) return;
    const [completed, planned] = await Promise.all([fetchTaskCompletions(userId, fromText), fetchPlannedCounts(userId)]);
    if (ticket !== request.current) return;
    // A failed read keeps the previous list.
    if (completed.data) setCompletions(completed.data);
    if (planned.data) setPlans(planned.data);
  }, [userId, fromText]);

  useEffect(() => {
    void readCompletions();
    return () => {
      request.current += 1;
    };
  }, [readCompletions]);

  const { refetch } = sessionList;
  const retry = useCallback(() => {
    void refetch();
    void readCompletions();
  }, [refetch, readCompletions]);

  return { sessionList, completions, plans, retry };
}
