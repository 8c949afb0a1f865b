import { Check, Loader2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useAuth } from '../../contexts/auth/AuthContext';
import type { GoalMode } from '../../data/types';
import { WEEKDAY_SHORT_KEYS } from '../../i18n/labelLists';
import { NumericField } from '../numeric/NumericField';
import { checkWholeNumber } from '../numeric/wholeNumber';
import {
  GOAL_DAYS,
  NO_PROBLEMS,
  checkGoalForm,
  formatGoalMinutes,
  goalFormChanged,
  textsFromGoal,
  weeklyTotalMinutes,
  type GoalFormProblems,
  type GoalFormTexts,
} from './goalForm';
import { SettingsSection } from './SettingsSection';

export const SAVED_NOTICE_MS = 1500;

// The goal's days run from Sunday (day 0), as in a Date.
const DAY_KEYS = [WEEKDAY_SHORT_KEYS[6], ...WEEKDAY_SHORT_KEYS.slice(0, 6)];

/** The daily goal editor: a fixed target or one per weekday, saved to the profile. */
export function GoalTab() {
  const t = useTranslation();
  const { goalConfig, updateGoalConfig, profile, profileError, retryProfile } = useAuth();
  // The stored goal must be known before a change can be merged into it.
  const loaded = profile !== null;
  // Until the first edit the form shows the saved goal, and follows it when it changes.
  const [draft, setDraft] = useState<GoalFormTexts | null>(null);
  const [problems, setProblems] = useState<GoalFormProblems>(NO_PROBLEMS);
  const [saving, setSaving] = useState(false);
  const [savedNotice, setSavedNotice] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mounted = useRef(true);
  const noticeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (noticeTimer.current) clearTimeout(noticeTimer.current);
    };
  }, []);

  const saved = textsFromGoal(goalConfig);
  const form = draft ?? saved;
  const changed = goalFormChanged(form, goalConfig);

  function edit(change: (texts: GoalFormTexts) => GoalFormTexts) {
    setDraft((current) => change(current ?? textsFromGoal(goalConfig)));
    setSavedNotice(false);
  }

  function setMode(mode: GoalMode) {
    edit((texts) => ({ ...texts, mode }));
    setProblems(NO_PROBLEMS);
  }

  function setFixed(text: string) {
    edit((texts) => ({ ...texts, fixed: text }));
    setProblems((current) => ({ ...current, fixed: null }));
  }

  function setDay(day: number, text: string) {
    edit((texts) => ({ ...texts, days: texts.days.map((value, index) => (index === day ? text : value)) }));
    setProblems((current) => ({ ...current, days: current.days.map((p, index) => (index === day ? null : p)) }));
  }

  function discard() {
    setDraft(null);
    setProblems(NO_PROBLEMS);
    setError(null);
    setSavedNotice(false);
  }

  async function save() {
    if (saving || !changed || !loaded) return;
    const result = checkGoalForm(form);
    if (result.problems) {
      setProblems(result.problems);
      return;
    }
    setProblems(NO_PROBLEMS);
    setError(null);
    setSaving(true);
    let failure: string | null = null;
    try {
      const { error: saveError } = await updateGoalConfig(result.changes);
      if (saveError) failure = saveError.message?.trim() || t('dailyGoal.saveError');
    } catch {
      failure = t('dailyGoal.saveError');
    }
    if (!mounted.current) return;
    setSaving(false);
    if (failure) {
      // The form keeps what the user typed, so the save can be tried again.
      setError(failure);
      return;
    }
    setDraft(null);
    setSavedNotice(true);
    if (noticeTimer.current) clearTimeout(noticeTimer.current);
    noticeTimer.current = setTimeout(() => setSavedNotice(false), SAVED_NOTICE_MS);
  }

  const mins = t('dailyGoal.mins');
  let status: string;
  if (savedNotice) status = t('numericInput.saved');
  else if (changed) status = t('numericInput.unsaved');
  else status = `${t('goalSettings.weeklyTotal')} ${formatGoalMinutes(weeklyTotalMinutes(form, goalConfig))}`;

  return (
    <SettingsSection title={t('goalSettings.title')}>
      <div role="group" className="grid grid-cols-2 gap-2">
        {(['fixed', 'flexible'] as const).map((mode) => (
          <button
            key={mode}
            type="button"
            aria-pressed={form.mode === mode}
            disabled={saving}
            onClick={() => setMode(mode)}
            className={`dw-button dw-button-sm ${form.mode === mode ? 'dw-button-primary' : 'dw-button-secondary'}`}
          >
            {t(mode === 'fixed' ? 'goalSettings.modeFixed' : 'goalSettings.modeFlexible')}
          </button>
        ))}
      </div>

      {form.mode === 'fixed' ? (
        <div className="flex flex-wrap items-start gap-2 font-mono-ui text-sm">
          <span className="pt-2 text-espresso">{t('goalSettings.fixedLabel')}</span>
          <span className="pt-2" aria-hidden="true">
            [
          </span>
          <NumericField
            value={form.fixed}
            initialValue={saved.fixed}
            problem={problems.fixed}
            onChange={setFixed}
            onEnter={() => void save()}
            ariaLabel={t('goalSettings.fixedLabel')}
            disabled={saving}
            className="w-24"
          />
          <span className="pt-2" aria-hidden="true">
            ]
          </span>
          <span className="pt-2 text-espresso-soft">{mins}</span>
        </div>
      ) : (
        <ul className="flex flex-col gap-2">
          {GOAL_DAYS.map((day) => {
            const label = t(DAY_KEYS[day]);
            const rest = checkWholeNumber(form.days[day] ?? '').value === 0;
            return (
              <li key={day} className="flex flex-wrap items-start gap-2 font-mono-ui text-sm">
                <span className="w-12 pt-2 text-espresso">{label}</span>
                <NumericField
                  value={form.days[day] ?? ''}
                  initialValue={saved.days[day] ?? ''}
                  problem={problems.days[day] ?? null}
                  onChange={(text) => setDay(day, text)}
                  onEnter={() => void save()}
                  ariaLabel={label}
                  disabled={saving}
                  unit={mins}
                  className="w-32"
                />
                <button
                  type="button"
                  aria-pressed={rest}
                  aria-label={`${t('goalSettings.restDay')} ${label}`}
                  disabled={saving}
                  onClick={() => setDay(day, '0')}
                  className={`dw-button dw-button-sm ${rest ? 'dw-button-primary' : 'dw-button-ghost'}`}
                >
                  {t('goalSettings.restDay')}
                </button>
              </li>
            );
          })}
        </ul>
      )}

      <div className="dw-control flex flex-wrap items-center justify-between gap-2 bg-cream-deep px-3 py-2">
        <span role="status" className="dw-label-meta">
          {status}
        </span>
        <span className="flex gap-2">
          {changed && (
            <button
              type="button"
              className="dw-button dw-button-ghost dw-button-sm"
              disabled={saving}
              onClick={discard}
            >
              {t('numericInput.discard')}
            </button>
          )}
          <button
            type="button"
            className="dw-button dw-button-secondary dw-button-sm"
            disabled={!changed || saving || !loaded}
            aria-busy={saving}
            onClick={() => void save()}
          >
            {saving && <Loader2 size={14} className="dw-spin" aria-hidden="true" />}
            {savedNotice && !saving && <Check size={14} aria-hidden="true" />}
            {t('numericInput.saveChanges')}
          </button>
        </span>
      </div>
      {error && (
        <p role="alert" className="text-xs text-clay">
          {error}
        </p>
      )}
      {profileError && (
        <div role="alert" className="flex flex-wrap items-center gap-2 text-xs text-clay">
          <span>{t('dailyGoal.loadError')}</span>
          <button type="button" className="dw-button dw-button-ghost dw-button-sm" onClick={retryProfile}>
            {t('dailyGoal.retryLoad')}
          </button>
        </div>
      )}
    </SettingsSection>
  );
}
