import { Check, MoreHorizontal, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useLanguage } from '../../contexts/LanguageContext';
import { usePictureInPicture } from '../../contexts/pip/usePictureInPicture';
import { useTimerStatus } from '../../contexts/timer/useTimer';
import { useZenMode } from '../../components/layout/useZenMode';
import { isBreakStep, stepSeconds, totalMinutes, type StudyCycle } from '../../data/studyCycleRules';
import { LiveCycleRing } from './LiveCycleRing';
import { ProgressChips } from './ProgressChips';
import { stepKindKey, twoDigits } from './stepDisplay';
import { useCyclePlayer } from './useCyclePlayer';

export interface CyclePlayerProps {
  cycle: StudyCycle;
  startIndex: number | null;
  onClosed: () => void;
}

/** The full-screen player of one cycle: chips, the ring and clock of the current step, its controls. */
export function CyclePlayer({ cycle, startIndex, onClosed }: CyclePlayerProps) {
  const { t } = useLanguage();
  const { clock, state, close, leave } = useCyclePlayer(cycle, startIndex, onClosed);
  const { manualZenActive } = useTimerStatus();
  const zen = useZenMode(state.isRunning, manualZenActive);
  const floating = usePictureInPicture();
  const [menuOpen, setMenuOpen] = useState(false);
  const steps = cycle.study_cycle_items;
  const count = steps.length;
  const step = steps[state.index];
  const length = stepSeconds(step);
  const controls = `transition-opacity duration-500 ${zen ? 'pointer-events-none opacity-0' : 'opacity-100'}`;

  return (
    <div
      role="region"
      aria-label={t('cycles.playerTitle')}
      data-zen={zen ? 'true' : 'false'}
      className="fixed inset-0 z-[90] flex flex-col overflow-y-auto bg-cream text-espresso"
    >
      <div className={`flex justify-end gap-2 p-4 ${controls}`}>
        {!state.finished && (
          <PlayerMenu
            open={menuOpen}
            onOpenChange={setMenuOpen}
            autoAdvance={state.autoAdvance}
            onAutoAdvance={() => clock.setAutoAdvance(!state.autoAdvance)}
            onCompleteStep={() => {
              setMenuOpen(false);
              clock.skip();
            }}
            onOpenPip={() => {
              setMenuOpen(false);
              floating.openFloatingTimer();
            }}
            onReset={() => {
              setMenuOpen(false);
              clock.reset();
            }}
          />
        )}
        <button type="button" className="dw-button dw-button-ghost dw-button-sm" aria-label={t('timer.close')} title={t('timer.close')} onClick={close}>
          <X size={16} aria-hidden="true" />
        </button>
      </div>

      <div className="mx-auto flex w-full max-w-3xl flex-1 flex-col items-center gap-6 px-4 pb-10">
        <header className={`flex w-full flex-col items-center gap-2 text-center ${controls}`}>
          <p className="dw-label-meta text-espresso-soft">{t('cycles.playerTitle')}</p>
          <h1 className="dw-heading-major">{cycle.name}</h1>
          <ProgressChips steps={steps} currentIndex={state.index} completed={state.completed} onSelect={clock.jump} />
        </header>

        {state.finished ? (
          <section className="dw-card flex w-full max-w-md flex-col items-center gap-3 p-6 text-center" data-testid="cycle-finished">
            <Check size={32} aria-hidden="true" />
            <p className="font-bold">{cycle.name}</p>
            <h2 className="dw-heading-section">{t('cycles.cycleComplete')}</h2>
            <p className="font-mono-ui text-sm text-espresso-soft">
              {`${count} ${t('cycles.stepsRecorded')} · ${totalMinutes(steps)} ${t('cycles.minutes')}`}
            </p>
            <p className="text-sm text-espresso-soft">{t('cycles.completeDesc')}</p>
            <div className="flex flex-wrap justify-center gap-2">
              <button type="button" className="dw-button dw-button-primary" onClick={clock.reset}>
                {t('cycles.repeatCycle')}
              </button>
              <button type="button" className="dw-button dw-button-secondary" onClick={leave}>
                {t('cycles.backToCycles')}
              </button>
            </div>
          </section>
        ) : state.card ? (
          <section className="dw-card flex w-full max-w-md flex-col items-center gap-3 p-6 text-center" data-testid="step-complete">
            <Check size={28} aria-hidden="true" />
            <h2 className="dw-heading-section">{t('cycles.stepComplete')}</h2>
            <p className="font-bold">{state.card.completedLabel}</p>
            <p className="dw-label-meta text-espresso-soft">{t('cycles.upNext')}</p>
            <p className="text-lg font-bold">{state.card.nextLabel}</p>
            <p className="font-mono-ui text-sm">{`${state.card.nextMinutes} ${t('timer.minutesShort')}`}</p>
            <p className="font-mono-ui text-xs text-espresso-soft">
              {`${t(stepKindKey(state.card.nextType))} · ${twoDigits(state.index + 1)} / ${twoDigits(count)}`}
            </p>
            <div className="flex flex-wrap justify-center gap-2">
              <button type="button" className="dw-button dw-button-primary" onClick={clock.start}>
                {t('cycles.startNext')}
              </button>
              <button type="button" className="dw-button dw-button-ghost" onClick={clock.dismissCard}>
                {t('cycles.notNow')}
              </button>
            </div>
          </section>
        ) : (
          step && (
            <section className="flex w-full flex-col items-center gap-6">
              <LiveCycleRing
                clock={clock}
                length={length}
                isBreak={isBreakStep(step)}
                dimmed={!state.isRunning && state.secondsLeft < length}
                label={t(stepKindKey(step.item_type))}
              >
                <span className="font-mono-ui text-sm text-espresso-soft" data-testid="cycle-step">
                  {`${step.label} · ${twoDigits(state.index + 1)} / ${twoDigits(count)}`}
                </span>
              </LiveCycleRing>
              <div className={controls}>
                {state.isRunning ? (
                  <button type="button" className="dw-button dw-button-secondary dw-button-lg" onClick={clock.pause}>
                    {t('timer.pause')}
                  </button>
                ) : (
                  <button type="button" className="dw-button dw-button-primary dw-button-lg" onClick={clock.start}>
                    {t('cycles.start')}
                  </button>
                )}
              </div>
            </section>
          )
        )}
      </div>
    </div>
  );
}

