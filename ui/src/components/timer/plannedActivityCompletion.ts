import { createContext, useCallback, useContext, useState } from 'react';
import { useTimerStatus } from '../../contexts/timer/useTimer';

export interface PlannedActivityCompletion {
  /** Marks a planned (weekly) activity completed or not; provided by the weekly activities service. */
  setTaskCompleted: (taskId: string, completed: boolean) => Promise<{ error: { message: string } | null }>;
}

const NOT_AVAILABLE: PlannedActivityCompletion = {
  setTaskCompleted: async () => ({ error: { message: 'Activity completion is not available' } }),
};

/** Filled by the weekly activities service; until then completing an activity answers an error. */
export const PlannedActivityCompletionContext = createContext<PlannedActivityCompletion>(NOT_AVAILABLE);

/** The two decisions of the planned-focus completion, shared by the timer page and the floating window. */
export function usePlannedCompletionActions() {
  const { queueCompletion, dismissQueueCompletion } = useTimerStatus();
  const { setTaskCompleted } = useContext(PlannedActivityCompletionContext);
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);

  const markDone = useCallback(async () => {
    const taskId = queueCompletion?.taskId;
    setFailed(false);
    if (!taskId) {
      dismissQueueCompletion();
      return;
    }
    setBusy(true);
    const { error } = await setTaskCompleted(taskId, true).catch((reason: unknown) => ({
      error: { message: String(reason) },
    }));
    setBusy(false);
    // A failed write keeps the dialog so the decision is not silently lost.
    if (error) {
      console.error('[timer] could not complete the planned activity', error.message);
      setFailed(true);
      return;
    }
    dismissQueueCompletion();
  }, [queueCompletion, dismissQueueCompletion, setTaskCompleted]);

  const keepOpen = useCallback(() => {
    setFailed(false);
    dismissQueueCompletion();
  }, [dismissQueueCompletion]);

  return { markDone, keepOpen, busy, failed };
}
