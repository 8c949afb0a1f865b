import { useMemo } from 'react';
import { useAuth } from '../../contexts/auth/AuthContext';
import { useStudyCycles } from '../../contexts/cycles/useStudyCycles';
import { parseCycleRunRecord } from '../../cycles/cycleRunRecord';
import type { StudyCycle } from '../../data/studyCycleRules';
import type { StudyCycleItemRow } from '../../data/types';
import { createUserStorage, TIMER_KEYS } from '../../timer/timerStorage';
import { cycleToContinue, type CycleToContinue } from './homeFigures';

/**
 * The cycle the home page offers to continue: the user's cycles (newest first, steps in order) and the
 * local run record, read when the list has loaded. A failed read offers none.
 */
export function useCycleToContinue(): CycleToContinue<StudyCycle, StudyCycleItemRow> | null {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const { cycles, loading } = useStudyCycles();
  return useMemo(() => {
    if (loading || !userId) return null;
    const record = parseCycleRunRecord(createUserStorage(userId).get(TIMER_KEYS.cycleRunRecord));
    return cycleToContinue<StudyCycleItemRow, StudyCycle>(cycles, record);
  }, [cycles, loading, userId]);
}