interface PlayerMenuProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  autoAdvance: boolean;
  onAutoAdvance: () => void;
  onCompleteStep: () => void;
  onOpenPip: () => void;
  onReset: () => void;
}

function PlayerMenu({ open, onOpenChange, autoAdvance, onAutoAdvance, onCompleteStep, onOpenPip, onReset }: PlayerMenuProps) {
  const { t } = useLanguage();
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) onOpenChange(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onOpenChange(false);
    };
    document.addEventListener('mousedown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open, onOpenChange]);

  const item = 'flex w-full items-center justify-between gap-3 px-3 py-2 text-left font-mono-ui text-xs uppercase hover:bg-cream-deep';
  return (
    <div ref={box} className="relative">
      <button
        type="button"
        className="dw-button dw-button-ghost dw-button-sm"
        aria-label={t('cycles.playerMenu')}
        title={t('cycles.playerMenu')}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => onOpenChange(!open)}
      >
        <MoreHorizontal size={16} aria-hidden="true" />
      </button>
      {open && (
        <div role="menu" aria-label={t('cycles.playerMenu')} className="dw-card dw-popover absolute right-0 z-10 mt-1 w-64 py-1">
          <button type="button" role="menuitemcheckbox" aria-checked={autoAdvance} className={item} onClick={onAutoAdvance}>
            <span>{t('cycles.autoAdvance')}</span>
            <span>{autoAdvance ? t('common.on') : t('common.off')}</span>
          </button>
          <button type="button" role="menuitem" className={item} onClick={onCompleteStep}>
            {t('cycles.completeStep')}
          </button>
          <button type="button" role="menuitem" className={item} onClick={onOpenPip}>
            {t('timer.openInPip')}
          </button>
          <button type="button" role="menuitem" className={item} onClick={onReset}>
            {t('cycles.resetCycle')}
          </button>
        </div>
      )}
    </div>
  );
}
