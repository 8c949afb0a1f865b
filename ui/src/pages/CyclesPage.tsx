import { Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { TaskDeleteDialog } from '../components/reorder/TaskDeleteDialog';
import { useAuth } from '../contexts/auth/AuthContext';
import { useStudyCycles } from '../contexts/cycles/useStudyCycles';
import { useTranslation } from '../contexts/LanguageContext';
import { parseCycleRunRecord, type CycleRunRecord } from '../cycles/cycleRunRecord';
import type { CycleStepInput, StudyCycle } from '../data/studyCycleRules';
import { addPageFragment } from '../i18n/dictionaries';
import { fragment as cycleTexts } from '../i18n/fragments/cycles';
import { createUserStorage, TIMER_KEYS } from '../timer/timerStorage';
import { CycleCard } from './cycles/CycleCard';
import { CycleEditorDialog } from './cycles/CycleEditorDialog';
import { CyclePlayer } from './cycles/CyclePlayer';

addPageFragment(cycleTexts);

interface OpenPlayer {
  cycleId: string;
  startIndex: number | null;
  /** A new opening gets a new player (and clock). */
  opening: number;
}

type Editor = { cycle: StudyCycle | null } | null;

/** The study cycles: cards with their sequences, the editor, deletion, and the full-screen player. */
export default function CyclesPage() {
  const t = useTranslation();
  const { user } = useAuth();
  const storage = useMemo(() => createUserStorage(user?.id ?? null), [user?.id]);
  const store = useStudyCycles();
  const [record, setRecord] = useState<CycleRunRecord | null>(null);
  const [player, setPlayer] = useState<OpenPlayer | null>(null);
  const [editor, setEditor] = useState<Editor>(null);
  const [deleteTarget, setDeleteTarget] = useState<{ cycle: StudyCycle; trigger: HTMLElement } | null>(null);
  const [deleting, setDeleting] = useState(false);
  const [deleteFailed, setDeleteFailed] = useState(false);
  const [reorderingId, setReorderingId] = useState<string | null>(null);
  const [reorderFailedId, setReorderFailedId] = useState<string | null>(null);
  const [announcement, setAnnouncement] = useState('');

  const readRecord = useCallback(() => setRecord(parseCycleRunRecord(storage.get(TIMER_KEYS.cycleRunRecord))), [storage]);
  // On opening, once the list has loaded, and after the player closes.
  useEffect(() => {
    if (!player) readRecord();
  }, [readRecord, store.loading, player]);

  const playing = player ? (store.cycles.find((cycle) => cycle.id === player.cycleId) ?? null) : null;

  const openPlayer = (cycleId: string, startIndex: number | null) =>
    setPlayer((current) => ({ cycleId, startIndex, opening: (current?.opening ?? 0) + 1 }));

  const save = async (name: string, steps: CycleStepInput[]) => {
    const target = editor?.cycle ?? null;
    const result = target ? await store.updateCycle(target.id, name, steps) : await store.createCycle(name, steps);
    if (!result.error) setEditor(null);
    return { error: result.error };
  };

  const confirmDelete = async () => {
    if (!deleteTarget || deleting) return;
    setDeleting(true);
    setDeleteFailed(false);
    const { cycle } = deleteTarget;
    const { error } = await store.deleteCycle(cycle.id);
    setDeleting(false);
    if (error) {
      setDeleteFailed(true);
      return;
    }
    if (parseCycleRunRecord(storage.get(TIMER_KEYS.cycleRunRecord))?.cycleId === cycle.id) {
      storage.remove(TIMER_KEYS.cycleRunRecord);
    }
    if (player?.cycleId === cycle.id) setPlayer(null);
    readRecord();
    setDeleteTarget(null);
  };

  const reorder = async (cycle: StudyCycle, ids: string[], toIndex: number, movedId: string) => {
    if (reorderingId === cycle.id) return;
    setReorderFailedId(null);
    setAnnouncement('');
    setReorderingId(cycle.id);
    const { error } = await store.reorderCycleItems(cycle.id, ids);
    setReorderingId(null);
    if (error) {
      setReorderFailedId(cycle.id);
      return;
    }
    const title = cycle.study_cycle_items.find((item) => item.id === movedId)?.label ?? '';
    setAnnouncement(t('cycles.reorderAnnouncement', { title, position: toIndex + 1 }));
  };

  return (
    <div className="flex flex-col gap-6 p-6 md:p-10">
      <header className="flex flex-wrap items-end justify-between gap-4">
        <div className="flex flex-col gap-1">
          <h1 className="dw-heading-major">{`[ ${t('cycles.title')} ]`}</h1>
          <p className="text-sm text-espresso-soft">{t('cycles.subtitle')}</p>
        </div>
        <button type="button" className="dw-button dw-button-primary" onClick={() => setEditor({ cycle: null })}>
          <Plus size={14} aria-hidden="true" />
          {t('cycles.newCycle')}
        </button>
      </header>

      {store.loading && store.cycles.length === 0 ? (
        <p role="status">{t('common.loading')}</p>
      ) : store.cycles.length === 0 ? (
        <div className="dw-card p-6 text-sm text-espresso-soft">{t('cycles.emptyState')}</div>
      ) : (
        <div className="grid gap-4 lg:grid-cols-2">
          {store.cycles.map((cycle) => {
            const inProgress = record?.cycleId === cycle.id;
            const reorderingThis = reorderingId === cycle.id;
            const active = inProgress || player?.cycleId === cycle.id;
            return (
              <CycleCard
                key={cycle.id}
                cycle={cycle}
                progress={inProgress ? { currentIndex: record.currentStepIndex ?? 0, completed: record.completedIndexes } : null}
                reorderDisabled={active || reorderingThis}
                showReorderNote={active && !reorderingThis}
                reorderFailed={reorderFailedId === cycle.id}
                onOpen={(startIndex) => openPlayer(cycle.id, startIndex)}
                onEdit={() => setEditor({ cycle })}
                onDelete={(trigger) => {
                  setDeleteFailed(false);
                  setDeleteTarget({ cycle, trigger });
                }}
                onReorder={(ids, move) => void reorder(cycle, ids, move.toIndex, move.activeId)}
              />
            );
          })}
        </div>
      )}
      <p aria-live="polite" className="sr-only" data-testid="cycles-announcement">
        {announcement}
      </p>

      {editor && (
        <CycleEditorDialog key={editor.cycle?.id ?? 'new'} cycle={editor.cycle} onSave={save} onClose={() => setEditor(null)} />
      )}
      <TaskDeleteDialog
        task={deleteTarget ? { title: deleteTarget.cycle.name } : null}
        title={t('cycles.deleteConfirmTitle')}
        description={t('cycles.deleteConfirmDescription')}
        errorMessage={deleteFailed ? t('cycles.deleteFailed') : null}
        cancelLabel={t('cycles.cancel')}
        confirmLabel={deleting ? t('common.deleting') : t('cycles.deleteAction')}
        deleting={deleting}
        returnFocusElement={deleteTarget?.trigger ?? null}
        onCancel={() => setDeleteTarget(null)}
        onConfirm={() => void confirmDelete()}
      />
      {player && playing && (
        <CyclePlayer
          key={player.opening}
          cycle={playing}
          startIndex={player.startIndex}
          onClosed={() => setPlayer(null)}
        />
      )}
    </div>
  );
}
