import { ChevronDown } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { Link } from 'react-router';
import { useTranslation } from '../../contexts/LanguageContext';
import type { TimerMode } from '../../contexts/timer/timerTypes';
import { useTimer } from '../../contexts/timer/useTimer';
import { countText, SESSIONS } from '../../i18n/countText';
import { NumericField } from '../numeric/NumericField';
import { CategorySelector } from './CategorySelector';
import { ProgressRing } from './ProgressRing';
import { DURATION_PRESETS, durationValue, type SettingName } from './settingsTexts';
import { isInProgress, progressInput, ringProgress } from './timerPageState';
import { modeLabelKey } from '../../timer/timerLabels';
import { useCategoryNamer } from './useCategoryName';
import { useSettingsEditor } from './useSettingsEditor';

const MODES: readonly TimerMode[] = ['pomodoro', 'stopwatch', 'free'];

/** The timer page with no session in progress: mode, category, duration, then Start focus. */
export function ConfigurationView() {
  const t = useTranslation();
  const timer = useTimer();
  const nameOf = useCategoryNamer();
  const editor = useSettingsEditor(timer.settings, timer.setSettings);
  const [touched, setTouched] = useState(false);
  const [customOpen, setCustomOpen] = useState(false);
  const [customFocus, setCustomFocus] = useState(false);
  const customField = useRef<HTMLDivElement>(null);
  const [breaksOpen, setBreaksOpen] = useState(false);
  const panelTitleId = useId();
  const breaksId = useId();

  const { mode } = timer;
  const progress = progressInput(timer);

  const inProgress = isInProgress(timer, timer.secondsElapsed > 0);
  const durationName: SettingName = mode === 'stopwatch' ? 'stopwatchMinutes' : 'workMinutes';
  const durationText = editor.texts[durationName];
  const duration = durationValue(durationText, durationName);
  const categoryName = nameOf(timer.categoryId);

  // The custom field opens by itself for a saved length that is not a preset, while nothing is under way.
  const savedDuration = timer.settings[durationName];
  const quiet =
    !inProgress &&
    (mode !== 'pomodoro' ||
      (!timer.pomodoroCycleActive && !timer.pendingPhaseTransition && !timer.pomodoroCycleCompletion));
  useEffect(() => setCustomOpen(false), [mode]);
  // A click on Custom moves the focus into the field; opening by itself leaves the focus alone.
  useEffect(() => {
    if (!customOpen || !customFocus) return;
    customField.current?.querySelector('input')?.focus();
    setCustomFocus(false);
  }, [customOpen, customFocus]);
  useEffect(() => {
    if (mode !== 'free' && quiet && !DURATION_PRESETS.includes(savedDuration)) setCustomOpen(true);
  }, [mode, quiet, savedDuration]);

  let clock = timer.stopwatchDisplaySeconds;
  if (mode === 'pomodoro') clock = timer.secondsLeft;
  else if (mode === 'stopwatch' && timer.freeCountdownTarget === null && !inProgress) {
    clock = (duration ?? timer.settings.stopwatchMinutes) * 60;
  }

  const canStart = categoryName !== null && (mode === 'free' || editor.valid);

  const startFocus = () => {
    if (!canStart) return;
    if (mode === 'free') {
      timer.start();
      return;
    }
    const saved = editor.save();
    if (!saved) return;
    if (mode === 'pomodoro') timer.start({ countdownSeconds: saved.workMinutes * 60 });
    else timer.startFreeCountdown(saved.stopwatchMinutes, { autoStart: true });
  };

  const saveTexts = () => {
    const saved = editor.save();
    const breakNames: SettingName[] = ['shortBreakMinutes', 'longBreakMinutes', 'longBreakInterval'];
    if (!saved && breakNames.some((name) => editor.messages[name])) setBreaksOpen(true);
  };

  const field = (name: SettingName, labelKey: string) => (
    <NumericField
      label={t(labelKey)}
      value={editor.texts[name]}
      initialValue={editor.savedTexts[name]}
      problem={editor.messages[name] ?? null}
      onChange={(value) => editor.setText(name, value)}
      onEnter={saveTexts}
    />
  );

  const min = t('timer.minutesShort');
  const shortText = durationValue(editor.texts.shortBreakMinutes, 'shortBreakMinutes');
  const longText = durationValue(editor.texts.longBreakMinutes, 'longBreakMinutes');
  const intervalText = durationValue(editor.texts.longBreakInterval, 'longBreakInterval');
  const breaksEqual = shortText === longText;
  const studyCycleLink = (className: string) => (
    <Link to="/cycles" className={`dw-button dw-button-ghost dw-button-sm ${className}`}>
      {t('timer.studyCycle')}
    </Link>
  );

  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-6 p-4 md:p-10">
      <header className="flex items-end justify-between gap-4">
        <div>
          <p className="dw-label-meta text-espresso-faint">Veltumo</p>
          <h1 className="dw-heading-major">{t('timer.quickFocus')}</h1>
        </div>
        {studyCycleLink('hidden md:inline-flex')}
      </header>

      <div className="grid gap-8 md:grid-cols-2">
        <div className="flex flex-col items-center gap-6">
          <div className="dw-split-button" role="group" aria-label={t('timer.modes')}>
            {MODES.map((item) => (
              <button
                key={item}
                type="button"
                className={`dw-button dw-button-sm rounded-none border-0 shadow-none ${
                  item === mode ? 'dw-button-primary' : 'dw-button-ghost'
                }`}
                aria-pressed={item === mode}
                aria-disabled={inProgress && item !== mode ? 'true' : undefined}
                onClick={() => {
                  if (!inProgress) timer.switchMode(item);
                }}
              >
                {t(modeLabelKey(item))}
              </button>
            ))}
          </div>
          <ProgressRing
            fraction={ringProgress(progress)}
            isBreak={mode === 'pomodoro' && timer.phase !== 'work'}
            dimmed={inProgress && !timer.isRunning}
            label={t(modeLabelKey(mode))}
            seconds={clock}
          />
        </div>

        <section className="dw-card flex flex-col gap-5 p-5" aria-labelledby={panelTitleId}>
          <h2 id={panelTitleId} className="dw-heading-section">{`[ ${t('timer.configureSession').toUpperCase()} ]`}</h2>

          <CategorySelector
            selectedCategoryId={timer.categoryId}
            onSelect={(id) => timer.setCategoryId(id)}
            touched={touched}
            onTouched={() => setTouched(true)}
          />

          {mode === 'free' ? (
            <p className="text-sm text-espresso-soft">{t('timer.freeDescription')}</p>
          ) : (
            <div className="flex flex-col gap-2">
              <span className="dw-label-meta text-espresso-soft">{t('timer.duration')}</span>
              <div className="flex flex-wrap gap-2">
                {DURATION_PRESETS.map((preset) => {
                  const chosen = !customOpen && durationText.trim() === String(preset);
                  return (
                    <button
                      key={preset}
                      type="button"
                      className={`dw-button dw-button-sm ${chosen ? 'dw-button-primary' : 'dw-button-secondary'}`}
                      aria-pressed={chosen}
                      onClick={() => {
                        setCustomOpen(false);
                        editor.setText(durationName, String(preset));
                      }}
                    >
                      {`${preset} ${t('timer.minutes')}`}
                    </button>
                  );
                })}
                <button
                  type="button"
                  className={`dw-button dw-button-sm ${customOpen ? 'dw-button-primary' : 'dw-button-secondary'}`}
                  aria-pressed={customOpen}
                  onClick={() => {
                    setCustomOpen(true);
                    setCustomFocus(true);
                  }}
                >
                  {t('timer.custom')}
                </button>
              </div>
              {customOpen && (
                <div ref={customField}>
                  <NumericField
                    ariaLabel={t('timer.customDurationAria')}
                    unit={t('timer.minutes')}
                    value={durationText}
                    initialValue={editor.savedTexts[durationName]}
                    problem={editor.messages[durationName] ?? null}
                    onChange={(value) => editor.setText(durationName, value)}
                    onEnter={saveTexts}
                  />
                </div>
              )}
            </div>
          )}

          {mode === 'pomodoro' && (
            <div className="flex flex-col gap-3">
              <button
                type="button"
                className="dw-button dw-button-ghost dw-button-sm self-start"
                aria-expanded={breaksOpen}
                aria-controls={breaksId}
                onClick={() => setBreaksOpen((open) => !open)}
              >
                {t('timer.advancedSettings')}
                <ChevronDown size={14} aria-hidden="true" className={breaksOpen ? 'rotate-180' : ''} />
              </button>
              {breaksOpen && (
                <div id={breaksId} className="grid grid-cols-3 gap-3">
                  {field('shortBreakMinutes', 'timer.shortBreak')}
                  {field('longBreakMinutes', 'timer.longBreak')}
                  {field('longBreakInterval', 'timer.longBreakIntervalShort')}
                </div>
              )}
            </div>
          )}

          {(editor.dirty || editor.savedNotice) && (
            <div
              className="dw-control flex flex-wrap items-center justify-between gap-2 bg-cream-deep px-3 py-2"
              role="status"
            >
              {editor.dirty ? (
                <>
                  <span className="dw-label-meta">{t('numericInput.unsaved')}</span>
                  <span className="flex gap-2">
                    <button type="button" className="dw-button dw-button-ghost dw-button-sm" onClick={editor.discard}>
                      {t('numericInput.discard')}
                    </button>
                    <button type="button" className="dw-button dw-button-secondary dw-button-sm" onClick={saveTexts}>
                      {t('numericInput.saveChanges')}
                    </button>
                  </span>
                </>
              ) : (
                <span className="dw-label-meta">{t('numericInput.saved')}</span>
              )}
            </div>
          )}

          <footer className="flex flex-col gap-1 border-t border-line pt-4 font-mono-ui text-xs text-espresso-soft">
            <p>
              {`${t('timer.focusLabel')}: ${
                mode === 'free' ? t('timer.openDuration') : `${duration ?? '—'} ${min}`
              } · ${categoryName ?? t('timer.categoryPending')}`}
            </p>
            {mode === 'pomodoro' && (
              <>
                <p>
                  {`${t(breaksEqual ? 'timer.breakLabel' : 'timer.breaksLabel')}: ${shortText ?? '—'} ${min}`}
                  {!breaksEqual && ` · ${longText ?? '—'} ${min} ${t('timer.longBreakSuffix')}`}
                </p>
                <p>{`${t('timer.cycle')}: ${countText(intervalText, SESSIONS, t)}`}</p>
              </>
            )}
          </footer>

          <button
            type="button"
            className="dw-button dw-button-primary dw-button-lg w-full"
            disabled={!canStart}
            onClick={startFocus}
          >
            {t('timer.startFocus')}
          </button>
          {studyCycleLink('self-center md:hidden')}
        </section>
      </div>
    </div>
  );
}
