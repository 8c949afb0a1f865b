import { useEffect, useState } from 'react';
import { useAuth } from '../../contexts/auth/AuthContext';
import { supabase } from '../../data/supabaseClient';
import type { StudyCycleItemRow, StudyCycleRow } from '../../data/types';
import { userKey } from '../../timer/timerStorage';
import { cycleToContinue, type CycleToContinue } from './homeFigures';

type CycleWithSteps = StudyCycleRow & { study_cycle_items: StudyCycleItemRow[] };

/** The study-cycle run record of this user, as far as the home page reads it; unreadable reads as none. */
function readRunRecord(userId: string): { cycleId: string; currentStepIndex: number } | null {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(userKey('deepwork_cycle_state', userId)) ?? 'null');
    if (typeof parsed !== 'object' || parsed === null) return null;
    const { cycleId, currentStepIndex } = parsed as Record<string, unknown>;
    if (typeof cycleId !== 'string') return null;
    const index = typeof currentStepIndex === 'number' && Number.isInteger(currentStepIndex) ? currentStepIndex : 0;
    return { cycleId, currentStepIndex: index };
  } catch {
    return null;
  }
}

/**
 * The cycle the home page offers to continue, read once when the page opens: the user's cycles newest
 * first with their steps in order, and the local run record. A failed read offers none.
 */
export function useCycleToContinue(): CycleToContinue<CycleWithSteps, StudyCycleItemRow> | null {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const [found, setFound] = useState<CycleToContinue<CycleWithSteps, StudyCycleItemRow> | null>(null);

  useEffect(() => {
    if (!userId) return;
    let current = true;
    void (async () => {
      try {
        const { data, error } = await supabase()
          .from('study_cycles')
          .select('*, study_cycle_items(*)')
          .eq('user_id', userId)
          .order('created_at', { ascending: false });
        if (!current || error || !data) return;
        const cycles = (data as CycleWithSteps[]).map((cycle) => ({
          ...cycle,
          study_cycle_items: [...(cycle.study_cycle_items ?? [])].sort((a, b) => a.position - b.position),
        }));
        setFound(cycleToContinue<StudyCycleItemRow, CycleWithSteps>(cycles, readRunRecord(userId)));
      } catch {
        // Without the list the card stays away.
      }
    })();
    return () => {
      current = false;
    };
  }, [userId]);

  return found;
}
